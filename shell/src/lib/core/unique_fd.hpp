#pragma once
// The one owner of a file descriptor: closed when it goes, whatever path a
// function leaves by. Header only, so the page extension uses it too.

#include <unistd.h>

#include <cerrno>
#include <utility>

namespace qvn {

class UniqueFd {
public:
    UniqueFd() noexcept = default;
    explicit UniqueFd(int fd) noexcept : fd_(fd) {}
    ~UniqueFd() { reset(); }
    UniqueFd(UniqueFd&& o) noexcept : fd_(o.release()) {}
    UniqueFd& operator=(UniqueFd&& o) noexcept {
        if (this != &o) reset(o.release());
        return *this;
    }
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;

    int get() const noexcept { return fd_; }
    explicit operator bool() const noexcept { return fd_ >= 0; }
    /** Gives the descriptor up to the caller, who then owns it. */
    [[nodiscard]] int release() noexcept { return std::exchange(fd_, -1); }
    /** Closes what is held (its failure unseen) and holds `fd` instead. */
    void reset(int fd = -1) noexcept {
        const int old = std::exchange(fd_, fd);
        if (old >= 0) ::close(old);
    }
    /**
     * Closes now and says whether the system took it: where a write's last
     * bytes may fail only here (a network disk), the failure is the caller's
     * to report. errno tells why on false.
     */
    [[nodiscard]] bool close_now() noexcept {
        const int old = std::exchange(fd_, -1);
        return old < 0 || ::close(old) == 0;
    }

private:
    int fd_ = -1;
};

} // namespace qvn
