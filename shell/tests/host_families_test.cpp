// The dialogs, link-opening, paths, events, windows and web-view families
// behind the channel, each over a stand-in for the platform.

#include "host_fixture.hpp"
#include "services/dialog_family.hpp"
#include "services/event_family.hpp"
#include "services/opener_family.hpp"
#include "services/path_family.hpp"
#include "services/window_family.hpp"

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

// --- dialogs ---

namespace {

class FakeDialogs final : public services::DialogBackend {
public:
    void pick(const services::FileDialogRequest& r, std::function<void(services::FileDialogResult)> done) override {
        picks.push_back(r);
        pending_pick = std::move(done);
    }
    void ask(const services::MessageRequest& r, std::function<void(bool)> done) override {
        asks.push_back(r);
        pending_ask = std::move(done);
    }
    std::vector<services::FileDialogRequest> picks;
    std::vector<services::MessageRequest> asks;
    std::function<void(services::FileDialogResult)> pending_pick;
    std::function<void(bool)> pending_ask;
};

class DialogFamilyTest : public ::testing::Test {
protected:
    DialogFamilyTest() : rig(user_folders(scratch)) {
        rig.add(std::make_unique<services::DialogFamily>(rig.access, [this](channel::HostServices&) {
            auto d = std::make_unique<FakeDialogs>();
            dialogs = d.get();
            return d;
        }));
    }
    /** Sends the request without waiting: the dialog answers later. */
    std::shared_ptr<Answer> send(const std::string& cmd, const nlohmann::json& args) {
        auto [s, a] = sink();
        rig.router().on_message(nlohmann::json{{"k", kRigKey}, {"c", cmd}, {"a", args}}.dump(),
                                {"main", "main", "qvn://app/index.html"}, std::move(s));
        return a;
    }
    bool readable(const std::string& path) {
        access::GrantList none;
        return rig.access->control().check_path(none, "fs", path).admitted();
    }
    ScratchFolder scratch;
    HostRig rig;
    FakeDialogs* dialogs = nullptr;
};

} // namespace

TEST_F(DialogFamilyTest, TheOpenDialogGetsThePagesFiltersAndAdmitsThePickBeforeAnswering) {
    const nlohmann::json filters = {{{"name", "Shows"}, {"extensions", {"tessary", ".pallomir", "quorvane"}}},
                                    {{"name", "All"}, {"extensions", {"*"}}}};
    auto a = send("plugin:dialog|dialog_open_file",
                  {{"multiple", false}, {"filters", filters}, {"title", "OPEN"}, {"defaultPath", "/home/u"}});
    ASSERT_EQ(dialogs->picks.size(), 1u);
    const auto& r = dialogs->picks[0];
    EXPECT_EQ(r.mode, services::FileDialogRequest::Mode::open);
    EXPECT_EQ(r.parent_window, "main");
    EXPECT_EQ(r.title, "OPEN");
    EXPECT_EQ(r.default_path, "/home/u");
    EXPECT_EQ(r.filters, (std::vector<services::FileFilter>{{"Shows", {"tessary", "pallomir", "quorvane"}}, {"All", {"*"}}}));
    EXPECT_EQ(a->calls, 0); // waits for the user
    const std::string picked = scratch.at("usb/show [2].tessary");
    EXPECT_FALSE(readable(picked));
    dialogs->pending_pick({{picked}, {}});
    rig.wait(a);
    EXPECT_EQ(value_of(*a), picked);
    EXPECT_TRUE(readable(picked));
    EXPECT_FALSE(readable(scratch.at("usb/show 2.tessary")));
}

TEST_F(DialogFamilyTest, SaveCancelFolderModeAndFailures) {
    auto save = send("plugin:dialog|dialog_save_file", {{"filters", nlohmann::json::array()}, {"defaultPath", "/d/x.html"}});
    EXPECT_EQ(dialogs->picks.back().mode, services::FileDialogRequest::Mode::save);
    const std::string chosen = scratch.at("elsewhere/new sheet.html"); // need not exist
    dialogs->pending_pick({{chosen}, {}});
    EXPECT_EQ(value_of(*rig.wait(save)), chosen);
    EXPECT_TRUE(readable(chosen));

    auto cancelled = send("plugin:dialog|dialog_open_file", {{"multiple", false}});
    dialogs->pending_pick({{}, {}});
    EXPECT_EQ(rig.wait(cancelled)->text, "null");

    auto several = send("plugin:dialog|dialog_open_file", {{"multiple", true}});
    dialogs->pending_pick({{scratch.at("a.jpg"), scratch.at("b.jpg")}, {}});
    EXPECT_EQ(value_of(*rig.wait(several)), (nlohmann::json{scratch.at("a.jpg"), scratch.at("b.jpg")}));

    scratch.write("pics/deep/c.jpg", "c");
    auto folder = send("plugin:dialog|dialog_open_file", {{"directory", true}, {"recursive", false}});
    EXPECT_TRUE(dialogs->picks.back().directory);
    dialogs->pending_pick({{scratch.at("pics")}, {}});
    rig.wait(folder);
    EXPECT_TRUE(readable(scratch.at("pics/x.jpg")));
    EXPECT_FALSE(readable(scratch.at("pics/deep/c.jpg"))); // without subfolders

    auto failed = send("plugin:dialog|dialog_open_file", {});
    dialogs->pending_pick({{}, std::string("no display")});
    EXPECT_EQ(rig.wait(failed)->text, "no display");

    const std::pair<nlohmann::json, const char*> bad[] = {
        {{{"filters", "tessary"}}, "invalid args `filters` for command `plugin:dialog|dialog_open_file`: expected an array of {name, extensions}"},
        {{{"filters", {{{"name", "x"}}}}}, "invalid args `filters` for command `plugin:dialog|dialog_open_file`: every filter needs a name and a list of extensions"},
        {{{"filters", {{{"name", "x"}, {"extensions", {1}}}}}}, "invalid args `filters` for command `plugin:dialog|dialog_open_file`: every extension must be a string"},
        {{{"multiple", "no"}}, "invalid args `multiple` for command `plugin:dialog|dialog_open_file`: expected a boolean, got a string"},
    };
    const std::size_t shown = dialogs->picks.size();
    for (const auto& [args, text] : bad) EXPECT_EQ(rig.wait(send("plugin:dialog|dialog_open_file", args))->text, text);
    EXPECT_EQ(dialogs->picks.size(), shown); // no dialog for a bad request
}

TEST_F(DialogFamilyTest, MessageBoxesForAlertAndConfirm) {
    auto ok = send("plugin:dialog|dialog_message", {{"message", "Saved"}});
    EXPECT_EQ(dialogs->asks.back().buttons, services::MessageRequest::Buttons::ok);
    dialogs->pending_ask(true);
    EXPECT_EQ(rig.wait(ok)->text, "true");
    auto q = send("plugin:dialog|dialog_message", {{"message", "Discard?"}, {"buttons", "okCancel"}, {"kind", "warning"}});
    EXPECT_EQ(dialogs->asks.back().message, "Discard?");
    EXPECT_EQ(dialogs->asks.back().kind, services::MessageRequest::Kind::warning);
    dialogs->pending_ask(false);
    EXPECT_EQ(rig.wait(q)->text, "false");
    EXPECT_EQ(rig.wait(send("plugin:dialog|dialog_message", {{"message", "x"}, {"buttons", "yesNo"}}))->text,
              "invalid args `buttons` for command `plugin:dialog|dialog_message`: expected ok or okCancel");
    EXPECT_EQ(rig.wait(send("plugin:dialog|dialog_message", nlohmann::json::object()))->text,
              "invalid args `message` for command `plugin:dialog|dialog_message`: missing required key `message`");
}

// --- link opening ---

TEST(OpenerFamily, OnlyAdmittedAddressesReachTheSystem) {
    ScratchFolder s;
    HostRig rig(user_folders(s));
    std::vector<std::string> launched;
    std::mutex m;
    rig.add(std::make_unique<services::OpenerFamily>(rig.access, [&](const std::string& url) -> std::optional<std::string> {
        std::lock_guard lock(m);
        launched.push_back(url);
        if (url.starts_with("tel:")) return "cannot open " + url + ": no handler";
        return std::nullopt;
    }));
    const std::pair<nlohmann::json, std::string> cases[] = {
        {{{"url", "https://example.com/help"}}, "null"},
        {{{"url", "mailto:team@example.com?subject=Hi"}}, "null"},
        {{{"url", "http://example.com/"}}, "null"},
        {{{"url", "tel:+1555"}}, "cannot open tel:+1555: no handler"},
        {{{"url", "HTTPS://example.com/"}}, "Not allowed to open url HTTPS://example.com/"},
        {{{"url", "file:///etc/passwd"}}, "Not allowed to open url file:///etc/passwd"},
        {{{"url", "javascript:alert(1)"}}, "Not allowed to open url javascript:alert(1)"},
        {{{"url", "https://example.com/"}, {"program", "firefox"}}, "Not allowed to open url https://example.com/ with firefox"},
        {{{"url", 7}}, "invalid args `url` for command `plugin:opener|link_open`: expected a string, got a number"},
    };
    for (const auto& [args, want] : cases) EXPECT_EQ(rig.json("plugin:opener|link_open", args)->text, want) << args.dump();
    std::lock_guard lock(m);
    EXPECT_EQ(launched, (std::vector<std::string>{"https://example.com/help", "mailto:team@example.com?subject=Hi",
                                                  "http://example.com/", "tel:+1555"}));
    EXPECT_EQ(rig.json("plugin:opener|file_reveal", {{"path", "/x"}})->text, "Command plugin:opener|file_reveal not found");
}

// --- paths ---

TEST(PathFamily, FoldersAndJoins) {
    ScratchFolder s;
    HostRig rig(user_folders(s, /*with_documents=*/false));
    rig.add(std::make_unique<services::PathFamily>(rig.access->folder_resolver()));
    const std::pair<std::string, std::string> kinds[] = {
        {"home", s.at("home")},
        {"temporary", s.at("tmp")},
        {"appData", s.at("home/.local/share/com.drobnic.quorvane.desktop")},
        {"documents", "the system reports no documents folder"},
        {"Documents", "unknown folder kind: Documents"},
    };
    for (const auto& [kind, want] : kinds) {
        auto a = rig.json("plugin:path|folder_path", {{"kind", kind}});
        EXPECT_EQ(a->kind == Answer::value ? value_of(*a).get<std::string>() : a->text, want) << kind;
    }
    const std::tuple<const char*, const char*, const char*> joins[] = {
        {"/tmp", "sheet.html", "/tmp/sheet.html"}, {"/tmp/", "sheet.html", "/tmp/sheet.html"}, {"", "a", "a"},
        {"/d", "Шоу [1].tessary", "/d/Шоу [1].tessary"},
    };
    for (const auto& [folder, name, want] : joins)
        EXPECT_EQ(value_of(*rig.json("plugin:path|path_join", {{"folder", folder}, {"name", name}})), want);
}

// --- events ---

TEST(EventRegistry, ListenersByViewAndEventUntilUnlistenedOrForgotten) {
    services::EventRegistry reg;
    const auto a = reg.listen("main", "close_requested", 3);
    const auto b = reg.listen("main", "file_drag", 4);
    const auto c = reg.listen("print", "close_requested", 1);
    EXPECT_NE(a, b);
    EXPECT_NE(b, c);
    EXPECT_EQ(reg.listeners("main", "close_requested"), (std::vector<services::Listener>{{a, 3}}));
    EXPECT_TRUE(reg.listened("print", "close_requested"));
    EXPECT_FALSE(reg.unlisten("main", "file_drag", a)); // wrong event
    EXPECT_TRUE(reg.unlisten("main", "close_requested", a));
    EXPECT_FALSE(reg.listened("main", "close_requested"));
    reg.forget("main");
    EXPECT_FALSE(reg.listened("main", "file_drag"));
    EXPECT_TRUE(reg.listened("print", "close_requested"));

    FakeServices services;
    const auto d = reg.listen("print", "close_requested", 9);
    EXPECT_EQ(reg.emit(services, "print", "close_requested", nullptr), 2u);
    EXPECT_EQ(services.emitted,
              (std::vector<std::string>{
                  "print:" + channel::emit_script(1, "close_requested", c, nullptr),
                  "print:" + channel::emit_script(9, "close_requested", d, nullptr)}));
}

TEST(EventFamily, ListenAndUnlistenForTheSendersView) {
    ScratchFolder s;
    HostRig rig(user_folders(s));
    auto reg = std::make_shared<services::EventRegistry>();
    rig.add(std::make_unique<services::EventFamily>(reg));
    const auto id = value_of(*rig.json("plugin:event|event_listen", {{"event", "file_drag"}, {"handler", 2}}, "print"));
    ASSERT_TRUE(id.is_number_unsigned());
    EXPECT_EQ(reg->listeners("print", "file_drag"), (std::vector<services::Listener>{{id.get<std::uint64_t>(), 2}}));
    EXPECT_FALSE(reg->listened("main", "file_drag"));
    EXPECT_EQ(rig.json("plugin:event|event_unlisten", {{"event", "file_drag"}, {"eventId", id}}, "print")->text, "null");
    EXPECT_FALSE(reg->listened("print", "file_drag"));
    // Gone already: no failure.
    EXPECT_EQ(rig.json("plugin:event|event_unlisten", {{"event", "file_drag"}, {"eventId", id}}, "print")->text, "null");
    const std::pair<nlohmann::json, const char*> bad[] = {
        {{{"event", "tauri://drop"}, {"handler", 1}}, "unknown host event: tauri://drop"},
        {{{"event", "file_drag"}, {"handler", 1.5}}, "invalid args `handler` for command `plugin:event|event_listen`: expected a whole number"},
        {{{"event", "file_drag"}}, "invalid args `handler` for command `plugin:event|event_listen`: missing required key `handler`"},
    };
    for (const auto& [args, text] : bad) EXPECT_EQ(rig.json("plugin:event|event_listen", args)->text, text);
    EXPECT_EQ(rig.json("plugin:event|event_emit", {{"event", "file_drag"}})->text, "Command plugin:event|event_emit not found");
}

// --- windows and web views ---

namespace {

class FakeWindows final : public services::WindowSystem {
public:
    struct W {
        std::string title;
        services::PhysicalSize inner{1280, 800};
        services::PhysicalPosition outer{10, 20};
        bool maximized = false;
    };
    std::map<std::string, W> windows{{"main", {}}};
    std::vector<std::string> destroyed;
    std::vector<services::WebviewWindowRequest> opened;

    std::vector<std::string> labels() const override {
        std::vector<std::string> out;
        for (const auto& [l, w] : windows) out.push_back(l);
        return out;
    }
    bool exists(const std::string& l) const override { return windows.count(l) > 0; }
    void set_title(const std::string& l, const std::string& t) override { windows[l].title = t; }
    void destroy(const std::string& l) override {
        destroyed.push_back(l);
        windows.erase(l);
    }
    std::vector<services::MonitorInfo> monitors() const override {
        services::MonitorInfo m;
        m.name = "X1";
        m.scale_factor = 2;
        m.size = {3840, 2160};
        m.work_position = {0, 60};
        m.work_size = {3840, 2100};
        return {m};
    }
    std::optional<services::MonitorInfo> primary_monitor() const override { return std::nullopt; }
    void set_inner_size(const std::string& l, double w, double h) override { windows[l].inner = {w, h}; }
    void set_outer_position(const std::string& l, double x, double y) override { windows[l].outer = {x, y}; }
    void maximize(const std::string& l) override { windows[l].maximized = true; }
    bool is_minimized(const std::string&) const override { return false; }
    bool is_maximized(const std::string& l) const override { return windows.at(l).maximized; }
    services::PhysicalPosition outer_position(const std::string& l) const override { return windows.at(l).outer; }
    services::PhysicalSize outer_size(const std::string& l) const override {
        return {windows.at(l).inner.width, windows.at(l).inner.height + 74};
    }
    services::PhysicalSize inner_size(const std::string& l) const override { return windows.at(l).inner; }
    void open_webview_window(const services::WebviewWindowRequest& r) override {
        if (r.label == "broken") throw services::WindowFailure("cannot create the web view");
        opened.push_back(r);
        windows[r.label] = {};
    }
};

class WindowFamilyTest : public ::testing::Test {
protected:
    WindowFamilyTest() : rig(user_folders(scratch)), windows(std::make_shared<FakeWindows>()) {
        rig.add(std::make_unique<services::WindowFamily>(windows));
        rig.add(std::make_unique<services::WebviewFamily>(windows));
    }
    ScratchFolder scratch;
    HostRig rig;
    std::shared_ptr<FakeWindows> windows;
};

} // namespace

TEST_F(WindowFamilyTest, QueriesAndChangesInPhysicalPixels) {
    EXPECT_EQ(rig.json("plugin:window|window_set_title", {{"label", "main"}, {"title", "Шоу — QUORVANE"}})->text, "null");
    EXPECT_EQ(windows->windows["main"].title, "Шоу — QUORVANE");
    EXPECT_EQ(rig.json("plugin:window|window_set_size", {{"label", "main"}, {"width", 1500}, {"height", 900}})->text, "null");
    EXPECT_EQ(value_of(*rig.json("plugin:window|window_inner_size", {{"label", "main"}})),
              (nlohmann::json{{"width", 1500}, {"height", 900}}));
    EXPECT_EQ(value_of(*rig.json("plugin:window|window_outer_size", {{"label", "main"}})),
              (nlohmann::json{{"width", 1500}, {"height", 974}}));
    EXPECT_EQ(rig.json("plugin:window|window_set_position", {{"label", "main"}, {"x", -40}, {"y", 12}})->text, "null");
    EXPECT_EQ(value_of(*rig.json("plugin:window|window_outer_position", {{"label", "main"}})),
              (nlohmann::json{{"x", -40}, {"y", 12}}));
    EXPECT_EQ(rig.json("plugin:window|window_is_maximized", {{"label", "main"}})->text, "false");
    EXPECT_EQ(rig.json("plugin:window|window_maximize", {{"label", "main"}})->text, "null");
    EXPECT_EQ(rig.json("plugin:window|window_is_maximized", {{"label", "main"}})->text, "true");
    EXPECT_EQ(rig.json("plugin:window|window_is_minimized", {{"label", "main"}})->text, "false");
    EXPECT_EQ(value_of(*rig.json("plugin:window|window_list")), (nlohmann::json{"main"}));
    EXPECT_EQ(value_of(*rig.json("plugin:window|monitor_list")),
              nlohmann::json::parse(R"([{"name":"X1","scaleFactor":2.0,"position":{"x":0.0,"y":0.0},
                 "size":{"width":3840.0,"height":2160.0},
                 "workArea":{"position":{"x":0.0,"y":60.0},"size":{"width":3840.0,"height":2100.0}}}])"));
    EXPECT_EQ(rig.json("plugin:window|monitor_primary")->text, "null");
}

TEST_F(WindowFamilyTest, WrongLabelsAndNumbersAreRefusedBeforeAnythingChanges) {
    const std::tuple<const char*, nlohmann::json, const char*> cases[] = {
        {"plugin:window|window_set_title", {{"label", "print"}, {"title", "x"}}, "window not found: print"},
        {"plugin:window|window_destroy", {{"label", "Main"}}, "window not found: Main"},
        {"plugin:window|window_set_size", {{"label", "main"}, {"width", 0}, {"height", 600}},
         "invalid args `width` for command `plugin:window|window_set_size`: expected a size of at least 1"},
        {"plugin:window|window_set_size", {{"label", "main"}, {"width", 900}},
         "invalid args `height` for command `plugin:window|window_set_size`: missing required key `height`"},
        {"plugin:window|window_set_position", {{"label", "main"}, {"x", "1"}, {"y", 2}},
         "invalid args `x` for command `plugin:window|window_set_position`: expected a number, got a string"},
        {"plugin:window|window_inner_size", nlohmann::json::object(),
         "invalid args `label` for command `plugin:window|window_inner_size`: missing required key `label`"},
        {"plugin:window|window_minimize", {{"label", "main"}}, "command plugin:window|window_minimize not allowed"},
        {"plugin:window|window_title", {{"label", "main"}}, "Command plugin:window|window_title not found"},
    };
    for (const auto& [cmd, args, text] : cases) EXPECT_EQ(rig.json(cmd, args)->text, text) << cmd;
    EXPECT_EQ(windows->windows["main"].inner, (services::PhysicalSize{1280, 800}));
    EXPECT_TRUE(windows->destroyed.empty());
}

TEST_F(WindowFamilyTest, DestroyAnswersFirstThenClosesOnALaterTurn) {
    windows->windows["print"] = {};
    auto [s, a] = sink();
    rig.router().on_message(
        nlohmann::json{{"k", kRigKey}, {"c", "plugin:window|window_destroy"}, {"a", {{"label", "print"}}}}.dump(),
        {"print", "print", "qvn://app/index.html?sheet=x"}, std::move(s));
    EXPECT_EQ(a->text, "null");
    EXPECT_TRUE(windows->destroyed.empty());
    rig.services.drain();
    EXPECT_EQ(windows->destroyed, std::vector<std::string>{"print"});
}

TEST_F(WindowFamilyTest, OpensThePrintWindowOnTheOwnPage) {
    EXPECT_EQ(rig.json("plugin:webview|webview_window_open",
                       {{"label", "print"}, {"url", "index.html?sheet=%2Ftmp%2Fa.html&w=297"}, {"title", "PRINT"},
                        {"width", 980}, {"height", 760}, {"theme", "light"}})
                  ->text,
              "null");
    ASSERT_EQ(windows->opened.size(), 1u);
    const auto& w = windows->opened[0];
    EXPECT_EQ(w.page, "index.html?sheet=%2Ftmp%2Fa.html&w=297");
    EXPECT_EQ(w.title, "PRINT");
    EXPECT_EQ(w.width, 980);
    EXPECT_EQ(w.theme, "light");
    EXPECT_EQ(rig.json("plugin:webview|webview_window_open",
                       {{"label", "print"}, {"url", "index.html"}, {"title", "P"}, {"width", 9}, {"height", 9}})
                  ->text,
              "a window labelled print already exists");
    EXPECT_EQ(rig.json("plugin:webview|webview_window_open",
                       {{"label", "broken"}, {"url", "index.html"}, {"title", "P"}, {"width", 9}, {"height", 9}})
                  ->text,
              "cannot create the web view");
}

TEST(WebviewWindow, ThePageAddressStaysOnTheOwnPage) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"index.html?sheet=%2Ftmp%2Fa.html", "index.html?sheet=%2Ftmp%2Fa.html"},
        {"/index.html#x", "index.html#x"},
        {"", "index.html"},
        {"index.html?next=https://example.com", "index.html?next=https://example.com"},
        {"https://example.com/", std::nullopt},
        {"//example.com/x", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"\\\\host\\x", std::nullopt},
        {"index.html\nx", std::nullopt},
    };
    for (const auto& [url, want] : cases) EXPECT_EQ(services::relative_page(url), want) << url;
    for (const char* ok : {"main", "print", "print-2", "a/b:c_d"}) EXPECT_TRUE(services::is_valid_label(ok)) << ok;
    for (const char* bad : {"", "pr int", "печать", "a\"b"}) EXPECT_FALSE(services::is_valid_label(bad)) << bad;
}

// --- the permission check ---

TEST(PermissionCheck, GrantsTravelToTheFamilyAndRefusalsNameTheCommand) {
    const auto table = std::make_shared<const access::PermissionTable>(access::build_permission_table());
    const auto check = services::permission_check(table);
    channel::Request r;
    r.command = "plugin:fs|file_exists";
    r.caller = {"main", "main", "qvn://app/index.html"};
    auto v = check(r);
    ASSERT_TRUE(v.allowed);
    const auto* grants = std::any_cast<access::GrantList>(&v.grants);
    ASSERT_NE(grants, nullptr);
    ASSERT_EQ(grants->size(), 2u); // both grants; only the second adds a scope
    EXPECT_FALSE((*grants)[0].scope_ref);
    EXPECT_EQ((*grants)[1].scope_ref, 5u);

    r.caller = {"main", "main", "https://example.com/"};
    v = check(r);
    EXPECT_FALSE(v.allowed);
    EXPECT_EQ(v.error, "command plugin:fs|file_exists not allowed");
    r.command = "get_startup_file"; // an own command from a foreign page
    EXPECT_EQ(check(r).error, "command get_startup_file not allowed");
    r.caller = {"print ", "print ", "qvn://app/index.html"};
    r.command = "plugin:window|window_destroy";
    EXPECT_FALSE(check(r).allowed);
}

TEST_F(WindowFamilyTest, HugeSizesPositionsAndTitlesAreClampedToWhatTheMonitorsHold) {
    const auto set = [&](const char* cmd, nlohmann::json args) {
        args["label"] = "main";
        return rig.json(cmd, args)->text;
    };
    EXPECT_EQ(set("plugin:window|window_set_size", {{"width", 1e9}, {"height", 1e9}}), "null");
    // The fake monitor: 3840 × 2160 at scale 2.
    EXPECT_EQ(windows->windows["main"].inner, (services::PhysicalSize{7680, 4320}));
    EXPECT_EQ(set("plugin:window|window_set_position", {{"x", 1e9}, {"y", -1e9}}), "null");
    EXPECT_EQ(windows->windows["main"].outer, (services::PhysicalPosition{7679, -4320}));
    std::string title(10 * 1024 * 1024, 'x');
    title.replace(services::kMaxTitleBytes - 1, 2, "ё"); // a character across the cut
    EXPECT_EQ(set("plugin:window|window_set_title", {{"title", title}}), "null");
    EXPECT_EQ(windows->windows["main"].title, std::string(services::kMaxTitleBytes - 1, 'x'));
    EXPECT_EQ(rig.json("plugin:webview|webview_window_open",
                       {{"label", "big"}, {"url", "index.html"}, {"title", title}, {"width", 1e9}, {"height", 600}})
                  ->text,
              "null");
    ASSERT_EQ(windows->opened.size(), 1u);
    EXPECT_EQ(windows->opened[0].width, 7680);
    EXPECT_EQ(windows->opened[0].height, 600);
    EXPECT_EQ(windows->opened[0].title.size(), services::kMaxTitleBytes - 1);
    // Nothing reported: a fixed bound still holds.
    EXPECT_EQ(services::clamped_size({}, 1e9, 10), (services::PhysicalSize{16384, 10}));
}
