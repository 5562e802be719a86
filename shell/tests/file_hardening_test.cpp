// What the file-access family does with hostile or unlucky file systems:
// FIFOs and devices named like documents, links swapped in after the path
// check, failed hand-overs, siblings of admitted files, and a task runner
// whose task never ends.

#include "core/task_runner.hpp"
#include "host_fixture.hpp"
#include "services/file_family.hpp"
#include "services/file_ops.hpp"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <chrono>
#include <future>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;

namespace {

// Puts the file commands in front of FIFOs, devices, an oversized file, swapped links, failed
// hand-overs and a read-only folder, and checks that they fail at once or leave the disk as it
// should be. Most tests go through the rig like a real call. The swap test calls the service
// functions directly with an Admit made beforehand, which lets it change the disk between the path
// check and the open. The last test needs no files and times the shutdown of a TaskRunner.
class FileHardeningTest : public ::testing::Test {
protected:
    FileHardeningTest() : rig(user_folders(scratch)) {
        rig.add(std::make_unique<services::FileFamily>(rig.access));
        docs = scratch.at("home/Documents");
        rig.router(); // starts the access layer
    }
    // The family's own admission test for a file_read or file_write argument.
    services::Admit admit(const char* cmd, const std::string& requested) {
        const auto grants = access::resolve_grants(*services::permission_table_of(rig.services.context()),
                                                   std::string("plugin:fs|") + cmd, "main", "main",
                                                   access::RequestOrigin::own());
        // If no grants are found, an empty list takes their place, so the empty optional is not
        // dereferenced.
        const access::GrantList g = grants.value_or(access::GrantList{});
        access::AccessControl* c = &rig.access->control();
        // The test runs on the real path of what was opened, while the text names the path asked
        // for. The grants are captured by copy because g ends with this function; c points into
        // rig.access, so an Admit must not outlive the fixture.
        return services::Admit{[c, g](const fs::path& real) { return c->admits_tested(g, "fs", real.string()); },
                               access::forbidden_path_text(requested)};
    }
    ScratchFolder scratch;
    HostRig rig;
    std::string docs;
};

} // namespace

TEST_F(FileHardeningTest, FifosAndDevicesAreRefusedAtOnceAsNotRegularFiles) {
    const std::string fifo = docs + "/x.tessary";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for reading normally waits for a writer, and none comes here. The call runs
    // on another thread so that the test can put a limit on the wait.
    auto answer = std::async(std::launch::async, [&] { return rig.raw("plugin:fs|file_read", {{"path", fifo}}); });
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "file_read waited on the FIFO";
    EXPECT_EQ(answer.get()->text, "cannot read " + fifo + ": not a regular file");
    // Copying from it and writing over it fail the same way, and leave it a FIFO.
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", fifo}, {"to", docs + "/copy.tessary"}})->text,
              "cannot copy " + fifo + ": not a regular file");
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", fifo}}, "x")->text, "cannot write " + fifo + ": not a regular file");
    struct stat st{};
    ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
    // Still a FIFO: the write did not rename a regular file into its place.
    EXPECT_TRUE(S_ISFIFO(st.st_mode));

    // Without this allowance the scope would refuse the path first and the check for regular files
    // would not be reached. /dev/zero has no end, so a whole read of it would not finish.
    rig.access->control().allow_file("/dev/zero");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", "/dev/zero"}})->text, "cannot read /dev/zero: not a regular file");
    // A stretch of either is refused the same way, at once.
    auto stretch = std::async(std::launch::async, [&] {
        return rig.raw("plugin:fs|file_read", {{"path", fifo}, {"offset", 0}, {"length", 4096}});
    });
    ASSERT_EQ(stretch.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the ranged read waited on the FIFO";
    EXPECT_EQ(stretch.get()->text, "cannot read " + fifo + ": not a regular file");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", "/dev/zero"}, {"length", 4096}})->text,
              "cannot read /dev/zero: not a regular file");
}

TEST_F(FileHardeningTest, ATextReadOfAGiantFileFailsBeforeItIsRead) {
    // The snapshot is read at every start: a planted giant must not take the memory each time.
    const std::string app_data = scratch.at("home/.local/share/com.drobnic.quorvane.desktop");
    fs::create_directories(app_data);
    const std::string snapshot = app_data + "/autosave.json";
    {
        // The unnamed stream closes at the end of this statement, so "{}" is on the disk before
        // truncate changes the size.
        std::ofstream(snapshot) << "{}";
    }
    // One byte over the limit is the smallest size that must fail. truncate extends the file with
    // a hole, so the test needs no 128 MiB of disk.
    ASSERT_EQ(::truncate(snapshot.c_str(), static_cast<off_t>(services::kMaxTextFileBytes) + 1), 0); // sparse
    EXPECT_EQ(rig.json("plugin:fs|file_read_text", {{"path", snapshot}})->text,
              "cannot read " + snapshot + " as text: it is larger than 128 MiB");
    // Cutting back to 2 bytes leaves the original "{}", and the same path reads again: the refusal
    // was about size alone.
    ASSERT_EQ(::truncate(snapshot.c_str(), 2), 0);
    EXPECT_EQ(value_of(*rig.json("plugin:fs|file_read_text", {{"path", snapshot}})), "{}");
}

TEST_F(FileHardeningTest, WhatWasOpenedIsJudgedAgainByItsRealPath) {
    scratch.write("outside/secret.txt", "secret");
    scratch.write("home/Documents/show.tessary", "show");
    const std::string show = docs + "/show.tessary";
    // The check passed on the file; it is swapped for a link to outside before the open.
    const services::Admit read_admit = admit("file_read", show);
    fs::remove(show);
    fs::create_symlink(scratch.at("outside/secret.txt"), show);
    std::uint64_t size = 0;
    try {
        services::open_for_reading(show, size, read_admit);
        FAIL() << "the swapped link was read";
    } catch (const services::FileFailure& e) {
        EXPECT_EQ(std::string(e.what()), "forbidden path: " + show);
    }
    try {
        services::read_file_range(show, 0, 4, read_admit);
        FAIL() << "a stretch of the swapped link was read";
    } catch (const services::FileFailure& e) {
        EXPECT_EQ(std::string(e.what()), "forbidden path: " + show);
    }
    // A write through it neither writes the outside file nor replaces it.
    EXPECT_THROW(services::write_file(show, reinterpret_cast<const std::uint8_t*>("evil"), 4, admit("file_write", show)),
                 services::FileFailure);
    EXPECT_EQ(scratch.read("outside/secret.txt"), "secret");

    // A folder swapped for a link: a new file would land outside; nothing is created there.
    fs::create_directories(docs + "/sub");
    const std::string target = docs + "/sub/new.tessary";
    // Made while sub is still a real folder, as a check before the swap would be. The functions
    // below have to ask it again about the place they actually reach.
    const services::Admit write_admit = admit("file_write", target);
    fs::remove(docs + "/sub");
    fs::create_symlink(scratch.at("outside"), docs + "/sub");
    EXPECT_THROW(services::write_file(target, reinterpret_cast<const std::uint8_t*>("x"), 1, write_admit),
                 services::FileFailure);
    EXPECT_THROW((void)services::rename_file(show, target, admit("file_rename", show), write_admit), services::FileFailure);
    EXPECT_THROW(services::remove_file(docs + "/sub/secret.txt", admit("file_remove", docs + "/sub/secret.txt")),
                 services::FileFailure);
    EXPECT_FALSE(fs::exists(scratch.at("outside/new.tessary")));
    EXPECT_TRUE(fs::exists(scratch.at("outside/secret.txt")));
    // Looks at the whole folder and not just for new.tessary, since a temporary file left behind
    // would have another name.
    for (const auto& e : fs::directory_iterator(scratch.at("outside")))
        EXPECT_EQ(e.path().filename(), "secret.txt") << "a file was created outside";

    // Through the family, a link into the scopes is still followed, and a new name behind an outside link refused.
    scratch.write("home/Desktop/real.txt", "real");
    fs::create_symlink(scratch.at("home/Desktop/real.txt"), docs + "/in.lnk");
    EXPECT_EQ(rig.raw("plugin:fs|file_read", {{"path", docs + "/in.lnk"}})->text, "real");
    // Here the link is already in place when the command arrives, so the family's own path check
    // refuses it.
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", target}}, "x")->text, "forbidden path: " + target);
}

TEST_F(FileHardeningTest, AFailedHandOverLeavesTheFileAsItWas) {
    scratch.write("home/Documents/show.tessary", "the old show, whole");
    const std::string show = docs + "/show.tessary";
    // The hand-over fails once before a byte is written and once after three. The old file has to
    // survive both.
    for (bool writes_half : {false, true}) {
        auto [sk, a] = qvn::testing::sink();
        // The message is built by hand so that the test can supply the callback that fills the
        // descriptor. The callback closes fd and then reports through done; the text it passes
        // becomes the end of the error answer.
        rig.router().on_message(
            nlohmann::json{{"k", kRigKey}, {"c", "plugin:fs|file_write"}, {"a", {{"path", show}}}, {"t", "main:1"}, {"s", true}}
                .dump(),
            {"main", "main", "qvn://app/index.html"}, std::move(sk),
            [writes_half](int fd, std::function<void(std::optional<std::string>)> done) {
                if (writes_half) {
                    EXPECT_EQ(::write(fd, "cut", 3), 3);
                }
                ::close(fd);
                done(std::string("the web process is gone"));
            });
        rig.wait(a);
        EXPECT_EQ(a->text, "cannot write " + show + ": the web process is gone");
        EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "the old show, whole");
    }
    // Nothing is left beside it either.
    for (const auto& e : fs::directory_iterator(docs)) EXPECT_EQ(e.path().filename(), "show.tessary");
}

TEST_F(FileHardeningTest, AWriteKeepsTheModeAndAShorterWriteCutsTheRest) {
    scratch.write("home/Documents/show.tessary", std::string(1000, 'o'));
    const std::string show = docs + "/show.tessary";
    ::chmod(show.c_str(), 0640);
    // Three bytes replace a thousand: without a cut or a new file, 997 old ones would follow
    // "new".
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", show}}, "new")->kind, Answer::bytes);
    EXPECT_EQ(scratch.read("home/Documents/show.tessary"), "new");
    struct stat st{};
    ::stat(show.c_str(), &st);
    // The mask leaves the permission bits and drops the file type. A replacement file created with
    // default permissions would not carry 0640 over.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST_F(FileHardeningTest, AFolderThatTakesNoNewFileIsWrittenInPlaceAndCutOnlyAfterTheBytes) {
    // Root may write despite mode 0555, so the case this test is about would not arise.
    if (::geteuid() == 0) GTEST_SKIP() << "as root every folder takes new files";
    scratch.write("home/Documents/ro/show.tessary", std::string(100, 'o'));
    const std::string show = docs + "/ro/show.tessary";
    ::chmod((docs + "/ro").c_str(), 0555);
    // Mode 0555 forbids new names in the folder, so no temporary file can be made there, but the
    // document itself stays writable. It is overwritten where it is and goes from 100 bytes to 5.
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", show}}, "short")->kind, Answer::bytes);
    ::chmod((docs + "/ro").c_str(), 0755);
    EXPECT_EQ(scratch.read("home/Documents/ro/show.tessary"), "short");
}

TEST_F(FileHardeningTest, AnAdmittedFileBringsExactlyItsBackupAndTemporaryFiles) {
    scratch.write("usb/show.tessary", "usb");
    const std::string show = scratch.at("usb/show.tessary");
    // The usb folder is not one of the user folders, so this single allowance has to carry the
    // document, its .bak and its .tmp- file through the save below.
    rig.access->control().allow_file(show);
    const std::string tmp = show + ".tmp-1700000000000";
    EXPECT_EQ(rig.json("plugin:fs|file_copy", {{"from", show}, {"to", show + ".bak"}})->text, "null");
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", tmp}}, "saved")->kind, Answer::bytes);
    EXPECT_EQ(rig.json("plugin:fs|file_rename", {{"from", tmp}, {"to", show}})->text, "null");
    EXPECT_EQ(scratch.read("usb/show.tessary"), "saved");
    EXPECT_EQ(scratch.read("usb/show.tessary.bak"), "usb");
    EXPECT_EQ(rig.raw("plugin:fs|file_write", {{"path", scratch.at("usb/other.txt")}}, "x")->text,
              "forbidden path: " + scratch.at("usb/other.txt"));
}

TEST(TaskRunnerShutdown, AStuckTaskDoesNotHoldTheProgramBack) {
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> gate = release->get_future().share();
    const auto start = std::chrono::steady_clock::now();
    {
        TaskRunner runner(2);
        runner.set_grace(std::chrono::milliseconds(200));
        // The task holds its own copy of the shared future, so the thread can go on waiting after
        // the runner is gone.
        runner.post([gate] { gate.wait(); });
        // Gives a worker time to take the task, so that the runner is destroyed while it runs and
        // not while it is queued.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // The grace is 200 ms; the limit of 3 s leaves room for a slow machine and still catches a
    // destructor that waits for the task.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
    release->set_value(); // the thread left behind ends on its own
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}
