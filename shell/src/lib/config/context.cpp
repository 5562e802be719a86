#include "config/context.hpp"

#include "access/permissions.hpp"

#include <algorithm>
#include <iterator>
#include <memory>

#include <cmath>
#include <stdexcept>

namespace qvn::config {
namespace {

// The six directives. The two loopback origins of the original platform are
// given in this shell's own scheme, where nothing serves them: local files
// are not served through a scheme, and commands go to the page's own origin.
constexpr std::string_view kContentPolicy =
    "default-src 'self'; img-src 'self' data: blob: asset: qvn://asset.localhost; "
    "style-src 'self' 'unsafe-inline'; font-src 'self' data:; script-src 'self'; "
    "connect-src 'self' ipc: qvn://ipc.localhost";

WindowDefinition main_window() {
    WindowDefinition w;
    w.label = "main";
    w.create_at_start = true;
    w.page = "index.html";
    w.title = std::string(kProductName);
    w.width = 1280;
    w.height = 800;
    w.min_width = 900;
    w.min_height = 600;
    w.theme = Theme::dark;
    w.background = Rgba{15, 15, 15, 255};
    w.shell_takes_file_drops = true;
    w.zoom_hotkeys = false;
    w.private_mode = false;
    w.https_scheme = false;
    return w;
}

// The program's icon (tools/icons/makeIcons.mjs draws it, with the packaging
// files in shell/icons/), compiled in so no picture file is read at run time.
WindowIcon default_icon() {
    static constexpr std::uint8_t pixels[] = {
#include "window_icon.inc"
    };
    static_assert(sizeof pixels == WindowIcon::kSize * WindowIcon::kSize * 4);
    WindowIcon icon;
    std::copy(std::begin(pixels), std::end(pixels), icon.rgba.begin());
    return icon;
}

} // namespace

std::string_view content_policy() { return kContentPolicy; }

void parse_dev_url(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("http://")) rest = url.substr(7);
    else if (url.starts_with("https://")) rest = url.substr(8);
    else throw std::invalid_argument("invalid development server address: " + std::string(url));
    const std::size_t end = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, end);
    const std::size_t colon = authority.rfind(':');
    const std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.find_first_of(" @") != std::string_view::npos)
        throw std::invalid_argument("invalid development server address: " + std::string(url));
    if (colon != std::string_view::npos) {
        const std::string_view port = authority.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos ||
            std::stoul(std::string(port)) > 65535)
            throw std::invalid_argument("invalid development server address: " + std::string(url));
    }
}

ApplicationContext generated_context(const assets::AssetTable& table) {
    ApplicationContext c;
    AppConfiguration& cfg = c.configuration;
    cfg.identity = {std::string(kProductName), std::string(kVersion), std::string(kIdentifier)};
    cfg.windows.push_back(main_window());
    cfg.security.content_policy = std::string(kContentPolicy);
    cfg.build.dev_url = "http://localhost:1420";
    parse_dev_url(cfg.build.dev_url);
    cfg.build.frontend_dist = "../dist";
    cfg.packaging.icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png", "icons/icon.icns",
                           "icons/icon.ico"};
    c.package.name = std::string(kProductName);
    c.package.version = parse_semver(kVersion);
    c.package.authors = "Drobnic";
    c.package.description = "QUORVANE Desktop — паспорт световой направки";
    c.package.program_name = "quorvane-desktop";
    c.permission_table = std::make_shared<const access::PermissionTable>(access::build_permission_table());
    c.default_window_icon = default_icon();
    c.assets = assets::AssetProvider(table);
    return c;
}

ApplicationContext make_context(const assets::AssetTable& table) { return generated_context(table); }

} // namespace qvn::config
