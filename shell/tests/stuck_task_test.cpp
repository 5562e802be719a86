// A file command stuck in the kernel when the program ends: the end does not
// wait for it, and when it returns after everything it was handed by is gone,
// it touches nothing freed (run under AddressSanitizer: a build with
// -DQVN_SANITIZE=address,undefined). The disk is an exFAT image mounted
// through FUSE whose driver is stopped, as a dead network disk or a hung USB
// stick leaves a call: waiting in the kernel until the driver goes on.

#include "core/unique_fd.hpp"
#include "host_fixture.hpp"
#include "services/file_family.hpp"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

using namespace qvn;
using namespace qvn::testing;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

bool run(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

/** A stick of its own: an exFAT image mounted through FUSE at `dir`, and its driver. */
class FuseStick {
public:
    explicit FuseStick(const fs::path& dir) : dir_(dir), image_(dir.string() + ".img") {
        fs::create_directories(dir_);
        if (::geteuid() != 0 || !run("which mkfs.exfat mount.exfat-fuse")) return;
        if (!run("truncate -s 16M '" + image_.string() + "' && mkfs.exfat '" + image_.string() + "'")) return;
        if (!run("mount -t exfat-fuse -o loop '" + image_.string() + "' '" + dir_.string() + "'")) return;
        mounted_ = true;
        driver_ = find_driver();
    }
    ~FuseStick() {
        go_on();
        if (mounted_ && ::umount(dir_.c_str()) != 0) ::umount2(dir_.c_str(), MNT_DETACH);
    }
    bool ready() const { return mounted_ && driver_ > 0; }
    void stop() { ::kill(driver_, SIGSTOP); }
    void go_on() {
        if (driver_ > 0) ::kill(driver_, SIGCONT);
    }

private:
    pid_t find_driver() const {
        for (const auto& e : fs::directory_iterator("/proc")) {
            const std::string pid = e.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
            std::ifstream in(e.path() / "cmdline", std::ios::binary);
            const std::string args((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            if (args.find("mount.exfat-fuse") != std::string::npos && args.find(dir_.string() + '\0') != std::string::npos)
                return static_cast<pid_t>(std::stol(pid));
        }
        return 0;
    }

    fs::path dir_, image_;
    bool mounted_ = false;
    pid_t driver_ = 0;
};

} // namespace

TEST(StuckFileCommand, TheEndDoesNotWaitForItAndItTouchesNothingFreedWhenItReturns) {
    ScratchFolder scratch;
    FuseStick stick(scratch.root() / "home/Documents/stick");
    if (!stick.ready()) GTEST_SKIP() << "needs root, mkfs.exfat and mount.exfat-fuse";
    const std::string target = scratch.at("home/Documents/stick/Show.tessary");
    auto rig = std::make_unique<HostRig>(user_folders(scratch));
    rig->services.tasks().set_grace(200ms);
    rig->add(std::make_unique<services::FileFamily>(rig->access));
    rig->router(); // the access layer started

    // A save's write whose bytes the page keeps until the file is open: its task then hands them over
    // and goes on to the flush, on the task runner.
    auto fetched = std::make_shared<std::atomic<bool>>(false);
    auto body_into = [fetched](int fd, std::function<void(std::optional<std::string>)> done) {
        const UniqueFd file(fd);
        (void)!::write(file.get(), "bytes", 5);
        fetched->store(true);
        done(std::nullopt);
    };
    stick.stop();
    auto [sink, answer] = qvn::testing::sink();
    rig->router().on_message(
        nlohmann::json{{"k", kRigKey}, {"c", "plugin:fs|file_write"}, {"a", {{"path", target}}}, {"t", "main:1"}, {"s", true}}
            .dump(),
        {"main", "main", "qvn://app/index.html"}, std::move(sink), body_into);

    // The program ends: the families, the runner, the services go; the stuck task is left behind.
    const auto start = std::chrono::steady_clock::now();
    rig.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    EXPECT_EQ(answer->calls, 0);

    // The disk answers again: the task opens the file, takes the page's bytes and would go on with the
    // runner and services it was handed by, which are gone.
    stick.go_on();
    for (int i = 0; i < 2500 && answer->calls == 0; ++i) std::this_thread::sleep_for(2ms);
    EXPECT_TRUE(fetched->load());
    ASSERT_EQ(answer->calls, 1);
    EXPECT_EQ(answer->text, "command plugin:fs|file_write ended without an answer");
    // Never committed, so nothing of it stays on the stick.
    EXPECT_FALSE(fs::exists(target));
}
