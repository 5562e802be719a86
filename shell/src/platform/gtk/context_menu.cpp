// The web view's own right-click menu, cut down to what the program offers
// (app/edit_menu.hpp says what and why). In automation mode each menu's
// items are written to stderr, so the tests can tell what opened.

#include "platform/gtk/gtk_platform.hpp"

#include "app/edit_menu.hpp"

#include <cstdio>
#include <string>

namespace qvn::gtk {
namespace {

using app::MenuItem;

MenuItem item_of(WebKitContextMenuItem* item) {
    if (webkit_context_menu_item_is_separator(item)) return MenuItem::separator;
    switch (webkit_context_menu_item_get_stock_action(item)) {
    case WEBKIT_CONTEXT_MENU_ACTION_CUT: return MenuItem::cut;
    case WEBKIT_CONTEXT_MENU_ACTION_COPY: return MenuItem::copy;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE: return MenuItem::paste;
    case WEBKIT_CONTEXT_MENU_ACTION_PASTE_AS_PLAIN_TEXT: return MenuItem::paste_as_plain_text;
    case WEBKIT_CONTEXT_MENU_ACTION_SELECT_ALL: return MenuItem::select_all;
    default: return MenuItem::other;
    }
}

gboolean on_context_menu(WebKitWebView*, WebKitContextMenu* menu, GdkEvent*, WebKitHitTestResult* hit, gpointer data) {
    const auto* platform = static_cast<const GtkPlatform*>(data);
    std::vector<WebKitContextMenuItem*> items;
    std::vector<MenuItem> offered;
    for (GList* l = webkit_context_menu_get_items(menu); l; l = l->next) {
        items.push_back(WEBKIT_CONTEXT_MENU_ITEM(l->data));
        offered.push_back(item_of(items.back()));
    }
    const std::vector<std::size_t> kept = app::kept_menu_items(webkit_hit_test_result_context_is_editable(hit), offered);
    if (platform->options().automation) {
        std::string line;
        for (std::size_t i : kept) line += (line.empty() ? "" : ", ") + std::string(app::menu_item_name(offered[i]));
        std::fprintf(stderr, "quorvane: context menu: %s\n", line.empty() ? "none" : line.c_str());
    }
    if (kept.empty()) return TRUE; // no menu at all
    std::size_t next = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (next < kept.size() && kept[next] == i) ++next;
        else webkit_context_menu_remove(menu, items[i]);
    }
    return FALSE;
}

} // namespace

void attach_context_menu(GtkPlatform& platform, WindowRecord& record) {
    g_signal_connect(record.view, "context-menu", G_CALLBACK(on_context_menu), &platform);
}

} // namespace qvn::gtk
