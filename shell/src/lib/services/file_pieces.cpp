/*
 * Builds a file out of an ordered list of pieces, each taken either from the bytes the page sent
 * or from a range of another file. Both entry points wrap the body as memory or as a descriptor
 * and run the same routine. That routine walks the pieces once, writing body bytes as it meets
 * them and only noting the source ranges. The noted ranges are then copied and checked against
 * their checksums, on several threads when there is much to copy. Failures end as a FileFailure,
 * and by then part of the output may already be written.
 */
#include "services/file_pieces.hpp"

#include "services/file_places.hpp"

#include <sys/mman.h>
#include <sys/sendfile.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include <zlib.h>

namespace qvn::services {
namespace fs = std::filesystem;
using namespace detail;

std::string changed_source_text(const fs::path& target, const fs::path& source) {
    return "cannot write " + target.string() + ": the bytes of " + source.string() + " are not the ones expected";
}

std::string unreadable_source_text(const fs::path& target, const std::string& source, std::string_view cause) {
    return "cannot write " + target.string() + ": the bytes of " + source + " cannot be copied: " + std::string(cause);
}

namespace {

// One source range to copy: `from` is its offset in the source, `to_at` its absolute offset in the
// output. Since a job holds both, jobs can run in any order and on any thread.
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
        // A throw here means the destructor does not run, so munmap is never given MAP_FAILED.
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
    // Failures go back as text because an exception leaving a thread's function would end the
    // process.
    try {
        const CopyBuffer buf(kChunk);
        for (const SourceJob& j : jobs) {
            uLong crc = crc32_z(0L, Z_NULL, 0);
            for (std::uint64_t done = 0; done < j.length;) {
                const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(kChunk, j.length - done));
                // pread leaves the descriptor's offset alone, so threads can share `source`. A
                // short read is fine, as `done` moves on by what arrived: a job of 2.5 MiB takes
                // at least three rounds.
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
            // The checksum is known only once the whole range is read, so by now its bytes are
            // already in the output. A range of length zero passes only with a checksum of 0.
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
        // A negative `fd` is what selects the memory source; `data` is not looked at otherwise.
        if (fd < 0) {
            pwrite_all(out, data + from, static_cast<std::size_t>(length), at, target);
            return;
        }
        // sendfile writes at the output's own offset, so that must be set first. On the reading
        // side it uses and advances `in`, leaving the offset of `fd` as it was.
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
        // The plain copy goes on where sendfile stopped. With a length of 10 MiB and 6 left,
        // `done` is 4 MiB, and both offsets start that far in.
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
        // Device and inode together identify a file, whatever path led to it. Copying a file onto
        // itself could read ranges that were already overwritten.
        if (a.st_dev == b.st_dev && a.st_ino == b.st_ino) throw FileFailure(changed_source_text(target, source));
    }
    const off_t base = ::lseek(out, 0, SEEK_CUR);
    if (base < 0) fail("write", target);
    // `at` is tracked by hand from the starting offset, because the body writes may move the
    // descriptor's own offset.
    std::uint64_t at = static_cast<std::uint64_t>(base), used = 0, copied = 0;
    std::vector<SourceJob> jobs;
    for (const Piece& piece : pieces) {
        if (!piece.from_source) {
            // `used` never exceeds `body_size`, so the subtraction cannot wrap, whereas adding a
            // huge length to `used` could. With 10 bytes sent and 6 used, a piece of 5 is refused.
            if (piece.length > body_size - used) throw FileFailure("cannot write " + target.string() + ": the pieces ask for more bytes than were sent");
            body.put(out, used, piece.length, at, target);
            used += piece.length;
        } else {
            if (source_fd < 0) throw FileFailure("cannot write " + target.string() + ": no file to copy from");
            // With a base of 100, a body piece of 20 bytes and then 50 bytes from source offset
            // 500, the job reads at 500 and writes at 120, and `at` ends at 170.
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
        // Each job goes whole to the least loaded share, the first one on a tie. Jobs of 40, 30
        // and 20 MiB on two threads give 40 and 50.
        const auto least = static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        share[least].push_back(j);
        load[least] += j.length;
    }
    // Sized before any thread starts and never resized, so each thread can write its own element
    // without a lock.
    std::vector<std::string> errors(threads);
    {
        // Joined as the block ends, also when a thread cannot be started: none outlives what it copies.
        std::vector<std::jthread> running;
        for (unsigned i = 1; i < threads; ++i)
            running.emplace_back([&, i] { errors[i] = copy_ranges(out, target, source_fd, source, share[i]); });
        // The calling thread takes share 0, so a small copy starts no thread at all.
        errors[0] = copy_ranges(out, target, source_fd, source, share[0]);
    }
    // Read only after the block above has joined the threads. If several failed, the lowest
    // share's text is the one thrown.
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
    // `body_fd` must not be negative, or the null `data` would be taken as the body. Its bytes are
    // read from offset 0, wherever its own offset stands.
    write_body_and_ranges(out, target, BodyBytes{nullptr, body_fd}, body_size, source_fd, source, pieces);
}


} // namespace qvn::services
