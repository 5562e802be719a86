#include "config/folders.hpp"

#include <cstdlib>

namespace qvn::config {
namespace fs = std::filesystem;
namespace {

const char* env(const Getenv& getenv, const char* name) { return getenv ? getenv(name) : std::getenv(name); }

std::optional<fs::path> xdg(const Getenv& getenv, const char* var, const char* below_home) {
    // The XDG rules ignore relative values.
    if (const char* v = env(getenv, var); v && *v && fs::path(v).is_absolute()) return fs::path(v);
    if (const char* home = env(getenv, "HOME"); home && *home && fs::path(home).is_absolute())
        return fs::path(home) / below_home;
    return std::nullopt;
}

} // namespace

std::optional<fs::path> data_home(const Getenv& getenv) { return xdg(getenv, "XDG_DATA_HOME", ".local/share"); }
std::optional<fs::path> cache_home(const Getenv& getenv) { return xdg(getenv, "XDG_CACHE_HOME", ".cache"); }

std::optional<fs::path> app_data_folder(std::string_view identifier, const Getenv& getenv) {
    auto base = data_home(getenv);
    if (!base) return std::nullopt;
    return *base / identifier;
}

std::optional<fs::path> local_data_folder(std::string_view identifier, const Getenv& getenv) {
    auto base = cache_home(getenv);
    if (!base) return std::nullopt;
    return *base / identifier;
}

std::optional<fs::path> webview_data_folder(std::string_view identifier, const Getenv& getenv) {
    auto base = app_data_folder(identifier, getenv);
    if (!base) return std::nullopt;
    return *base / "webkit";
}

std::optional<fs::path> old_webview_data_folder(std::string_view identifier, const Getenv& getenv) {
    auto base = local_data_folder(identifier, getenv);
    if (!base) return std::nullopt;
    return *base / "webkit";
}

DataMove move_webview_data(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    if (!fs::is_directory(from, ec) || fs::exists(to, ec) || ec) return DataMove::nothing;
    fs::create_directories(to.parent_path(), ec);
    if (ec) return DataMove::failed;
    fs::rename(from, to, ec);
    if (!ec) return DataMove::moved;
    // Another file system: copy beside the target, then put it in place whole.
    fs::path part = to;
    part += ".moving";
    fs::remove_all(part, ec);
    fs::copy(from, part, fs::copy_options::recursive | fs::copy_options::copy_symlinks, ec);
    if (!ec) fs::rename(part, to, ec);
    if (ec) {
        std::error_code ignore;
        fs::remove_all(part, ignore);
        return DataMove::failed;
    }
    fs::remove_all(from, ec);
    return DataMove::moved;
}

} // namespace qvn::config
