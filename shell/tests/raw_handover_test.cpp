// Raw bytes beside the JSON channel: a message with a token is a raw-bytes
// call, answers can be open files, and a staged body is fetched straight
// into the file being written.

#include "host_fixture.hpp"
#include "services/file_family.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

namespace {

/** A sink that keeps the descriptor it is handed instead of reading it. */
struct Handed {
    std::mutex m;
    std::string got;
    int fd = -1;
    std::uint64_t hint = 0;
};

class FileSink final : public channel::ReplySink {
public:
    explicit FileSink(std::shared_ptr<Handed> h) : h_(std::move(h)) {}
    void value(std::string t) override { set("value " + t); }
    void bytes(Bytes b) override { set("bytes " + std::string(b.begin(), b.end())); }
    void file(int f, std::uint64_t size) override {
        std::lock_guard lock(h_->m);
        h_->fd = f;
        h_->hint = size;
        h_->got = "file";
    }
    void error(std::string t) override { set("error " + t); }
    void hold() override { set("held"); }

private:
    void set(std::string t) {
        std::lock_guard lock(h_->m);
        h_->got = std::move(t);
    }
    std::shared_ptr<Handed> h_;
};

} // namespace

TEST(RawHandover, AnOpenFileIsReadForSinksThatCannotPassItOn) {
    ScratchFolder s;
    s.write("a.bin", std::string("\0\x01\x02 raw", 7));
    auto [sink, answer] = qvn::testing::sink();
    channel::Reply reply(std::move(sink), channel::Transport::binary, "plugin:fs|file_read");
    ASSERT_TRUE(reply.resolve_file(::open(s.at("a.bin").c_str(), O_RDONLY), 7));
    EXPECT_EQ(answer->kind, Answer::bytes);
    EXPECT_EQ(answer->text, std::string("\0\x01\x02 raw", 7));
    // On the JSON channel the call fails, and the descriptor is closed either way.
    auto [js, ja] = qvn::testing::sink();
    channel::Reply json(std::move(js), channel::Transport::json, "plugin:fs|file_read");
    const int fd = ::open(s.at("a.bin").c_str(), O_RDONLY);
    json.resolve_file(fd, 7);
    EXPECT_EQ(ja->text, "command plugin:fs|file_read answers raw bytes: call it through invokeBinary");
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
}

TEST(RawHandover, ATokenMakesAJsonMessageARawBytesCall) {
    ScratchFolder s;
    HostRig rig(user_folders(s));
    rig.add(std::make_unique<services::FileFamily>(rig.access));
    s.write("home/Documents/show.tessary", "the show");
    auto handed = std::make_shared<Handed>();
    rig.router().on_message(
        nlohmann::json{{"k", kRigKey}, {"c", "plugin:fs|file_read"}, {"a", {{"path", s.at("home/Documents/show.tessary")}}},
                       {"t", "main:1"}}
            .dump(),
        {"main", "main", "qvn://app/index.html"}, std::make_unique<FileSink>(handed));
    auto got = [&] {
        std::lock_guard lock(handed->m);
        return handed->got;
    };
    for (int i = 0; i < 500 && got().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    ASSERT_EQ(got(), "file"); // the open file itself goes to the platform
    EXPECT_EQ(handed->hint, 8u);
    char buf[16] = {};
    EXPECT_EQ(::read(handed->fd, buf, sizeof buf), 8);
    EXPECT_EQ(std::string(buf), "the show");
    ::close(handed->fd);

    // A staged body needs the platform's way to fetch it.
    auto [s2, a2] = qvn::testing::sink();
    rig.router().on_message(nlohmann::json{{"k", kRigKey}, {"c", "plugin:fs|file_write"}, {"a", {{"path", "/x"}}}, {"t", "main:2"}, {"s", true}}.dump(),
                            {"main", "main", "qvn://app/index.html"}, std::move(s2));
    EXPECT_EQ(a2->text, "malformed request: the body of plugin:fs|file_write cannot be fetched");
}

TEST(RawHandover, AStagedBodyGoesStraightIntoTheCheckedFile) {
    ScratchFolder s;
    HostRig rig(user_folders(s));
    rig.add(std::make_unique<services::FileFamily>(rig.access));
    const std::string target = s.at("home/Documents/show.tessary.tmp-1");
    std::vector<std::string> fetched;
    auto body_into = [&](const std::string& body, std::optional<std::string> failure) {
        return [&fetched, body, failure](int fd, std::function<void(std::optional<std::string>)> done) {
            fetched.push_back(body);
            if (!failure) {
                EXPECT_EQ(::write(fd, body.data(), body.size()), static_cast<ssize_t>(body.size()));
            }
            ::close(fd);
            done(failure);
        };
    };
    auto send = [&](const std::string& path, std::function<void(int, std::function<void(std::optional<std::string>)>)> into) {
        auto [sk, a] = qvn::testing::sink();
        rig.router().on_message(
            nlohmann::json{{"k", kRigKey}, {"c", "plugin:fs|file_write"}, {"a", {{"path", path}}}, {"t", "main:3"}, {"s", true}}
                .dump(),
            {"main", "main", "qvn://app/index.html"}, std::move(sk), std::move(into));
        return rig.wait(a);
    };
    auto ok = send(target, body_into("new bytes", std::nullopt));
    EXPECT_EQ(ok->kind, Answer::bytes);
    EXPECT_EQ(ok->text, "");
    EXPECT_EQ(s.read("home/Documents/show.tessary.tmp-1"), "new bytes");

    auto failed = send(target, body_into("lost", std::string("the bytes to write are gone")));
    EXPECT_EQ(failed->text, "cannot write " + target + ": the bytes to write are gone");

    // A refused path never asks the page for its bytes and creates nothing.
    auto refused = send("/etc/qvn-test", body_into("x", std::nullopt));
    EXPECT_EQ(refused->text, "forbidden path: /etc/qvn-test");
    EXPECT_EQ(fetched, (std::vector<std::string>{"new bytes", "lost"}));
    EXPECT_FALSE(fs::exists("/etc/qvn-test"));
}
