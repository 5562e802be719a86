// Where the web process finds the program's page extension: the folder
// "web-extensions" beside the program. Without it raw bytes take the custom
// scheme, which carries them in small chunks.

#include "platform/gtk/gtk_platform.hpp"

#include <filesystem>
#include <system_error>

namespace qvn::gtk {

bool use_page_extension(WebKitWebContext* context) {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return false;
    const auto dir = exe.parent_path() / "web-extensions";
    if (!std::filesystem::is_directory(dir, ec)) return false;
    webkit_web_context_set_web_extensions_directory(context, dir.c_str());
    return std::filesystem::is_regular_file(dir / "libqvn-page-extension.so", ec);
}

} // namespace qvn::gtk
