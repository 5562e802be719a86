#include "channel/errors.hpp"
#include "channel/router.hpp"
#include "fakes.hpp"

#include <gtest/gtest.h>

using namespace qvn;
using namespace qvn::channel;
using namespace qvn::testing;

namespace {

constexpr const char* kKey = "0123456789abcdefghij";

class RecordingFamily final : public HostFamily {
public:
    RecordingFamily(std::string name, std::vector<std::string> offered) : name_(std::move(name)), offered_(std::move(offered)) {}
    std::string_view name() const override { return name_; }
    bool dispatch(Request& r) override {
        seen.push_back(r.family + "|" + r.name);
        if (std::find(offered_.begin(), offered_.end(), r.name) == offered_.end()) return false;
        last_grants = r.grants;
        last_body = r.body;
        r.reply.resolve(nlohmann::json{{"family", r.family}, {"args", r.args}});
        return true;
    }
    std::vector<std::string> seen;
    std::any last_grants;
    Bytes last_body;

private:
    std::string name_;
    std::vector<std::string> offered_;
};

Caller own_page(std::string label = "main") { return {label, label, "qvn://app/index.html"}; }
Caller foreign_page() { return {"main", "main", "https://example.com/"}; }

class RouterTest : public ::testing::Test {
protected:
    RouterTest() {
        auto fs = std::make_unique<RecordingFamily>("fs", std::vector<std::string>{"file_read"});
        fs_ = fs.get();
        families_.add(std::make_unique<PendingFamily>("dialog"));
        families_.add(std::move(fs));
    }
    Router make(PermissionCheck check = {}) {
        return Router(kKey, families_, [this](Request& r, HostServices&) {
            own_seen.push_back(r.command);
            if (r.command != "get_startup_file") return false;
            r.reply.resolve("/x.tessary");
            return true;
        }, std::move(check), services_);
    }
    std::shared_ptr<Answer> send(Router& router, const nlohmann::json& message, Caller caller = own_page()) {
        auto [s, a] = sink();
        last_outcome = router.on_message(message.dump(), std::move(caller), std::move(s));
        return a;
    }
    FamilyList families_;
    RecordingFamily* fs_;
    FakeServices services_;
    std::vector<std::string> own_seen;
    Router::Outcome last_outcome{};
};

} // namespace

TEST_F(RouterTest, OwnCommandFromOwnPageReachesTheDispatcher) {
    Router r = make();
    auto a = send(r, {{"k", kKey}, {"c", "get_startup_file"}, {"a", nlohmann::json::object()}});
    EXPECT_EQ(last_outcome, Router::Outcome::own);
    EXPECT_EQ(a->kind, Answer::value);
    EXPECT_EQ(a->text, "\"/x.tessary\"");
}

TEST_F(RouterTest, AMissingKeyIsRefusedWithAnError) {
    Router r = make();
    auto a = send(r, {{"c", "get_startup_file"}});
    EXPECT_EQ(last_outcome, Router::Outcome::missing_key);
    EXPECT_EQ(a->kind, Answer::error);
    EXPECT_EQ(a->text, missing_key_text());
    EXPECT_TRUE(own_seen.empty());
}

TEST_F(RouterTest, AWrongKeyIsHeldUnansweredAndLoggedWithoutEitherKey) {
    Router r = make();
    for (const nlohmann::json& k : {nlohmann::json("wrong-key-wrong-key!"), nlohmann::json(""), nlohmann::json(7),
                                    nlohmann::json(std::string(kKey) + "x"), nlohmann::json(std::string(kKey).substr(0, 19))}) {
        ::testing::internal::CaptureStderr();
        auto a = send(r, {{"k", k}, {"c", "get_startup_file"}});
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(last_outcome, Router::Outcome::wrong_key) << k;
        EXPECT_EQ(a->kind, Answer::held) << k;
        EXPECT_EQ(a->calls, 1);
        EXPECT_NE(err.find("wrong key"), std::string::npos);
        EXPECT_EQ(err.find(kKey), std::string::npos);
        if (k.is_string() && !k.get<std::string>().empty()) {
            EXPECT_EQ(err.find(k.get<std::string>()), std::string::npos);
        }
    }
    EXPECT_TRUE(own_seen.empty());
    EXPECT_TRUE(fs_->seen.empty());
}

TEST_F(RouterTest, UnknownOwnCommandsFailWithNotFound) {
    Router r = make();
    auto a = send(r, {{"k", kKey}, {"c", "Get_Startup_File"}});
    EXPECT_EQ(a->kind, Answer::error);
    EXPECT_EQ(a->text, "Command Get_Startup_File not found");
}

TEST_F(RouterTest, ForeignPagesGetNoOwnCommand) {
    Router r = make();
    auto a = send(r, {{"k", kKey}, {"c", "get_startup_file"}}, foreign_page());
    EXPECT_EQ(a->text, "command get_startup_file not allowed");
    EXPECT_TRUE(own_seen.empty());
    auto b = send(r, {{"k", kKey}, {"c", "plugin:fs|file_read"}}, foreign_page());
    EXPECT_EQ(b->text, "command plugin:fs|file_read not allowed");
    EXPECT_TRUE(fs_->seen.empty());
}

TEST_F(RouterTest, HostCommandsGoToTheirFamilyOrFailNamingWhatIsMissing) {
    Router r = make();
    auto ok = send(r, {{"k", kKey}, {"c", "plugin:fs|file_read"}, {"a", {{"path", "/tmp/a"}}}});
    EXPECT_EQ(last_outcome, Router::Outcome::host);
    EXPECT_EQ(nlohmann::json::parse(ok->text), (nlohmann::json{{"family", "fs"}, {"args", {{"path", "/tmp/a"}}}}));

    EXPECT_EQ(send(r, {{"k", kKey}, {"c", "plugin:fs|file_write"}})->text, "Command plugin:fs|file_write not found");
    EXPECT_EQ(send(r, {{"k", kKey}, {"c", "plugin:dialog|dialog_open_file"}})->text,
              "Command plugin:dialog|dialog_open_file not found");
    EXPECT_EQ(send(r, {{"k", kKey}, {"c", "plugin:window|window_set_title"}})->text, "plugin window not found");
    EXPECT_EQ(send(r, {{"k", kKey}, {"c", "plugin:fs"}})->text, "Command plugin:fs not found");
    EXPECT_EQ(send(r, {{"k", kKey}, {"c", "plugin:|x"}})->text, "Command plugin:|x not found");
}

TEST_F(RouterTest, ThePermissionCheckDecidesAndItsGrantsTravelWithTheRequest) {
    std::vector<std::string> asked;
    Router r = make([&](const Request& q) {
        asked.push_back(q.command + "@" + q.caller.window_label);
        PermissionVerdict v;
        v.allowed = q.caller.window_label == "main";
        v.error = v.allowed ? "" : "command " + q.command + " not allowed";
        v.grants = std::string("grants-for-") + q.command;
        return v;
    });
    send(r, {{"k", kKey}, {"c", "plugin:fs|file_read"}});
    ASSERT_TRUE(fs_->last_grants.has_value());
    EXPECT_EQ(std::any_cast<std::string>(fs_->last_grants), "grants-for-plugin:fs|file_read");
    auto refused = send(r, {{"k", kKey}, {"c", "plugin:fs|file_read"}}, own_page("Main"));
    EXPECT_EQ(refused->text, "command plugin:fs|file_read not allowed");
    // Own commands from own pages skip the check.
    send(r, {{"k", kKey}, {"c", "get_startup_file"}});
    EXPECT_EQ(asked, (std::vector<std::string>{"plugin:fs|file_read@main", "plugin:fs|file_read@Main"}));
}

TEST_F(RouterTest, MalformedMessagesAreAnsweredWithAnError) {
    Router r = make();
    EXPECT_EQ(send(r, {{"k", kKey}})->kind, Answer::error);
    EXPECT_EQ(send(r, {{"k", kKey}, {"c", 5}})->kind, Answer::error);
    auto bad_args = send(r, {{"k", kKey}, {"c", "get_startup_file"}, {"a", {1, 2}}});
    EXPECT_EQ(bad_args->kind, Answer::error);
    EXPECT_TRUE(own_seen.empty());
    // Not even an object: no key.
    auto [s, a] = sink();
    r.on_message("[1,2", own_page(), std::move(s));
    EXPECT_EQ(a->text, missing_key_text());
}

TEST_F(RouterTest, RawChannelDecodesTheCommandAndArgumentsAndKeepsTheBody) {
    Router r = make();
    auto [s, a] = sink();
    const std::string args = "%7B%22path%22%3A%22%2Fhome%2Fu%2Fa%20b.tessary%22%7D";
    const auto out = r.on_raw("plugin%3Afs%7Cfile_read", std::string(kKey), args, Bytes{1, 2, 250}, own_page(), std::move(s));
    EXPECT_EQ(out, Router::Outcome::host);
    EXPECT_EQ(fs_->last_body, (Bytes{1, 2, 250}));
    EXPECT_EQ(a->kind, Answer::bytes); // a JSON answer travels as its text
    EXPECT_EQ(nlohmann::json::parse(a->text)["args"]["path"], "/home/u/a b.tessary");
}

TEST_F(RouterTest, RawChannelKeyRulesMatchTheJsonChannel) {
    Router r = make();
    {
        auto [s, a] = sink();
        EXPECT_EQ(r.on_raw("get_startup_file", std::nullopt, std::nullopt, {}, own_page(), std::move(s)), Router::Outcome::missing_key);
        EXPECT_EQ(a->kind, Answer::error);
    }
    {
        ::testing::internal::CaptureStderr();
        auto [s, a] = sink();
        EXPECT_EQ(r.on_raw("get_startup_file", std::string("nope"), std::nullopt, {}, own_page(), std::move(s)),
                  Router::Outcome::wrong_key);
        EXPECT_EQ(::testing::internal::GetCapturedStderr().find(kKey), std::string::npos);
        EXPECT_EQ(a->kind, Answer::held);
    }
    {
        auto [s, a] = sink();
        EXPECT_EQ(r.on_raw("get_startup_file", std::string(kKey), std::string("%7Bnot json"), {}, own_page(), std::move(s)),
                  Router::Outcome::failed);
        EXPECT_EQ(a->kind, Answer::error);
    }
    {
        auto [s, a] = sink();
        r.on_raw("plugin%3Afs%7Cfile_read", std::string(kKey), std::nullopt, {}, foreign_page(), std::move(s));
        EXPECT_EQ(a->text, "command plugin:fs|file_read not allowed");
    }
}

TEST_F(RouterTest, TheRawBodyIsFetchedOnlyAfterTheKeyAndAFailedFetchIsTheAnswer) {
    Router r = make();
    int fetched = 0;
    const BodySource body = [&]() -> std::variant<Bytes, std::string> {
        ++fetched;
        return Bytes{7};
    };
    {
        ::testing::internal::CaptureStderr();
        auto [s, a] = sink();
        r.on_raw_fetching("plugin%3Afs%7Cfile_read", std::string("nope"), std::nullopt, body, own_page(), std::move(s));
        ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(a->kind, Answer::held);
        auto [s2, a2] = sink();
        r.on_raw_fetching("plugin%3Afs%7Cfile_read", std::nullopt, std::nullopt, body, own_page(), std::move(s2));
        EXPECT_EQ(a2->kind, Answer::error);
        EXPECT_EQ(fetched, 0); // a body WebKit cannot give would have ended the program here
    }
    auto [s, a] = sink();
    r.on_raw_fetching("plugin%3Afs%7Cfile_read", std::string(kKey), std::nullopt, body, own_page(), std::move(s));
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(fs_->last_body, (Bytes{7}));
    auto [s2, a2] = sink();
    r.on_raw_fetching("plugin%3Afs%7Cfile_read", std::string(kKey), std::nullopt,
                      [] { return std::variant<Bytes, std::string>(std::string("the body cannot be read: gone")); },
                      own_page(), std::move(s2));
    EXPECT_EQ(a2->kind, Answer::error);
    EXPECT_EQ(a2->text, "the body cannot be read: gone");
}

TEST_F(RouterTest, ArgumentsNestedTooDeepAreRefusedUnparsedOnBothRoads) {
    Router r = make();
    auto nested = [](std::size_t depth) {
        std::string s;
        for (std::size_t i = 0; i < depth; ++i) s += "{\"x\":";
        s += "1";
        for (std::size_t i = 0; i < depth; ++i) s += "}";
        return s;
    };
    EXPECT_FALSE(nested_deeper_than(nested(256), 256));
    EXPECT_TRUE(nested_deeper_than(nested(257), 256));
    EXPECT_FALSE(nested_deeper_than(R"({"a":"[[[[[[{{{{\"]]]"})", 1)); // brackets inside strings do not count
    const std::string deep_text = "malformed request: the arguments of plugin:store|settings_set are nested deeper than 256 levels";
    for (std::size_t depth : {257u, 300000u}) {
        auto [s, a] = sink();
        const std::string m = std::string(R"({"k":")") + kKey + R"(","c":"plugin:store|settings_set","a":)" + nested(depth) + "}";
        EXPECT_EQ(r.on_message(m, own_page(), std::move(s)), Router::Outcome::failed);
        EXPECT_EQ(a->text, deep_text);
        auto [s2, a2] = sink();
        EXPECT_EQ(r.on_raw("plugin%3Astore%7Csettings_set", std::string(kKey), nested(depth), Bytes{},
                           own_page(), std::move(s2)),
                  Router::Outcome::failed);
        EXPECT_EQ(a2->text, deep_text);
    }
    // The key rules still come first: a wrong key is held, however deep.
    ::testing::internal::CaptureStderr();
    auto [s, a] = sink();
    r.on_message(R"({"k":"nope","c":"x","a":)" + nested(1000) + "}", own_page(), std::move(s));
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(a->kind, Answer::held);
    // Just inside the limit passes.
    auto [s3, a3] = sink();
    r.on_message(std::string(R"({"k":")") + kKey + R"(","c":"plugin:fs|file_read","a":)" + nested(256) + "}", own_page(),
                 std::move(s3));
    EXPECT_NE(a3->text.find("args"), std::string::npos) << a3->text;
}

TEST(OwnOrigin, OnlyTheExactOriginCounts) {
    for (const char* own : {"qvn://app", "qvn://app/", "qvn://app/index.html?sheet=x", "qvn://app?x", "qvn://app#y"})
        EXPECT_TRUE(is_own_page(own)) << own;
    for (const char* foreign : {"qvn://app.evil/", "qvn://app:8080/", "qvn://app@evil/", "qvn://apps/", "QVN://app/",
                                "http://qvn://app/", "https://app/", "", "about:blank", "file:///qvn://app/"})
        EXPECT_FALSE(is_own_page(foreign)) << foreign;
}

TEST(Reply, AnswersOnceAndNeverHangs) {
    auto [s, a] = sink();
    {
        Reply r(std::move(s), Transport::json, "x");
        Reply copy = r;
        EXPECT_TRUE(r.resolve(1));
        EXPECT_FALSE(copy.reject("late"));
        EXPECT_TRUE(copy.answered());
    }
    EXPECT_EQ(a->kind, Answer::value);
    EXPECT_EQ(a->calls, 1);

    auto [s2, dropped] = sink();
    { Reply r(std::move(s2), Transport::json, "plugin:fs|file_read"); }
    EXPECT_EQ(dropped->kind, Answer::error);
    EXPECT_EQ(dropped->text, "command plugin:fs|file_read ended without an answer");

    auto [s3, bytes_on_json] = sink();
    Reply(std::move(s3), Transport::json, "c").resolve_bytes({1});
    EXPECT_EQ(bytes_on_json->kind, Answer::error);

    auto [s4, held] = sink();
    { Reply r(std::move(s4), Transport::json, "c"); r.hold(); }
    EXPECT_EQ(held->kind, Answer::held);
    EXPECT_EQ(held->calls, 1);
}

TEST(Envelope, CarriesValueOrErrorText) {
    EXPECT_EQ(envelope_ok("[1,2]"), "{\"ok\":[1,2]}");
    EXPECT_EQ(envelope_err("окно «print» не найдено"), "{\"err\":\"окно «print» не найдено\"}");
    EXPECT_EQ(nlohmann::json::parse(envelope_err("a\"b"))["err"], "a\"b");
}

TEST(EmitScript, CallsTheHandlerWithTheRecord) {
    EXPECT_EQ(emit_script(7, "file_drag", 3, {{"type", "leave"}}),
              "window.__QVN__ && window.__QVN__.__emit(7, {\"event\":\"file_drag\",\"id\":3,\"payload\":{\"type\":\"leave\"}});");
}
