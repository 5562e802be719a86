#include "access/commands.hpp"

#include <array>

namespace qvn::access {

namespace {

namespace f = family;

// {family, command, sent by the page, scope, two grants}
constexpr std::array kCatalogue = std::to_array<CommandSpec>({
    // application information (8)
    {f::app, "app_name", false, 0, false},
    {f::app, "app_version", false, 0, false},
    {f::app, "app_identifier", false, 0, false},
    {f::app, "app_bundle_kind", false, 0, false},
    {f::app, "app_shell_version", false, 0, false},
    {f::app, "app_supports_multiple_windows", false, 0, false},
    {f::app, "app_event_listen", false, 0, false},
    {f::app, "app_event_unlisten", false, 0, false},
    // dialogs (3)
    {f::dialog, "dialog_open_file", true, 0, false},
    {f::dialog, "dialog_save_file", true, 0, false},
    {f::dialog, "dialog_message", false, 0, false},
    // host events (4)
    {f::event, "event_listen", true, 0, false},
    {f::event, "event_unlisten", true, 0, false},
    {f::event, "event_emit", false, 0, false},
    {f::event, "event_emit_to", false, 0, false},
    // file access (14)
    {f::fs, "file_read", true, 1, true},
    {f::fs, "file_read_text", true, 8, true},
    {f::fs, "file_write", true, 2, false},
    {f::fs, "file_exists", true, 5, true},
    {f::fs, "dir_create", true, 9, true},
    {f::fs, "file_copy", true, 3, false},
    {f::fs, "file_rename", true, 4, false},
    {f::fs, "file_remove", true, 6, false},
    {f::fs, "file_set_aside", true, 10, false},
    {f::fs, "file_open", false, 2, false},
    {f::fs, "file_handle_write", false, 2, false},
    {f::fs, "dir_read", false, 0, false},
    {f::fs, "file_read_lines", false, 0, false},
    {f::fs, "file_read_lines_next", false, 0, false},
    // images (5)
    {f::image, "image_from_bytes", false, 0, false},
    {f::image, "image_from_path", false, 0, false},
    {f::image, "image_from_pixels", false, 0, false},
    {f::image, "image_pixels", false, 0, false},
    {f::image, "image_size", false, 0, false},
    // menus (22)
    {f::menu, "menu_new", false, 0, false},
    {f::menu, "menu_default", false, 0, false},
    {f::menu, "menu_item_new", false, 0, false},
    {f::menu, "menu_append", false, 0, false},
    {f::menu, "menu_insert", false, 0, false},
    {f::menu, "menu_remove", false, 0, false},
    {f::menu, "menu_remove_at", false, 0, false},
    {f::menu, "menu_items", false, 0, false},
    {f::menu, "menu_get", false, 0, false},
    {f::menu, "menu_item_text", false, 0, false},
    {f::menu, "menu_item_is_checked", false, 0, false},
    {f::menu, "menu_item_is_enabled", false, 0, false},
    {f::menu, "menu_item_set_text", false, 0, false},
    {f::menu, "menu_item_set_enabled", false, 0, false},
    {f::menu, "menu_item_set_checked", false, 0, false},
    {f::menu, "menu_item_set_shortcut", false, 0, false},
    {f::menu, "menu_item_set_icon", false, 0, false},
    {f::menu, "menu_popup", false, 0, false},
    {f::menu, "menu_install_for_app", false, 0, false},
    {f::menu, "menu_install_for_window", false, 0, false},
    {f::menu, "menu_install_as_window_list", false, 0, false},
    {f::menu, "menu_install_as_help", false, 0, false},
    // link opening (2)
    {f::opener, "link_open", true, 7, true},
    {f::opener, "file_reveal", false, 0, false},
    // paths (8)
    {f::path, "folder_path", true, 0, false},
    {f::path, "path_join", true, 0, false},
    {f::path, "path_basename", false, 0, false},
    {f::path, "path_dirname", false, 0, false},
    {f::path, "path_extension", false, 0, false},
    {f::path, "path_is_absolute", false, 0, false},
    {f::path, "path_normalize", false, 0, false},
    {f::path, "path_resolve", false, 0, false},
    // native resources (1)
    {f::resources, "resource_release", false, 0, false},
    // settings file (14)
    {f::store, "settings_open", true, 0, false},
    {f::store, "settings_get", true, 0, false},
    {f::store, "settings_set", true, 0, false},
    {f::store, "settings_clear", false, 0, false},
    {f::store, "settings_delete", false, 0, false},
    {f::store, "settings_has", false, 0, false},
    {f::store, "settings_keys", false, 0, false},
    {f::store, "settings_values", false, 0, false},
    {f::store, "settings_entries", false, 0, false},
    {f::store, "settings_length", false, 0, false},
    {f::store, "settings_find", false, 0, false},
    {f::store, "settings_reload", false, 0, false},
    {f::store, "settings_reset", false, 0, false},
    {f::store, "settings_save", false, 0, false},
    // tray icon (12)
    {f::tray, "tray_create", false, 0, false},
    {f::tray, "tray_find", false, 0, false},
    {f::tray, "tray_remove", false, 0, false},
    {f::tray, "tray_set_icon", false, 0, false},
    {f::tray, "tray_set_icon_template", false, 0, false},
    {f::tray, "tray_set_icon_with_template", false, 0, false},
    {f::tray, "tray_set_menu", false, 0, false},
    {f::tray, "tray_set_menu_on_left_click", false, 0, false},
    {f::tray, "tray_set_icon_folder", false, 0, false},
    {f::tray, "tray_set_title", false, 0, false},
    {f::tray, "tray_set_tooltip", false, 0, false},
    {f::tray, "tray_set_visible", false, 0, false},
    // web views (5)
    {f::webview, "webview_window_open", true, 0, false},
    {f::webview, "webview_list", false, 0, false},
    {f::webview, "webview_devtools_open", false, 0, false},
    {f::webview, "webview_devtools_close", false, 0, false},
    {f::webview, "webview_bounds", false, 0, false},
    // windows (34): 13 sent, 19 read-only queries, 2 actions
    {f::window, "window_set_title", true, 0, false},
    {f::window, "window_destroy", true, 0, false},
    {f::window, "window_list", true, 0, false},
    {f::window, "monitor_list", true, 0, false},
    {f::window, "monitor_primary", true, 0, false},
    {f::window, "window_set_size", true, 0, false},
    {f::window, "window_set_position", true, 0, false},
    {f::window, "window_maximize", true, 0, false},
    {f::window, "window_is_minimized", true, 0, false},
    {f::window, "window_is_maximized", true, 0, false},
    {f::window, "window_outer_position", true, 0, false},
    {f::window, "window_outer_size", true, 0, false},
    {f::window, "window_inner_size", true, 0, false},
    {f::window, "window_activity_name", false, 0, false},
    {f::window, "window_current_monitor", false, 0, false},
    {f::window, "monitor_at_point", false, 0, false},
    {f::window, "window_cursor_position", false, 0, false},
    {f::window, "window_inner_position", false, 0, false},
    {f::window, "window_is_always_on_top", false, 0, false},
    {f::window, "window_is_closable", false, 0, false},
    {f::window, "window_is_decorated", false, 0, false},
    {f::window, "window_is_enabled", false, 0, false},
    {f::window, "window_is_focused", false, 0, false},
    {f::window, "window_is_fullscreen", false, 0, false},
    {f::window, "window_is_maximizable", false, 0, false},
    {f::window, "window_is_minimizable", false, 0, false},
    {f::window, "window_is_resizable", false, 0, false},
    {f::window, "window_is_visible", false, 0, false},
    {f::window, "window_scale_factor", false, 0, false},
    {f::window, "window_scene_identifier", false, 0, false},
    {f::window, "window_theme", false, 0, false},
    {f::window, "window_title", false, 0, false},
    {f::window, "window_close", false, 0, false},
    {f::window, "window_toggle_maximize", false, 0, false},
});

static_assert(kCatalogue.size() == 132);

} // namespace

std::span<const CommandSpec> command_catalogue() { return kCatalogue; }

bool is_host_command(std::string_view full_name) { return full_name.starts_with(kHostMarker); }

std::optional<HostCommandName> split_host_command(std::string_view full_name) {
    if (!is_host_command(full_name)) return std::nullopt;
    std::string_view rest = full_name.substr(kHostMarker.size());
    const auto bar = rest.find(kFamilySeparator);
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) return std::nullopt;
    return HostCommandName{std::string(rest.substr(0, bar)), std::string(rest.substr(bar + 1))};
}

std::string host_command(std::string_view family_name, std::string_view command) {
    std::string out(kHostMarker);
    out += family_name;
    out += kFamilySeparator;
    out += command;
    return out;
}

} // namespace qvn::access
