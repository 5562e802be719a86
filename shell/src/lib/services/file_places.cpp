/*
 * Opens files and folders for the other file operations and turns failed system calls into
 * FileFailure texts. The opening functions take a descriptor first and then ask the kernel for its
 * real path, so the Admit check judges what was really opened and not the path as it was spelled.
 * open_place hands back the folder's descriptor with the bare name, and Replacement does its later
 * steps relative to that pair. Errors are reported by throwing, and UniqueFd closes a descriptor
 * when a later check fails.
 */
#include "services/file_places.hpp"

#include "services/file_names.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>

namespace qvn::services {
namespace fs = std::filesystem;

const Admit& Admit::any() {
    static const Admit all{};
    return all;
}

std::string file_failure_text(std::string_view what, const fs::path& path, int error_number) {
    return "cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(error_number);
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

namespace detail {

// The default `err` is errno as it stands at the call, so no other system call may come between
// the failure and this one.
void fail(std::string_view what, const fs::path& p, int err) { throw FileFailure(file_failure_text(what, p, err)); }

void fail_for_name(std::string_view what, const fs::path& p, const std::string& name, int dir, int err) {
    if (auto refused = refused_name_failure(what, p.string(), name, dir, err)) throw FileFailure(*refused);
    fail(what, p, err);
}

struct stat status_of(int fd, std::string_view what, const fs::path& p) {
    struct stat st{};
    if (::fstat(fd, &st) != 0) fail(what, p);
    return st;
}

void write_all(int fd, const std::uint8_t* data, std::size_t size, std::string_view what, const fs::path& p) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail(what, p);
        }
        data += n;
        size -= static_cast<std::size_t>(n);
    }
}

// Each round moves `at` along with `data`, since pwrite neither uses nor moves the descriptor's
// own offset.
void pwrite_all(int fd, const std::uint8_t* data, std::size_t size, std::uint64_t at, const fs::path& p) {
    while (size > 0) {
        const ssize_t n = ::pwrite(fd, data, size, static_cast<off_t>(at));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("write", p);
        }
        data += n;
        at += static_cast<std::uint64_t>(n);
        size -= static_cast<std::size_t>(n);
    }
}

fs::path real_path_of(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buf(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
        if (n < 0) return {};
        // readlink cuts a long path silently, so a full buffer counts as cut: 4096 bytes returned
        // into 4096 means another try with 8192.
        if (static_cast<std::size_t>(n) < buf.size()) return fs::path(buf.substr(0, static_cast<std::size_t>(n)));
        buf.resize(buf.size() * 2);
    }
}

void admit_or_fail(const Admit& admit, const fs::path& real) {
    // A path that cannot be told is refused before `admit` is even asked.
    if (real.empty() || !admit(real)) throw FileFailure(admit.refusal);
}

UniqueFd open_regular_for_reading(const fs::path& p, std::string_view what, const Admit& admit) {
    UniqueFd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) fail(what, p);
    const struct stat st = status_of(fd.get(), what, p);
    if (S_ISDIR(st.st_mode)) fail(what, p, EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileFailure("cannot " + std::string(what) + " " + p.string() + ": not a regular file");
    admit_or_fail(admit, real_path_of(fd.get()));
    // O_NONBLOCK was only needed for the open; the caller gets a descriptor in the usual blocking
    // mode.
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

fs::path followed(const fs::path& p) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char* real = ::realpath(p.c_str(), nullptr);
    // A link that leads nowhere is returned as given.
    if (!real) return p;
    fs::path out(real);
    std::free(real);
    return out;
}

Place open_place(const fs::path& target, std::string_view what, const fs::path& shown, const Admit& admit) {
    const fs::path name = target.filename();
    // "photos/" has an empty filename, so it fails as a directory here.
    if (name.empty() || name == "." || name == "..") fail(what, shown, EISDIR);
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    UniqueFd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) fail(what, shown);
    const fs::path real = real_path_of(dir.get());
    // An empty `real` must stay empty: joined with "a.txt" it would become the non-empty path
    // "a.txt" and get past the refusal in admit_or_fail.
    admit_or_fail(admit, real.empty() ? real : real / name);
    return Place{std::move(dir), name.string()};
}

void sync_folder_fd(int dir, std::string_view what, const fs::path& shown) {
    if (::fsync(dir) != 0 && errno != EINVAL) fail(what, shown);
}

} // namespace detail
} // namespace qvn::services
