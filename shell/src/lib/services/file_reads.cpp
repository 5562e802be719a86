#include "services/file_reads.hpp"

#include "core/text.hpp"
#include "services/file_places.hpp"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace qvn::services {
namespace fs = std::filesystem;
using namespace detail;

namespace {

// The whole file, failing once it holds more than `max` bytes (`too_big` the text).
Bytes read_whole(const fs::path& p, const Admit& admit, std::uint64_t max, const std::string& too_big) {
    UniqueFd fd = open_regular_for_reading(p, "read", admit);
    const struct stat st = status_of(fd.get(), "read", p);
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

Bytes read_file(const fs::path& p, const Admit& admit) { return read_whole(p, admit, UINT64_MAX, {}); }

UniqueFd open_for_reading(const fs::path& p, std::uint64_t& size, const Admit& admit) {
    UniqueFd fd = open_regular_for_reading(p, "read", admit);
    const struct stat st = status_of(fd.get(), "read", p);
    size = st.st_size > 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
    return fd;
}

FileRange read_file_range(const fs::path& p, std::uint64_t offset, std::uint64_t length, const Admit& admit) {
    UniqueFd fd = open_regular_for_reading(p, "read", admit);
    const struct stat before = status_of(fd.get(), "read", p);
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
    const struct stat after = status_of(fd.get(), "read", p);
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

} // namespace qvn::services
