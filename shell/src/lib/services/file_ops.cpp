#include "services/file_ops.hpp"

#include "services/file_names.hpp"

#include "core/random.hpp"
#include "core/text.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/sendfile.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <functional>
#include <thread>

#include <zlib.h>

namespace qvn::services {
namespace fs = std::filesystem;
namespace {

class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(Fd&& o) noexcept : fd_(o.release()) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    int release() {
        int f = fd_;
        fd_ = -1;
        return f;
    }

private:
    int fd_;
};

[[noreturn]] void fail(std::string_view what, const fs::path& p, int err = errno) {
    throw FileFailure(file_failure_text(what, p, err));
}

// A new name `name` that the opened folder `dir` did not take: said to be refused for its characters where
// that is why, else as any failure.
[[noreturn]] void fail_for_name(std::string_view what, const fs::path& p, const std::string& name, int dir,
                                int err = errno) {
    if (auto refused = refused_name_failure(what, p.string(), name, dir, err)) throw FileFailure(*refused);
    fail(what, p, err);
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

// The real path of what a descriptor is open on, as the kernel knows it.
fs::path real_path_of(int fd) {
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    std::string buf(4096, '\0');
    for (;;) {
        const ssize_t n = ::readlink(link.c_str(), buf.data(), buf.size());
        if (n < 0) return {};
        if (static_cast<std::size_t>(n) < buf.size()) return fs::path(buf.substr(0, static_cast<std::size_t>(n)));
        buf.resize(buf.size() * 2);
    }
}

void admit_or_fail(const Admit& admit, const fs::path& real) {
    if (real.empty() || !admit(real)) throw FileFailure(admit.refusal);
}

Fd open_regular_for_reading(const fs::path& p, std::string_view what, const Admit& admit) {
    // Without blocking: opening a FIFO for reading would wait for a writer forever.
    Fd fd(::open(p.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) fail(what, p);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) fail(what, p);
    if (S_ISDIR(st.st_mode)) fail(what, p, EISDIR);
    if (!S_ISREG(st.st_mode)) throw FileFailure("cannot " + std::string(what) + " " + p.string() + ": not a regular file");
    admit_or_fail(admit, real_path_of(fd.get()));
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Flushes the folder's entries (a rename or a new name in it) to disk. A file
// system that cannot flush folders answers EINVAL: there is nothing to do.
void sync_folder(const fs::path& folder) {
    const fs::path f = folder.empty() ? fs::path(".") : folder;
    Fd fd(::open(f.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.get() < 0) fail("flush the folder", f);
    if (::fsync(fd.get()) != 0 && errno != EINVAL) fail("flush the folder", f);
}

/**
 * The target's place is taken whole or not at all: `fill` writes the new
 * content into `fd` (the open temporary `tmp` beside the target), which is
 * then flushed to disk and renamed over the target, and the folder flushed.
 * Failures name `shown` with `what`; the temporary is removed on any of them.
 */
void replace_through(const fs::path& target, const fs::path& tmp, Fd fd, std::string_view what, const fs::path& shown,
                     const std::function<void(int)>& fill) {
    try {
        fill(fd.get());
        if (::fsync(fd.get()) != 0) fail(what, shown);
        if (::close(fd.release()) != 0) fail(what, shown);
        if (::rename(tmp.c_str(), target.c_str()) != 0) fail(what, shown);
    } catch (...) {
        ::unlink(tmp.c_str());
        throw;
    }
    sync_folder(target.parent_path());
}

// A symbolic link is replaced by the file it leads to, as the scopes tested it;
// anything else (a dangling link included) as given.
fs::path followed(const fs::path& p) {
    struct stat st{};
    if (::lstat(p.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return p;
    char* real = ::realpath(p.c_str(), nullptr);
    if (!real) return p;
    fs::path out(real);
    std::free(real);
    return out;
}

// The folder a name lies in, opened, and the name: operations then work
// relative to this descriptor, whose real path the scopes judged.
struct Place {
    Fd dir;
    std::string name;
};

Place open_place(const fs::path& target, std::string_view what, const fs::path& shown, const Admit& admit) {
    const fs::path name = target.filename();
    if (name.empty() || name == "." || name == "..") fail(what, shown, EISDIR);
    const fs::path parent = target.has_parent_path() ? target.parent_path() : fs::path(".");
    Fd dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() < 0) fail(what, shown);
    const fs::path real = real_path_of(dir.get());
    admit_or_fail(admit, real.empty() ? real : real / name);
    return Place{std::move(dir), name.string()};
}

void sync_folder_fd(int dir, std::string_view what, const fs::path& shown) {
    if (::fsync(dir) != 0 && errno != EINVAL) fail(what, shown);
}

} // namespace

const Admit& Admit::any() {
    static const Admit all{};
    return all;
}

Replacement::Replacement(const fs::path& target, std::string_view what, const Admit& admit, std::optional<unsigned> mode,
                         bool new_directly)
    : shown_(target), what_(what) {
    Place place = open_place(followed(target), what, target, admit);
    name_ = place.name;
    dir_ = place.dir.release();
    try {
        struct stat old{};
        const bool exists = ::fstatat(dir_, name_.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0;
        if (exists && S_ISDIR(old.st_mode)) fail(what_, shown_, EISDIR);
        if (exists && !S_ISREG(old.st_mode) && !S_ISLNK(old.st_mode))
            throw FileFailure("cannot " + what_ + " " + shown_.string() + ": not a regular file");
        const mode_t m = mode ? static_cast<mode_t>(*mode) : (exists && S_ISREG(old.st_mode) ? old.st_mode & 07777 : 0666);
        if (!exists && new_directly) {
            file_ = ::openat(dir_, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m);
            if (file_ < 0) fail_for_name(what_, shown_, name_, dir_);
            tmp_ = name_; // removed again unless committed
            direct_ = true;
            return;
        }
        for (int attempt = 0;; ++attempt) {
            tmp_ = temporary_name(name_, now_ms(), random_u64());
            file_ = ::openat(dir_, tmp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, m);
            if (file_ >= 0) break;
            if (errno == EEXIST && attempt < 8) continue;
            const int err = errno;
            tmp_.clear();
            if ((err != EACCES && err != EPERM) || !exists || !S_ISREG(old.st_mode)) fail_for_name(what_, shown_, name_, dir_, err);
            // The folder takes no new file, the file itself may still be writable: never cut before the bytes are there.
            file_ = ::openat(dir_, name_.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
            if (file_ < 0) fail(what_, shown_);
            struct stat now{};
            if (::fstat(file_, &now) != 0 || !S_ISREG(now.st_mode))
                throw FileFailure("cannot " + what_ + " " + shown_.string() + ": not a regular file");
            in_place_ = true;
            break;
        }
        if (!in_place_ && exists && S_ISREG(old.st_mode) && !mode) ::fchmod(file_, old.st_mode & 07777);
    } catch (...) {
        discard();
        throw;
    }
}

Replacement::~Replacement() {
    if (!done_) discard();
}

void Replacement::discard() noexcept {
    if (file_ >= 0) ::close(file_);
    file_ = -1;
    if (!tmp_.empty() && dir_ >= 0) ::unlinkat(dir_, tmp_.c_str(), 0);
    if (dir_ >= 0) ::close(dir_);
    dir_ = -1;
}

void Replacement::commit(bool flush) {
    try {
        if (in_place_) {
            const off_t written = ::lseek(file_, 0, SEEK_CUR);
            if (written < 0 || ::ftruncate(file_, written) != 0) fail(what_, shown_);
        }
        // Only a new file written under its own name may wait for the rest of its bytes before its flush.
        if ((flush || !direct_) && ::fsync(file_) != 0) fail(what_, shown_);
        const int f = file_;
        file_ = -1;
        if (::close(f) != 0) fail(what_, shown_);
        if (!in_place_ && !direct_ && ::renameat(dir_, tmp_.c_str(), dir_, name_.c_str()) != 0)
            fail_for_name(what_, shown_, name_, dir_);
        tmp_.clear();
        if (!direct_) sync_folder_fd(dir_, what_, shown_);
    } catch (...) {
        discard();
        done_ = true;
        throw;
    }
    ::close(dir_);
    dir_ = -1;
    done_ = true;
}

std::string file_failure_text(std::string_view what, const fs::path& path, int error_number) {
    return "cannot " + std::string(what) + " " + path.string() + ": " + std::strerror(error_number);
}

namespace {

// The whole file, failing once it holds more than `max` bytes (`too_big` the text).
Bytes read_whole(const fs::path& p, const Admit& admit, std::uint64_t max, const std::string& too_big) {
    Fd fd = open_regular_for_reading(p, "read", admit);
    struct stat st{};
    ::fstat(fd.get(), &st);
    if (st.st_size > 0 && static_cast<std::uint64_t>(st.st_size) > max) throw FileFailure(too_big);
    Bytes out;
    // Sized from the file, then grown if it grows while it is read.
    out.resize(st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0);
    std::size_t have = 0;
    for (;;) {
        if (have == out.size()) out.resize(out.size() < 65536 ? 65536 : out.size() + out.size() / 2);
        const ssize_t n = ::read(fd.get(), out.data() + have, out.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("read", p);
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
        if (have > max) throw FileFailure(too_big);
    }
    out.resize(have);
    return out;
}

} // namespace

Bytes read_file(const fs::path& p, const Admit& admit) { return read_whole(p, admit, UINT64_MAX, {}); }

int open_for_reading(const fs::path& p, std::uint64_t& size, const Admit& admit) {
    Fd fd = open_regular_for_reading(p, "read", admit);
    struct stat st{};
    ::fstat(fd.get(), &st);
    size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return fd.release();
}

namespace {

std::uint64_t mixed(std::uint64_t h, std::uint64_t v) {
    // splitmix64 over the running value: a changed field changes the whole stamp
    std::uint64_t z = h ^ (v + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2));
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}

// What only a change of the content can change: the file's identity, size and modification time.
std::uint64_t content_stamp_of(const struct stat& st) {
    std::uint64_t h = 0;
    for (const std::uint64_t v : {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                  static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                  static_cast<std::uint64_t>(st.st_mtim.tv_nsec)})
        h = mixed(h, v);
    return h;
}

// The same and the status change time, which a chmod or an extended attribute moves too: the one stamp
// of earlier builds, which snapshots they wrote still carry.
std::uint64_t change_stamp_of(const struct stat& st) {
    std::uint64_t h = 0;
    for (const std::uint64_t v : {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                                  static_cast<std::uint64_t>(st.st_size), static_cast<std::uint64_t>(st.st_mtim.tv_sec),
                                  static_cast<std::uint64_t>(st.st_mtim.tv_nsec), static_cast<std::uint64_t>(st.st_ctim.tv_sec),
                                  static_cast<std::uint64_t>(st.st_ctim.tv_nsec)})
        h = mixed(h, v);
    return h;
}

} // namespace

FileRange read_file_range(const fs::path& p, std::uint64_t offset, std::uint64_t length, const Admit& admit) {
    Fd fd = open_regular_for_reading(p, "read", admit);
    struct stat before{};
    if (::fstat(fd.get(), &before) != 0) fail("read", p);
    FileRange out;
    out.size = before.st_size > 0 ? static_cast<std::uint64_t>(before.st_size) : 0;
    out.stamp = content_stamp_of(before);
    out.change_stamp = change_stamp_of(before);
    const std::uint64_t want = offset >= out.size ? 0 : std::min(length, out.size - offset);
    out.bytes.resize(static_cast<std::size_t>(want));
    std::size_t have = 0;
    while (have < want) {
        const ssize_t n = ::pread(fd.get(), out.bytes.data() + have, want - have, static_cast<off_t>(offset + have));
        if (n < 0) {
            if (errno == EINTR) continue;
            fail("read", p);
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    struct stat after{};
    if (::fstat(fd.get(), &after) != 0) fail("read", p);
    // Bytes of two versions of the file would be neither.
    if (have < want || change_stamp_of(after) != out.change_stamp)
        throw FileFailure("cannot read " + p.string() + ": the file changed while it was read");
    return out;
}

Bytes ranged_answer(const FileRange& range) {
    Bytes out(kRangedHeadBytes + range.bytes.size());
    for (int i = 0; i < 8; ++i) {
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(range.size >> (8 * i));
        out[static_cast<std::size_t>(8 + i)] = static_cast<std::uint8_t>(range.stamp >> (8 * i));
        out[static_cast<std::size_t>(16 + i)] = static_cast<std::uint8_t>(range.change_stamp >> (8 * i));
    }
    if (!range.bytes.empty()) std::memcpy(out.data() + kRangedHeadBytes, range.bytes.data(), range.bytes.size());
    return out;
}

std::string read_text_file(const fs::path& p, const Admit& admit) {
    // The text travels to the page whole, as one string: a planted giant would take the memory of both.
    Bytes b = read_whole(p, admit, kMaxTextFileBytes,
                         "cannot read " + p.string() + " as text: it is larger than " +
                             std::to_string(kMaxTextFileBytes >> 20) + " MiB");
    std::string s(b.begin(), b.end());
    if (!is_valid_utf8(s)) throw FileFailure("cannot read " + p.string() + " as text: it is not valid UTF-8");
    return s;
}

void write_file(const fs::path& p, const std::uint8_t* data, std::size_t size, const Admit& admit) {
    // On disk before the page hears of it, and never the old file cut before the new bytes are there.
    Replacement r(p, "write", admit);
    write_all(r.fd(), data, size, "write", p);
    r.commit();
}

std::string changed_source_text(const fs::path& target, const fs::path& source) {
    return "cannot write " + target.string() + ": the bytes of " + source.string() + " are not the ones expected";
}

std::string unreadable_source_text(const fs::path& target, const std::string& source, std::string_view cause) {
    return "cannot write " + target.string() + ": the bytes of " + source + " cannot be copied: " + std::string(cause);
}

namespace {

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

struct SourceJob {
    std::uint64_t from, to_at, length;
    std::uint32_t crc;
};

// A copy buffer in a mapping of its own, given back whole at its end. From
// malloc, each thread's arena kept the last one it held: about 1 MiB for every
// thread that ever copied, and the copies run on whichever threads are free.
class CopyBuffer {
public:
    explicit CopyBuffer(std::size_t size)
        : size_(size), data_(::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0)) {
        if (data_ == MAP_FAILED) throw FileFailure("cannot copy the photos: out of memory");
    }
    ~CopyBuffer() { ::munmap(data_, size_); }
    CopyBuffer(const CopyBuffer&) = delete;
    CopyBuffer& operator=(const CopyBuffer&) = delete;
    std::uint8_t* data() const { return static_cast<std::uint8_t*>(data_); }

private:
    std::size_t size_;
    void* data_;
};

// Copies the jobs' ranges, each checked against its checksum; the failure text, or empty.
std::string copy_ranges(int out, const fs::path& target, int source, const fs::path& source_path,
                        const std::vector<SourceJob>& jobs) {
    constexpr std::size_t kChunk = 1u << 20;
    try {
        const CopyBuffer buf(kChunk);
        for (const SourceJob& j : jobs) {
            uLong crc = crc32_z(0L, Z_NULL, 0);
            for (std::uint64_t done = 0; done < j.length;) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, j.length - done));
                const ssize_t n = ::pread(source, buf.data(), want, static_cast<off_t>(j.from + done));
                if (n < 0) {
                    if (errno == EINTR) continue;
                    return unreadable_source_text(target, source_path.string(), std::strerror(errno));
                }
                if (n == 0) return changed_source_text(target, source_path); // shorter than it was
                crc = crc32_z(crc, buf.data(), static_cast<std::size_t>(n));
                pwrite_all(out, buf.data(), static_cast<std::size_t>(n), j.to_at + done, target);
                done += static_cast<std::uint64_t>(n);
            }
            if (static_cast<std::uint32_t>(crc) != j.crc) return changed_source_text(target, source_path);
        }
    } catch (const FileFailure& e) {
        return e.what();
    }
    return {};
}

// `length` bytes of the body from `from` into `out` at `at`: from memory, or from the body's descriptor.
struct BodyBytes {
    const std::uint8_t* data = nullptr;
    int fd = -1;

    void put(int out, std::uint64_t from, std::uint64_t length, std::uint64_t at, const fs::path& target) const {
        if (fd < 0) {
            pwrite_all(out, data + from, static_cast<std::size_t>(length), at, target);
            return;
        }
        if (::lseek(out, static_cast<off_t>(at), SEEK_SET) < 0) fail("write", target);
        off_t in = static_cast<off_t>(from);
        std::uint64_t left = length;
        while (left > 0) {
            const ssize_t n = ::sendfile(out, fd, &in, static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 30)));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EINVAL || errno == ENOSYS)) break; // a target the kernel cannot copy into
            if (n < 0) fail("write", target);
            if (n == 0) throw FileFailure("cannot write " + target.string() + ": the bytes sent are shorter than said");
            left -= static_cast<std::uint64_t>(n);
        }
        if (left == 0) return;
        std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min<std::uint64_t>(left, 1u << 20)));
        const std::uint64_t done = length - left;
        for (std::uint64_t d = 0; d < left;) {
            const ssize_t n = ::pread(fd, buf.data(), static_cast<std::size_t>(std::min<std::uint64_t>(buf.size(), left - d)),
                                      static_cast<off_t>(from + done + d));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) fail("write", target);
            if (n == 0) throw FileFailure("cannot write " + target.string() + ": the bytes sent are shorter than said");
            pwrite_all(out, buf.data(), static_cast<std::size_t>(n), at + done + d, target);
            d += static_cast<std::uint64_t>(n);
        }
    }
};

void write_body_and_ranges(int out, const fs::path& target, const BodyBytes& body, std::size_t body_size, int source_fd,
                           const fs::path& source, const std::vector<Piece>& pieces) {
    struct stat a{}, b{};
    if (source_fd >= 0) {
        if (::fstat(out, &a) != 0 || ::fstat(source_fd, &b) != 0) fail("write", target);
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) throw FileFailure(changed_source_text(target, source));
    }
    const off_t base = ::lseek(out, 0, SEEK_CUR);
    if (base < 0) fail("write", target);
    std::uint64_t at = static_cast<std::uint64_t>(base), used = 0, copied = 0;
    std::vector<SourceJob> jobs;
    for (const Piece& piece : pieces) {
        if (!piece.from_source) {
            if (piece.length > body_size - used) throw FileFailure("cannot write " + target.string() + ": the pieces ask for more bytes than were sent");
            body.put(out, used, piece.length, at, target);
            used += piece.length;
        } else {
            if (source_fd < 0) throw FileFailure("cannot write " + target.string() + ": no file to copy from");
            jobs.push_back({piece.at, at, piece.length, piece.crc});
            copied += piece.length;
        }
        at += piece.length;
    }
    if (used != body_size) throw FileFailure("cannot write " + target.string() + ": the pieces leave bytes that were sent unused");
    // Big copies run on a few threads: checksumming and copying are bound by memory, not by the disk.
    const unsigned threads =
        copied >= (64u << 20) ? std::clamp(std::thread::hardware_concurrency(), 1u, 4u) : 1u;
    std::vector<std::vector<SourceJob>> share(threads);
    std::vector<std::uint64_t> load(threads, 0);
    for (const SourceJob& j : jobs) {
        const auto least = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        share[least].push_back(j);
        load[least] += j.length;
    }
    std::vector<std::string> errors(threads);
    std::vector<std::thread> running;
    for (unsigned i = 1; i < threads; ++i)
        running.emplace_back([&, i] { errors[i] = copy_ranges(out, target, source_fd, source, share[i]); });
    errors[0] = copy_ranges(out, target, source_fd, source, share[0]);
    for (auto& t : running) t.join();
    for (const std::string& e : errors)
        if (!e.empty()) throw FileFailure(e);
    // Where a plain write would have left the offset: an in-place write is cut to it.
    if (::lseek(out, static_cast<off_t>(at), SEEK_SET) < 0) fail("write", target);
}

} // namespace

void write_pieces(int out, const fs::path& target, const std::uint8_t* body, std::size_t body_size, int source_fd,
                  const fs::path& source, const std::vector<Piece>& pieces) {
    write_body_and_ranges(out, target, BodyBytes{body, -1}, body_size, source_fd, source, pieces);
}

void write_pieces_from_fd(int out, const fs::path& target, int body_fd, std::size_t body_size, int source_fd,
                          const fs::path& source, const std::vector<Piece>& pieces) {
    write_body_and_ranges(out, target, BodyBytes{nullptr, body_fd}, body_size, source_fd, source, pieces);
}

int open_for_appending(const fs::path& p, std::uint64_t size, const Admit& admit) {
    // Without blocking and without following a link: only the regular file the scopes judged.
    Fd fd(::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC));
    if (fd.get() < 0) fail("write", p);
    struct stat st{};
    if (::fstat(fd.get(), &st) != 0) fail("write", p);
    if (!S_ISREG(st.st_mode)) throw FileFailure("cannot write " + p.string() + ": not a regular file");
    admit_or_fail(admit, real_path_of(fd.get()));
    if (static_cast<std::uint64_t>(st.st_size) != size)
        throw FileFailure("cannot write " + p.string() + ": the file is not " + std::to_string(size) + " bytes long");
    if (::lseek(fd.get(), static_cast<off_t>(size), SEEK_SET) < 0) fail("write", p);
    const int flags = ::fcntl(fd.get(), F_GETFL);
    if (flags >= 0) ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK);
    return fd.release();
}

void flush_to_disk(int fd, const fs::path& p) {
    if (::fsync(fd) != 0) fail("write", p);
}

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
    Fd in = open_regular_for_reading(from, "copy", admit_from);
    struct stat st{};
    ::fstat(in.get(), &st);
    // Never truncated in place: a copy that stops half way leaves the old target whole.
    Replacement out(to, "copy to", admit_to, static_cast<unsigned>(st.st_mode & 0777));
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

ReplacedFile::~ReplacedFile() {
    if (fd_ >= 0) ::close(fd_);
}

ReplacedFile& ReplacedFile::operator=(ReplacedFile&& o) noexcept {
    if (this != &o) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = o.fd_;
        o.fd_ = -1;
    }
    return *this;
}

namespace {

// A path-only descriptor: it keeps the file's blocks without opening the file
// itself, so a device or a pipe swapped in under the name is never opened.
ReplacedFile hold_name(int dir, const std::string& name) {
    return ReplacedFile(::openat(dir, name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
}

} // namespace

bool link_file_over(const fs::path& from, const fs::path& to, const Admit& admit_from, const Admit& admit_to,
                    ReplacedFile* replaced) {
    Fd in = open_regular_for_reading(from, "copy", admit_from);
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

fs::path temporary_beside(const fs::path& target, std::int64_t ms) {
    fs::path t = target;
    t += ".tmp-" + std::to_string(ms);
    return t;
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

void write_file_atomically(const fs::path& target, std::string_view data, std::int64_t ms) {
    const fs::path tmp = temporary_beside(target, ms);
    Fd fd(::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (fd.get() < 0) fail("write", tmp);
    replace_through(target, tmp, std::move(fd), "replace", target, [&](int f) {
        write_all(f, reinterpret_cast<const std::uint8_t*>(data.data()), data.size(), "write", tmp);
    });
}

std::int64_t now_ms() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

} // namespace qvn::services
