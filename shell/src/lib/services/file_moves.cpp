#include "services/file_moves.hpp"

#include "core/random.hpp"
#include "services/file_names.hpp"
#include "services/file_places.hpp"
#include "services/file_replacement.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

namespace qvn::services {
namespace fs = std::filesystem;
using namespace detail;

bool path_exists(const fs::path& p) {
    struct stat st{};
    return ::stat(p.c_str(), &st) == 0;
}

void create_folder(const fs::path& p, bool recursive) {
    if (!recursive) {
        if (::mkdir(p.c_str(), 0777) != 0) fail("create the folder", p);
        return;
    }
    std::error_code ec;
    fs::create_directories(p, ec);
    if (ec) fail("create the folder", p, ec.value());
    if (!fs::is_directory(p, ec)) fail("create the folder", p, EEXIST);
}

void copy_file_over(const fs::path& from, const fs::path& to, const Admit& admit_from, const Admit& admit_to) {
    UniqueFd in = open_regular_for_reading(from, "copy", admit_from);
    // The copy takes the source's mode: a status that cannot be read fails the copy rather than make it 0000.
    const struct stat st = status_of(in.get(), "copy", from);
    // Never truncated in place: a copy that stops half way leaves the old target whole.
    Replacement out(to, "copy to", admit_to, ReplaceOptions::with_mode(st.st_mode & 0777));
    std::uint8_t buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(in.get(), buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("copy", from);
        }
        if (n == 0) break;
        write_all(out.fd(), buf, static_cast<std::size_t>(n), "copy to", to);
    }
    out.commit();
}

namespace {

// A path-only descriptor: it keeps the file's blocks without opening the file
// itself, so a device or a pipe swapped in under the name is never opened.
ReplacedFile hold_name(int dir, const std::string& name) {
    return ReplacedFile(UniqueFd(::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC)));
}

} // namespace

bool link_file_over(const fs::path& from, const fs::path& to, const Admit& admit_from, const Admit& admit_to,
                    ReplacedFile* replaced) {
    UniqueFd in = open_regular_for_reading(from, "copy", admit_from);
    Place place = open_place(followed(to), "copy to", to, admit_to);
    struct stat old{};
    if (::fstatat(place.dir.get(), place.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(old.st_mode)) fail("copy to", to, EISDIR);
        if (!S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
            throw FileFailure("cannot copy to " + to.string() + ": not a regular file");
    }
    // On disk as a copy would be; a file written durably before costs nothing here.
    if (::fsync(in.get()) != 0) fail("copy", from);
    const std::string tmp = temporary_name(place.name, now_ms(), random_u64());
    // The very file opened and judged, by its descriptor: never a name swapped in meanwhile.
    const std::string opened = "/proc/self/fd/" + std::to_string(in.get());
    if (::linkat(AT_FDCWD, opened.c_str(), place.dir.get(), tmp.c_str(), AT_SYMLINK_FOLLOW) != 0) return false;
    ReplacedFile old_target = hold_name(place.dir.get(), place.name);
    if (::renameat(place.dir.get(), tmp.c_str(), place.dir.get(), place.name.c_str()) != 0) {
        const int err = errno;
        ::unlinkat(place.dir.get(), tmp.c_str(), 0);
        fail("copy to", to, err);
    }
    // A target that already was a name of this file is left as it was, and so is the new name: it goes.
    ::unlinkat(place.dir.get(), tmp.c_str(), 0);
    sync_folder_fd(place.dir.get(), "copy to", to);
    if (replaced) *replaced = std::move(old_target);
    return true;
}

ReplacedFile rename_file(const fs::path& from, const fs::path& to, const Admit& admit_from, const Admit& admit_to) {
    // Both names in folders opened and judged first: the move happens between those very folders.
    Place a = open_place(from, "rename", from, admit_from);
    Place b = open_place(to, "rename", from, admit_to);
    ReplacedFile replaced = hold_name(b.dir.get(), b.name);
    if (::renameat(a.dir.get(), a.name.c_str(), b.dir.get(), b.name.c_str()) != 0) {
        const int err = errno;
        struct stat st{};
        // A source that is there, and a new name the disk will not take.
        if (::fstatat(a.dir.get(), a.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0)
            if (auto refused = refused_name_failure("rename to", to.string(), b.name, b.dir.get(), err))
                throw FileFailure(*refused);
        fail("rename", from, err);
    }
    // The new name on disk, and the old one gone from its own folder.
    sync_folder_fd(b.dir.get(), "flush the folder", to.parent_path());
    if (from.parent_path() != to.parent_path()) sync_folder_fd(a.dir.get(), "flush the folder", from.parent_path());
    return replaced;
}

void remove_file(const fs::path& p, const Admit& admit) {
    Place place = open_place(p, "remove", p, admit);
    struct stat st{};
    if (::fstatat(place.dir.get(), place.name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
        fail("remove", p, EISDIR);
    if (::unlinkat(place.dir.get(), place.name.c_str(), 0) != 0) fail("remove", p);
}

fs::path set_aside_name(const fs::path& file, std::int64_t ms, int attempt) {
    fs::path to = file;
    to += ".damaged-" + std::to_string(ms) + (attempt > 0 ? "-" + std::to_string(attempt) : "");
    return to;
}

fs::path set_aside_file(const fs::path& file, std::string_view what, const Admit& admit) {
    // The new name lies in the very folder that was opened and judged, beside the file.
    Place place = open_place(file, what, file, admit);
    const std::int64_t ms = now_ms();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const fs::path to = set_aside_name(file, ms, attempt);
        const std::string name = to.filename().string();
        if (::renameat2(place.dir.get(), place.name.c_str(), place.dir.get(), name.c_str(), RENAME_NOREPLACE) == 0) {
            sync_folder_fd(place.dir.get(), "flush the folder", file.parent_path());
            return to;
        }
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) { // a file system without the flag
            struct stat st{};
            if (::fstatat(place.dir.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) continue;
            if (::renameat(place.dir.get(), place.name.c_str(), place.dir.get(), name.c_str()) == 0) return to;
        }
        fail(what, file);
    }
    fail(what, file, EEXIST);
}

} // namespace qvn::services
