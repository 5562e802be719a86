#include "services/late_release.hpp"

#include <sys/stat.h>
#include <sys/statvfs.h>

namespace qvn::services {

LateRelease::LateRelease(std::chrono::milliseconds quiet) : state_(std::make_shared<State>()) {
    releaser_ = std::thread([s = state_, quiet] {
        std::unique_lock lock(s->mutex);
        while (!s->stopping) {
            if (s->held.empty() || s->writes > 0) {
                s->wake.wait(lock);
                continue;
            }
            const auto due = s->quiet_since + quiet;
            if (std::chrono::steady_clock::now() < due) {
                s->wake.wait_until(lock, due);
                continue;
            }
            std::vector<ReplacedFile> going = std::move(s->held);
            s->held.clear();
            lock.unlock();
            going.clear(); // the blocks are freed here, with nothing locked
            lock.lock();
        }
    });
}

LateRelease::~LateRelease() {
    std::vector<ReplacedFile> rest;
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        rest = std::move(state_->held);
        state_->held.clear();
    }
    state_->wake.notify_all();
    releaser_.join();
}

std::shared_ptr<void> LateRelease::writing() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->writes;
    }
    return std::shared_ptr<void>(nullptr, [s = state_](void*) {
        {
            std::lock_guard lock(s->mutex);
            if (--s->writes == 0) s->quiet_since = std::chrono::steady_clock::now();
        }
        s->wake.notify_all();
    });
}

void LateRelease::keep(ReplacedFile file) {
    const int fd = file.fd();
    if (fd < 0) return;
    struct stat st{};
    struct statvfs fs{};
    // A file with other names frees nothing; one the disk has no room beside goes at once.
    if (::fstat(fd, &st) != 0 || st.st_nlink > 0) return;
    const auto bytes = static_cast<unsigned long long>(st.st_blocks) * 512ull;
    if (::fstatvfs(fd, &fs) != 0) return;
    const auto room = static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize;
    if (room < 2 * bytes + (64ull << 20)) return;
    {
        std::lock_guard lock(state_->mutex);
        if (state_->stopping) return;
        state_->held.push_back(std::move(file));
        // A save makes its backup just before it writes: the quiet counts from here too.
        state_->quiet_since = std::chrono::steady_clock::now();
    }
    state_->wake.notify_all();
}

std::size_t LateRelease::held() const {
    std::lock_guard lock(state_->mutex);
    return state_->held.size();
}

} // namespace qvn::services
