#include "access/permissions.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace qvn::access {
namespace {

const PermissionTable& table() {
    static const PermissionTable t = build_permission_table();
    return t;
}

std::optional<GrantList> from(std::string_view cmd, std::string_view window, std::string_view webview = {}) {
    return resolve_grants(table(), cmd, window, webview.empty() ? window : webview, RequestOrigin::own());
}

TEST(PermissionTable, HoldsTheCatalogueAsData) {
    const auto& t = table();
    EXPECT_EQ(t.allowed.size(), 132u);
    EXPECT_TRUE(t.denied.empty());
    EXPECT_FALSE(t.lists_own_commands);

    std::size_t grants = 0, scoped = 0;
    std::map<std::string, int> per_family;
    for (const auto& [name, list] : t.allowed) {
        ASSERT_FALSE(list.empty()) << name;
        grants += list.size();
        auto split = split_host_command(name);
        ASSERT_TRUE(split) << name;
        ++per_family[split->family];
        for (const auto& g : list) {
            EXPECT_EQ(g.origin, OriginKind::own);
            ASSERT_EQ(g.window_patterns.size(), 2u);
            EXPECT_EQ(g.window_patterns[0].text(), "main");
            EXPECT_EQ(g.window_patterns[1].text(), "print");
            EXPECT_TRUE(g.webview_patterns.empty());
            if (g.scope_ref) ++scoped;
        }
    }
    EXPECT_EQ(grants, 137u);
    EXPECT_EQ(scoped, 12u);
    const std::map<std::string, int> expected{{"app", 8},   {"dialog", 3},    {"event", 4},    {"fs", 14},
                                              {"image", 5}, {"menu", 22},     {"opener", 2},   {"path", 8},
                                              {"resources", 1}, {"store", 14}, {"tray", 12},   {"webview", 5},
                                              {"window", 34}};
    EXPECT_EQ(per_family, expected);

    std::size_t sent = 0;
    for (const auto& c : command_catalogue()) sent += c.sent_by_page;
    EXPECT_EQ(sent, 33u);
}

TEST(PermissionTable, ScopeReferences) {
    const std::map<std::string, std::vector<std::optional<ScopeNumber>>> expected{
        {"plugin:fs|file_read", {std::nullopt, 1}},      {"plugin:fs|file_write", {2}},
        {"plugin:fs|file_open", {2}},                    {"plugin:fs|file_handle_write", {2}},
        {"plugin:fs|file_copy", {3}},                    {"plugin:fs|file_rename", {4}},
        {"plugin:fs|file_exists", {std::nullopt, 5}},    {"plugin:fs|file_remove", {6}},
        {"plugin:fs|file_set_aside", {10}},
        {"plugin:opener|link_open", {std::nullopt, 7}},  {"plugin:fs|file_read_text", {std::nullopt, 8}},
        {"plugin:fs|dir_create", {std::nullopt, 9}},     {"plugin:fs|dir_read", {std::nullopt}},
        {"plugin:window|window_set_title", {std::nullopt}},
    };
    for (const auto& [name, refs] : expected) {
        const auto& list = table().allowed.at(name);
        ASSERT_EQ(list.size(), refs.size()) << name;
        for (std::size_t i = 0; i < refs.size(); ++i) EXPECT_EQ(list[i].scope_ref, refs[i]) << name << " #" << i;
    }
    ASSERT_EQ(table().command_scopes.size(), 10u);
    const std::map<ScopeNumber, std::size_t> sizes{{1, 7}, {2, 9}, {3, 5}, {4, 9}, {5, 10}, {6, 10}, {7, 2}, {8, 2}, {9, 1}, {10, 2}};
    for (const auto& [n, size] : sizes) {
        EXPECT_EQ(table().command_scopes.at(n).allow.size(), size) << n;
        EXPECT_TRUE(table().command_scopes.at(n).deny.empty());
    }
    ASSERT_EQ(table().family_scopes.size(), 2u);
    EXPECT_TRUE(table().family_scopes.at("fs").allow.empty());
    EXPECT_EQ(table().family_scopes.at("opener").allow.size(), 4u);
}

struct WindowCase {
    const char* window;
    bool served;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << "'" << c.window << "'"; }

class WindowLabels : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowLabels, OnlyMainAndPrintHoldPermissions) {
    const auto& c = GetParam();
    for (const char* cmd : {"plugin:fs|file_read", "plugin:window|window_destroy", "plugin:event|event_listen",
                            "plugin:menu|menu_new"}) {
        EXPECT_EQ(from(cmd, c.window, c.window).has_value(), c.served) << cmd << " from '" << c.window << "'";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowLabels,
                         ::testing::Values(WindowCase{"main", true}, WindowCase{"print", true},
                                           WindowCase{"Main", false}, WindowCase{"PRINT", false},
                                           WindowCase{"main2", false}, WindowCase{" main", false},
                                           WindowCase{"mai", false}, WindowCase{"print*", false},
                                           WindowCase{"", false}, WindowCase{"other", false}));

TEST(ResolveGrants, BothGrantsOfFileExistsTravelInOrder) {
    auto g = from("plugin:fs|file_exists", "main");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->size(), 2u);
    EXPECT_FALSE((*g)[0].scope_ref);
    EXPECT_EQ((*g)[1].scope_ref, 5u);
}

TEST(ResolveGrants, PrintWindowReadsItsSheetWithScopeOne) {
    auto g = from("plugin:fs|file_read", "print");
    ASSERT_TRUE(g);
    ASSERT_EQ(g->size(), 2u);
    EXPECT_EQ((*g)[1].scope_ref, 1u);
}

TEST(ResolveGrants, TheSendingWindowCountsNotTheTarget) {
    // The page in main destroys the print window: judged as main. A web-view label alone may serve too.
    EXPECT_TRUE(resolve_grants(table(), "plugin:window|window_destroy", "main", "main", RequestOrigin::own()));
    EXPECT_FALSE(resolve_grants(table(), "plugin:window|window_destroy", "other", "other", RequestOrigin::own()));
}

TEST(ResolveGrants, RemotePagesAndUnlistedCommandsGetNone) {
    EXPECT_FALSE(resolve_grants(table(), "plugin:fs|file_read", "main", "main",
                                RequestOrigin::remote("https://example.org/")));
    for (const char* cmd : {"plugin:window|window_minimize", "plugin:window|window_set_background_color",
                            "plugin:fs|file_read ", "plugin:FS|file_read", "plugin:fs|File_Read", "plugin:fs",
                            "fs|file_read"}) {
        EXPECT_FALSE(from(cmd, "main")) << cmd;
    }
}

TEST(ResolveGrants, DeniedWinsOverAllowed) {
    PermissionTable t = build_permission_table();
    t.denied["plugin:fs|file_read"] = t.allowed.at("plugin:fs|file_read");
    EXPECT_FALSE(resolve_grants(t, "plugin:fs|file_read", "main", "main", RequestOrigin::own()));
    EXPECT_TRUE(resolve_grants(t, "plugin:fs|file_write", "main", "main", RequestOrigin::own()));
}

TEST(ResolveGrants, RemoteGrantsMatchTheirAddressPatterns) {
    PermissionTable t;
    CommandGrant g;
    g.origin = OriginKind::remote;
    g.remote_urls.push_back(GlobPattern::address("https://docs.example.org/*"));
    g.window_patterns.emplace_back("main");
    t.allowed["plugin:app|app_version"] = {g};
    EXPECT_TRUE(resolve_grants(t, "plugin:app|app_version", "main", "main",
                               RequestOrigin::remote("https://docs.example.org/a")));
    EXPECT_FALSE(resolve_grants(t, "plugin:app|app_version", "main", "main",
                                RequestOrigin::remote("https://evil.example.org/")));
    EXPECT_FALSE(resolve_grants(t, "plugin:app|app_version", "main", "main", RequestOrigin::own()));
}

struct OriginCase {
    const char* url;
    bool own;
};

void PrintTo(const OriginCase& c, std::ostream* os) { *os << c.url; }

class OriginTest : public ::testing::TestWithParam<OriginCase> {};

TEST_P(OriginTest, OwnOriginIsExactlyQvnApp) {
    EXPECT_EQ(is_own_origin(GetParam().url), GetParam().own) << GetParam().url;
    EXPECT_EQ(classify_origin(GetParam().url).kind, GetParam().own ? OriginKind::own : OriginKind::remote);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OriginTest,
    ::testing::Values(OriginCase{"qvn://app/index.html", true}, OriginCase{"qvn://app/index.html?sheet=%2Ftmp", true},
                      OriginCase{"qvn://app", true}, OriginCase{"qvn://app#x", true},
                      OriginCase{"qvn://app.example.org/index.html", false}, OriginCase{"qvn://app:8080/", false},
                      OriginCase{"qvn://app@evil/", false}, OriginCase{"qvn://apps/", false},
                      OriginCase{"qvn://other/", false}, OriginCase{"https://app/", false},
                      OriginCase{"about:blank", false}, OriginCase{"", false}));

TEST(DecideRequest, OwnCommandsFromOwnPagesGoToTheDispatcherWithoutLookup) {
    EXPECT_TRUE(std::holds_alternative<ToOwnDispatcher>(
        decide_request(table(), "get_startup_file", "main", "main", RequestOrigin::own())));
    // Own pages in any window: the own dispatcher decides, the table plays no part.
    EXPECT_TRUE(std::holds_alternative<ToOwnDispatcher>(
        decide_request(table(), "print_sheet", "other", "other", RequestOrigin::own())));
    // A name the dispatcher does not know passes the check; the dispatcher answers "Command … not found".
    EXPECT_TRUE(std::holds_alternative<ToOwnDispatcher>(
        decide_request(table(), "Get_Startup_File", "main", "main", RequestOrigin::own())));
    EXPECT_EQ(command_not_found_text("Get_Startup_File"), "Command Get_Startup_File not found");
}

TEST(DecideRequest, RefusalsNameTheCommandAsSent) {
    auto remote = decide_request(table(), "get_startup_file", "main", "main", RequestOrigin::remote("https://x/"));
    ASSERT_TRUE(std::holds_alternative<Refused>(remote));
    EXPECT_EQ(std::get<Refused>(remote).error, "command get_startup_file not allowed");

    auto minimize = decide_request(table(), "plugin:window|window_minimize", "main", "main", RequestOrigin::own());
    ASSERT_TRUE(std::holds_alternative<Refused>(minimize));
    EXPECT_EQ(std::get<Refused>(minimize).error, "command plugin:window|window_minimize not allowed");

    auto wrong_window = decide_request(table(), "plugin:fs|file_read", "Main", "Main", RequestOrigin::own());
    ASSERT_TRUE(std::holds_alternative<Refused>(wrong_window));
    EXPECT_EQ(std::get<Refused>(wrong_window).error, "command plugin:fs|file_read not allowed");
}

TEST(DecideRequest, HostCommandsGoToTheirFamilyWithTheSelectedGrants) {
    auto d = decide_request(table(), "plugin:fs|file_read_text", "main", "main", RequestOrigin::own());
    ASSERT_TRUE(std::holds_alternative<ToFamilyService>(d));
    const auto& s = std::get<ToFamilyService>(d);
    EXPECT_EQ(s.family, "fs");
    EXPECT_EQ(s.command, "file_read_text");
    ASSERT_EQ(s.grants.size(), 2u);
    EXPECT_EQ(s.grants[1].scope_ref, 8u);
    EXPECT_EQ(family_not_found_text("tray"), "plugin tray not found");
}

TEST(CommandNames, SplitAndJoin) {
    auto n = split_host_command("plugin:opener|link_open");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->family, "opener");
    EXPECT_EQ(n->command, "link_open");
    EXPECT_EQ(host_command("fs", "file_read"), "plugin:fs|file_read");
    EXPECT_FALSE(split_host_command("get_startup_file"));
    EXPECT_FALSE(split_host_command("plugin:|x"));
    EXPECT_FALSE(split_host_command("plugin:fs|"));
    std::set<std::string> names;
    for (const auto& c : command_catalogue()) EXPECT_TRUE(names.insert(host_command(c.family, c.command)).second);
}

} // namespace
} // namespace qvn::access
