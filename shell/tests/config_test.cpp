#include "assets/policy.hpp"
#include "config/context.hpp"
#include "config/folders.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>

using namespace qvn::config;

TEST(GeneratedContext, IdentityPackageAndMainWindow) {
    const ApplicationContext c = generated_context({});
    EXPECT_EQ(c.configuration.identity.product_name, "QUORVANE");
    EXPECT_EQ(c.configuration.identity.version, "0.13.0");
    EXPECT_EQ(c.configuration.identity.identifier, "com.drobnic.quorvane.desktop");
    EXPECT_EQ(c.package.name, "QUORVANE");
    EXPECT_EQ(c.package.version, (SemVer{0, 13, 0, "", ""}));
    EXPECT_EQ(c.package.program_name, "quorvane-desktop");
    EXPECT_EQ(c.package.description, "QUORVANE Desktop — паспорт световой направки");
    EXPECT_FALSE(c.app_icon);
    EXPECT_EQ(c.default_window_icon.rgba.size(), 4096u);
    EXPECT_TRUE(c.configuration.family_settings.empty());
    EXPECT_FALSE(c.configuration.tray_icon);
    EXPECT_FALSE(c.configuration.global_host_object);
    EXPECT_EQ(c.configuration.build.frontend_dist, "../dist");

    ASSERT_EQ(c.configuration.windows.size(), 1u);
    const WindowDefinition& w = c.configuration.windows[0];
    EXPECT_EQ(w.label, "main");
    EXPECT_TRUE(w.create_at_start);
    EXPECT_EQ(w.page, "index.html");
    EXPECT_EQ(w.title, "QUORVANE");
    EXPECT_EQ(w.width, 1280);
    EXPECT_EQ(w.height, 800);
    EXPECT_EQ(w.min_width, 900);
    EXPECT_EQ(w.min_height, 600);
    EXPECT_FALSE(w.max_width);
    EXPECT_EQ(w.theme, Theme::dark);
    EXPECT_EQ(w.background, (Rgba{15, 15, 15, 255}));
    EXPECT_FALSE(w.zoom_hotkeys);
    EXPECT_FALSE(w.private_mode);
    EXPECT_TRUE(w.shell_takes_file_drops);
    EXPECT_TRUE(w.resizable && w.decorations && w.visible && w.focus);
    EXPECT_FALSE(w.centred || w.maximized || w.fullscreen || w.transparent || w.always_on_top);
}

TEST(GeneratedContext, ContentPolicyHasTheSixDirectives) {
    const ApplicationContext c = generated_context({});
    ASSERT_TRUE(c.configuration.security.content_policy);
    const auto ds = qvn::assets::parse_policy(*c.configuration.security.content_policy);
    std::map<std::string, std::vector<std::string>> m;
    for (const auto& d : ds) m[d.name] = d.sources;
    ASSERT_EQ(ds.size(), 6u);
    EXPECT_EQ(ds[0].name, "default-src");
    EXPECT_EQ(m["default-src"], (std::vector<std::string>{"'self'"}));
    EXPECT_EQ(m["style-src"], (std::vector<std::string>{"'self'", "'unsafe-inline'"}));
    EXPECT_EQ(m["font-src"], (std::vector<std::string>{"'self'", "data:"}));
    EXPECT_EQ(m["script-src"], (std::vector<std::string>{"'self'"}));
    EXPECT_EQ(m["img-src"][0], "'self'");
    EXPECT_EQ(m["img-src"][1], "data:");
    EXPECT_EQ(m["img-src"][2], "blob:");
    EXPECT_EQ(m["img-src"][3], "asset:");
    EXPECT_EQ(m["connect-src"][1], "ipc:");
    EXPECT_FALSE(c.configuration.security.dev_content_policy);
}

TEST(SemVer, ParsesTheWholeTextOrRefuses) {
    EXPECT_EQ(parse_semver("1.2.3-rc.1+build.5"), (SemVer{1, 2, 3, "rc.1", "build.5"}));
    EXPECT_EQ(parse_semver("0.0.0"), (SemVer{}));
    for (const char* bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1.2.3-", "1.2.3+", "1.2.3-01", "1.2.3-a..b", " 1.2.3", "1.2.3 "})
        EXPECT_THROW(parse_semver(bad), std::invalid_argument) << '"' << bad << '"';
}

TEST(DevUrl, ParsesTheLoopbackAddressAndRefusesJunk) {
    EXPECT_NO_THROW(parse_dev_url("http://localhost:1420"));
    EXPECT_NO_THROW(parse_dev_url("https://127.0.0.1/"));
    for (const char* bad : {"localhost:1420", "http://", "http://:1420", "http://host:99999", "ftp://x", "http://a b"})
        EXPECT_THROW(parse_dev_url(bad), std::invalid_argument) << bad;
}

TEST(Folders, XdgMappingWithDefaults) {
    const auto env = [](std::map<std::string, std::string> vars) {
        return [vars = std::move(vars)](const char* name) -> const char* {
            const auto it = vars.find(name);
            return it == vars.end() ? nullptr : it->second.c_str();
        };
    };
    const std::string id = "com.drobnic.quorvane.desktop";
    EXPECT_EQ(app_data_folder(id, env({{"HOME", "/home/ann"}})), "/home/ann/.local/share/com.drobnic.quorvane.desktop");
    EXPECT_EQ(local_data_folder(id, env({{"HOME", "/home/ann"}})), "/home/ann/.cache/com.drobnic.quorvane.desktop");
    EXPECT_EQ(app_data_folder(id, env({{"HOME", "/home/ann"}, {"XDG_DATA_HOME", "/data"}})), "/data/com.drobnic.quorvane.desktop");
    EXPECT_EQ(local_data_folder(id, env({{"HOME", "/h"}, {"XDG_CACHE_HOME", "/c"}})), "/c/com.drobnic.quorvane.desktop");
    // Relative XDG values are ignored.
    EXPECT_EQ(app_data_folder(id, env({{"HOME", "/h"}, {"XDG_DATA_HOME", "rel"}})), "/h/.local/share/com.drobnic.quorvane.desktop");
    EXPECT_FALSE(app_data_folder(id, env({})));
    // Two users, two folders.
    EXPECT_NE(app_data_folder(id, env({{"HOME", "/home/a"}})), app_data_folder(id, env({{"HOME", "/home/b"}})));
    // The web view's store lies beside the settings, not in the cache.
    EXPECT_EQ(webview_data_folder(id, env({{"HOME", "/h"}, {"XDG_DATA_HOME", "/d"}, {"XDG_CACHE_HOME", "/c"}})),
              "/d/com.drobnic.quorvane.desktop/webkit");
    EXPECT_EQ(old_webview_data_folder(id, env({{"HOME", "/h"}, {"XDG_CACHE_HOME", "/c"}})),
              "/c/com.drobnic.quorvane.desktop/webkit");
}

namespace {
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        char tmpl[] = "/tmp/qvn-move-XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
};
void put(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p) << text;
}
std::string get(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}
} // namespace

TEST(Folders, WebViewDataMovesOnceFromTheCacheFolder) {
    TempDir t;
    const auto from = t.path / "cache/id/webkit";
    const auto to = t.path / "data/id/webkit";
    put(from / "localstorage/qvn.localstorage", "theme=light");
    EXPECT_EQ(move_webview_data(from, to), DataMove::moved);
    EXPECT_EQ(get(to / "localstorage/qvn.localstorage"), "theme=light");
    EXPECT_FALSE(std::filesystem::exists(from));
    // Nothing left to move: a second start changes nothing.
    EXPECT_EQ(move_webview_data(from, to), DataMove::nothing);
    EXPECT_EQ(get(to / "localstorage/qvn.localstorage"), "theme=light");
}

TEST(Folders, WebViewDataMoveNeverOverwritesTheNewStore) {
    TempDir t;
    const auto from = t.path / "cache/webkit";
    const auto to = t.path / "data/webkit";
    put(from / "localstorage/qvn.localstorage", "old");
    put(to / "localstorage/qvn.localstorage", "new");
    EXPECT_EQ(move_webview_data(from, to), DataMove::nothing);
    EXPECT_EQ(get(to / "localstorage/qvn.localstorage"), "new");
    EXPECT_EQ(get(from / "localstorage/qvn.localstorage"), "old");
}

TEST(Folders, WebViewDataMoveThatCannotWriteKeepsTheOldStore) {
    TempDir t;
    const auto from = t.path / "cache/webkit";
    put(from / "localstorage/qvn.localstorage", "old");
    put(t.path / "data", "a file where the folder should be");
    EXPECT_EQ(move_webview_data(from, t.path / "data/id/webkit"), DataMove::failed);
    EXPECT_EQ(get(from / "localstorage/qvn.localstorage"), "old");
}
