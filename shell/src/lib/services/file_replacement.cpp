#include "services/file_replacement.hpp"

#include "core/random.hpp"
#include "services/file_names.hpp"
#include "services/file_places.hpp"

#include <fcntl.h>
#include <unistd.h>

namespace qvn::services {
namespace fs = std::filesystem;
using namespace detail;

Replacement::Replacement(const fs::path& target, std::string_view what, const Admit& admit, ReplaceOptions options)
    : shown_(target), what_(what) {
    Place place = open_place(options.follow_link ? followed(target) : target, what, target, admit);
    name_ = place.name;
    dir_ = std::move(place.dir);
    try {
        struct stat old{};
        const bool exists = ::fstatat(dir_.get(), name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISDIR(old.st_mode)) fail(what_, shown_, EISDIR);
        if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
            throw FileFailure("cannot " + what_ + " " + shown_.string() + ": not a regular file");
        const auto& mode = options.mode;
        const mode_t m = mode ? static_cast<mode_t>(*mode) : (exists && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0666);
        if (!exists && options.new_directly) {
            file_.reset(::openat(dir_.get(), name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m));
            if (!file_) fail_for_name(what_, shown_, name_, dir_.get());
            tmp_ = name_; // removed again unless committed
            direct_ = true;
            return;
        }
        for (int attempt = 0;; ++attempt) {
            // A name of our own, never opened through a link or over a file already there.
            tmp_ = temporary_name(name_, now_ms(), random_u64());
            file_.reset(::openat(dir_.get(), tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m));
            if (file_) break;
            if (errno == EEXIST && attempt < 8) continue;
            const int err = errno;
            tmp_.clear();
            if ((err != EACCES && err != EPERM) || !exists || !S_ISREG(old.st_mode))
                fail_for_name(what_, shown_, name_, dir_.get(), err);
            // The folder takes no new file, the file itself may still be writable: never cut before the bytes are there.
            file_.reset(::openat(dir_.get(), name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
            if (!file_) fail(what_, shown_);
            struct stat now{};
            if (::fstat(file_.get(), &now) != 0) fail(what_, shown_);
            if (!S_ISREG(now.st_mode)) throw FileFailure("cannot " + what_ + " " + shown_.string() + ": not a regular file");
            in_place_ = true;
            break;
        }
        // The old file's mode, whatever the umask took off at the open; a disk without modes (exFAT) keeps its own.
        if (!in_place_ && exists && S_ISREG(old.st_mode) && !mode) (void)::fchmod(file_.get(), old.st_mode & 07777);
    } catch (...) {
        discard();
        throw;
    }
}

Replacement::~Replacement() {
    if (!done_) discard();
}

void Replacement::discard() noexcept {
    file_.reset();
    if (!tmp_.empty() && dir_) ::unlinkat(dir_.get(), tmp_.c_str(), 0);
    dir_.reset();
}

void Replacement::commit(bool flush) {
    try {
        if (in_place_) {
            const off_t written = ::lseek(file_.get(), 0, SEEK_CUR);
            if (written < 0 || ::ftruncate(file_.get(), written) != 0) fail(what_, shown_);
        }
        // Only a new file written under its own name may wait for the rest of its bytes before its flush.
        if ((flush || !direct_) && ::fsync(file_.get()) != 0) fail(what_, shown_);
        if (!file_.close_now()) fail(what_, shown_);
        if (!in_place_ && !direct_ && ::renameat(dir_.get(), tmp_.c_str(), dir_.get(), name_.c_str()) != 0)
            fail_for_name(what_, shown_, name_, dir_.get());
        tmp_.clear();
        if (!direct_) sync_folder_fd(dir_.get(), what_, shown_);
    } catch (...) {
        discard();
        done_ = true;
        throw;
    }
    dir_.reset();
    done_ = true;
}

void write_file(const fs::path& p, const std::uint8_t* data, std::size_t size, const Admit& admit, ReplaceOptions options) {
    // On disk before the page hears of it, and never the old file cut before the new bytes are there.
    Replacement r(p, "write", admit, options);
    write_all(r.fd(), data, size, "write", p);
    r.commit();
}

UniqueFd open_for_appending(const fs::path& p, std::uint64_t size, const Admit& admit) {
    // Without blocking and without following a link: only the regular file the scopes judged.
    UniqueFd fd(::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (!fd) fail("write", p);
    const struct stat st = status_of(fd.get(), "write", p);
    if (!S_ISREG(st.st_mode)) throw FileFailure("cannot write " + p.string() + ": not a regular file");
    admit_or_fail(admit, real_path_of(fd.get()));
    if (static_cast<std::uint64_t>(st.st_size) != size)
        throw FileFailure("cannot write " + p.string() + ": the file is not " + std::to_string(size) + " bytes long");
    if (::lseek(fd.get(), static_cast<off_t>(size), SEEK_SET) < 0) fail("write", p);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

void flush_to_disk(int fd, const fs::path& p) {
    if (::fsync(fd) != 0) fail("write", p);
}

} // namespace qvn::services

