#pragma once
// The application's per-user folders on this platform:
//   application data (RoamingAppData) → $XDG_DATA_HOME (default ~/.local/share) / identifier
//   local data (LocalAppData)         → $XDG_CACHE_HOME (default ~/.cache) / identifier
// Resolving creates nothing.

#include <filesystem>
#include <functional>
#include <optional>
#include <string_view>

namespace qvn::config {

using Getenv = std::function<const char*(const char*)>;

/** $XDG_DATA_HOME when absolute, else $HOME/.local/share; none without either. */
std::optional<std::filesystem::path> data_home(const Getenv& getenv = {});
/** $XDG_CACHE_HOME when absolute, else $HOME/.cache; none without either. */
std::optional<std::filesystem::path> cache_home(const Getenv& getenv = {});

std::optional<std::filesystem::path> app_data_folder(std::string_view identifier, const Getenv& getenv = {});
std::optional<std::filesystem::path> local_data_folder(std::string_view identifier, const Getenv& getenv = {});

/**
 * The web view's own data (local storage with the interface preferences):
 * the application data folder / "webkit". Cache cleaners empty the cache
 * folder, so it lives beside the settings file, not there.
 */
std::optional<std::filesystem::path> webview_data_folder(std::string_view identifier, const Getenv& getenv = {});
/** Where earlier versions kept it: the local data folder / "webkit". */
std::optional<std::filesystem::path> old_webview_data_folder(std::string_view identifier, const Getenv& getenv = {});

enum class DataMove { nothing, moved, failed };

/**
 * Moves the web view's data from its old folder to the new one, once: only
 * when the old one exists and the new one does not. A rename when both lie
 * on one file system, else a copy that replaces the new folder only once it
 * is whole, then the old one is removed. On failure the old folder stays
 * and no half-copied new folder is left behind.
 */
DataMove move_webview_data(const std::filesystem::path& from, const std::filesystem::path& to);

} // namespace qvn::config
