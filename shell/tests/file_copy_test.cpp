// file_copy replaces its target whole: the copy is made in a temporary file
// beside the target and renamed over it, so a copy that stops half way (a
// full disk, a killed program) leaves the old target as it was.

#include "host_fixture.hpp"
#include "services/file_family.hpp"
#include "services/file_ops.hpp"
#include "services/late_release.hpp"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

namespace {

class FileCopyTest : public ::testing::Test {
protected:
    FileCopyTest() : rig(user_folders(scratch)) {
        rig.add(std::make_unique<services::FileFamily>(rig.access));
        docs = scratch.at("home/Documents");
        show = docs + "/show.tessary";
        bak = show + ".bak";
    }
    std::shared_ptr<Answer> copy(const std::string& from, const std::string& to) {
        return rig.json("plugin:fs|file_copy", {{"from", from}, {"to", to}});
    }
    std::set<std::string> names_in(const std::string& folder) const {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder)) out.insert(e.path().filename().string());
        return out;
    }
    static std::string pattern(std::size_t size) {
        std::string s(size, '\0');
        for (std::size_t i = 0; i < size; ++i) s[i] = static_cast<char>((i * 31 + i / 4096) & 0xFF);
        return s;
    }
    ScratchFolder scratch;
    HostRig rig;
    std::string docs, show, bak;
};

std::uint64_t inode_of(const std::string& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0 ? st.st_ino : 0;
}

} // namespace

TEST_F(FileCopyTest, TheTargetIsReplacedNotRewritten) {
    const std::string content = pattern(200000); // several rounds of the copy buffer
    scratch.write("home/Documents/show.tessary", content);
    scratch.write("home/Documents/show.tessary.bak", "the old backup");
    const int old = ::open(bak.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    const std::uint64_t before = inode_of(bak);

    EXPECT_EQ(copy(show, bak)->text, "null");
    EXPECT_TRUE(scratch.read("home/Documents/show.tessary.bak") == content); // EXPECT_EQ would print 200 kB
    EXPECT_NE(inode_of(bak), before);
    // The old file was never written to: whoever still holds it reads it whole.
    char buf[64] = {};
    EXPECT_EQ(::read(old, buf, sizeof buf), 14);
    EXPECT_EQ(std::string(buf), "the old backup");
    ::close(old);
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"show.tessary", "show.tessary.bak"}));

    // A file copied over itself keeps its bytes.
    EXPECT_EQ(copy(show, show)->text, "null");
    EXPECT_TRUE(scratch.read("home/Documents/show.tessary") == content);
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"show.tessary", "show.tessary.bak"}));
}

TEST_F(FileCopyTest, ACopyThatFailsHalfWayLeavesTheOldTargetWhole) {
    scratch.write("home/Documents/show.tessary", pattern(256 * 1024));
    scratch.write("home/Documents/show.tessary.bak", "the old backup");
    // Writes past 64 KiB fail as on a full disk (EFBIG instead of the signal).
    const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old_limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    rlimit small = old_limit;
    small.rlim_cur = 64 * 1024;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    auto failed = copy(show, bak);
    ::setrlimit(RLIMIT_FSIZE, &old_limit);
    std::signal(SIGXFSZ, old_handler);

    EXPECT_EQ(failed->kind, Answer::error);
    EXPECT_EQ(failed->text, "cannot copy to " + bak + ": File too large");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "the old backup");
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"show.tessary", "show.tessary.bak"})); // no temporary left
}

TEST_F(FileCopyTest, FailuresBeforeAndAfterTheCopyTouchNothing) {
    scratch.write("home/Documents/show.tessary", "the show");
    scratch.write("home/Documents/show.tessary.bak", "the old backup");
    fs::create_directories(docs + "/folder");
    const std::string missing = docs + "/missing.tessary";
    const std::tuple<std::string, std::string, std::string> cases[] = {
        {missing, bak, "cannot copy " + missing + ": No such file or directory"},
        {docs + "/folder", bak, "cannot copy " + docs + "/folder: Is a directory"},
        {show, docs + "/no/such/show.bak", "cannot copy to " + docs + "/no/such/show.bak: No such file or directory"},
        // The rename cannot put a file in a folder's place: the written copy goes again.
        {show, docs + "/folder", "cannot copy to " + docs + "/folder: Is a directory"},
    };
    for (const auto& [from, to, text] : cases) {
        auto a = copy(from, to);
        EXPECT_EQ(a->kind, Answer::error) << from << " -> " << to;
        EXPECT_EQ(a->text, text);
    }
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "the old backup");
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"folder", "show.tessary", "show.tessary.bak"}));
    EXPECT_TRUE(fs::is_empty(docs + "/folder"));
}

TEST_F(FileCopyTest, ALinkAsTargetIsFollowedToTheFileTheScopesAdmitted) {
    // The link lies outside the user folders; the scopes admit it for the file it leads to.
    scratch.write("home/Documents/show.tessary", "new");
    scratch.write("home/Documents/real.bak", "old");
    fs::create_directories(scratch.at("outside"));
    const std::string link = scratch.at("outside/show.bak");
    fs::create_symlink(docs + "/real.bak", link);

    EXPECT_EQ(copy(show, link)->text, "null");
    EXPECT_EQ(scratch.read("home/Documents/real.bak"), "new");
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(names_in(scratch.at("outside")), (std::set<std::string>{"show.bak"}));
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"real.bak", "show.tessary"}));
}

TEST_F(FileCopyTest, WithLinkTheTargetBecomesAnotherNameOfTheFileInTheOldTargetsPlace) {
    scratch.write("home/Documents/show.tessary", "the show");
    scratch.write("home/Documents/show.tessary.bak", "the old backup");
    const int old = ::open(bak.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(old, 0);
    auto link = [&](const std::string& from, const std::string& to) {
        return rig.json("plugin:fs|file_copy", {{"from", from}, {"to", to}, {"link", true}});
    };
    EXPECT_EQ(link(show, bak)->text, "null");
    EXPECT_EQ(inode_of(bak), inode_of(show));
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "the show");
    char buf[64] = {};
    EXPECT_EQ(::read(old, buf, sizeof buf), 14); // the old backup was replaced, never written to
    ::close(old);
    // Again, and onto itself: nothing changes, and no new name is left behind.
    EXPECT_EQ(link(show, bak)->text, "null");
    EXPECT_EQ(link(show, show)->text, "null");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "the show");
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"show.tessary", "show.tessary.bak"}));
    // Failures are a copy's, and touch nothing.
    fs::create_directories(docs + "/folder");
    EXPECT_EQ(link(docs + "/missing.tessary", bak)->text, "cannot copy " + docs + "/missing.tessary: No such file or directory");
    EXPECT_EQ(link(show, docs + "/folder")->text, "cannot copy to " + docs + "/folder: Is a directory");
    EXPECT_EQ(names_in(docs), (std::set<std::string>{"folder", "show.tessary", "show.tessary.bak"}));
}

namespace {

// Descriptors of this process that still hold a file whose last name was `path`.
int held_after_removal(const std::string& path) {
    int n = 0;
    for (const auto& e : fs::directory_iterator("/proc/self/fd")) {
        std::error_code ec;
        if (fs::read_symlink(e.path(), ec).string() == path + " (deleted)") ++n;
    }
    return n;
}

} // namespace

TEST_F(FileCopyTest, AReplacedFileIsHeldUntilItsHoldEndsThenLetGo) {
    scratch.write("home/Documents/show.tessary", "the show");
    scratch.write("home/Documents/show.tessary.bak", "the old backup");
    scratch.write("home/Documents/show.tessary.tmp-1", "the new show");
    {
        services::ReplacedFile old_backup;
        ASSERT_TRUE(services::link_file_over(show, bak, services::Admit::any(), services::Admit::any(), &old_backup));
        EXPECT_EQ(held_after_removal(bak), 1);
        const services::ReplacedFile old_show = services::rename_file(show + ".tmp-1", show); // lives on as the backup
    }
    EXPECT_EQ(held_after_removal(bak), 0);
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "the new show");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "the show");
    {
        scratch.write("home/Documents/show.tessary.tmp-2", "the newest show");
        const services::ReplacedFile old_show = services::rename_file(show + ".tmp-2", show);
        EXPECT_EQ(held_after_removal(show), 1);
    }
    EXPECT_EQ(held_after_removal(show), 0);
    // Through the commands, nothing stays held once they have answered and ended.
    scratch.write("home/Documents/show.tessary.tmp-3", "the last show");
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", show}, {"to", bak}, {"link", true}})->text, "null");
    EXPECT_EQ(rig.json("plugin:fs|file_rename", {{"from", show + ".tmp-3"}, {"to", show}})->text, "null");
    for (int i = 0; i < 500 && held_after_removal(bak) + held_after_removal(show) > 0; ++i) ::usleep(10000);
    EXPECT_EQ(held_after_removal(bak) + held_after_removal(show), 0);
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "the last show");
    EXPECT_EQ(scratch.read("home/Documents/show.tessary.bak"), "the newest show");
}

TEST(LateReleaseTest, AReplacedFileGoesOnlyOnceWritingHasPausedAndAtTheEndAtTheLatest) {
    ScratchFolder scratch;
    const std::string show = scratch.at("show.tessary"), bak = show + ".bak";
    auto wait_until_let_go = [&](const services::LateRelease& r) {
        for (int i = 0; i < 500 && (r.held() > 0 || held_after_removal(show) > 0); ++i) ::usleep(10000);
    };
    {
        services::LateRelease releases(std::chrono::milliseconds(0));
        scratch.write("show.tessary", "the old show");
        scratch.write("show.tessary.tmp-1", "the show");
        auto writing = releases.writing();
        releases.keep(services::rename_file(show + ".tmp-1", show));
        EXPECT_EQ(releases.held(), 1u); // a write still runs: nothing goes, however short the quiet
        EXPECT_EQ(held_after_removal(show), 1);
        writing.reset();
        wait_until_let_go(releases);
        EXPECT_EQ(releases.held(), 0u);
        EXPECT_EQ(held_after_removal(show), 0);
        // A file that still has a name frees nothing: it is not kept.
        ::link(show.c_str(), bak.c_str());
        scratch.write("show.tessary.tmp-2", "the new show");
        writing = releases.writing();
        releases.keep(services::rename_file(show + ".tmp-2", show));
        EXPECT_EQ(releases.held(), 0u);
    }
    {
        services::LateRelease releases(std::chrono::hours(1));
        scratch.write("show.tessary.tmp-3", "the newest show");
        releases.keep(services::rename_file(show + ".tmp-3", show));
        EXPECT_EQ(releases.held(), 1u);
    }
    EXPECT_EQ(held_after_removal(show), 0); // let go when the program ends
    EXPECT_EQ(scratch.read("show.tessary"), "the newest show");
    EXPECT_EQ(scratch.read("show.tessary.bak"), "the show");
}
