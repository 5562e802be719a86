#include "pdf/photo_pack.hpp"

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include <jpeglib.h>
#include <zlib.h>

namespace qvn::pdf {
namespace {

std::uint64_t le64(const std::uint8_t* p) {
    std::uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
    return v;
}

std::uint32_t le32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

std::uint32_t marker_crc(const PrintNonce& nonce, std::uint32_t index) {
    std::uint8_t twelve[12];
    std::memcpy(twelve, nonce.data(), 8);
    for (int i = 0; i < 4; ++i) twelve[8 + i] = std::uint8_t(index >> (24 - 8 * i));
    return static_cast<std::uint32_t>(crc32(0, twelve, 12));
}

std::string errno_text() { return std::strerror(errno); }

} // namespace

std::optional<std::pair<std::uint64_t, std::size_t>> pack_table_place(std::uint64_t size, const std::uint8_t* trailer) {
    if (size < kPackTrailerBytes || std::memcmp(trailer, kPackMagic.data(), kPackMagic.size()) != 0) return std::nullopt;
    const std::uint32_t count = le32(trailer + 16);
    const std::uint64_t table = le64(trailer + 24);
    const std::uint64_t table_bytes = std::uint64_t(count) * 16;
    if (count > (1u << 24) || table > size - kPackTrailerBytes || size - kPackTrailerBytes - table != table_bytes)
        return std::nullopt;
    return std::make_pair(table, static_cast<std::size_t>(table_bytes));
}

std::optional<PackIndex> parse_pack(std::uint64_t size, const std::uint8_t* trailer, const std::uint8_t* table,
                                    std::size_t table_bytes) {
    const auto place = pack_table_place(size, trailer);
    if (!place || place->second != table_bytes) return std::nullopt;
    PackIndex index;
    std::memcpy(index.nonce.data(), trailer + 8, 8);
    index.entries.reserve(table_bytes / 16);
    for (std::size_t i = 0; i < table_bytes; i += 16) {
        PackEntry e{le64(table + i), le64(table + i + 8)};
        if (e.length == 0 || e.length > kMaxPackedPhotoBytes || e.offset > place->first || e.length > place->first - e.offset)
            return std::nullopt;
        index.entries.push_back(e);
    }
    return index;
}

bool pack_path_admitted(const std::filesystem::path& path, const std::filesystem::path& temporary_folder) {
    if (!path.is_absolute() || temporary_folder.empty()) return false;
    const std::string name = path.filename().string();
    if (name.size() <= kPackExtension.size() || name.compare(name.size() - kPackExtension.size(), kPackExtension.size(), kPackExtension) != 0)
        return false;
    std::error_code a, b;
    const auto folder = std::filesystem::canonical(path.parent_path(), a);
    const auto temporary = std::filesystem::canonical(temporary_folder, b);
    return !a && !b && folder == temporary;
}

std::optional<Marker> read_marker(const std::uint8_t* pixels, std::size_t size, int components) {
    if (components < 1 || size != std::size_t(kMarkerWidth) * kMarkerHeight * std::size_t(components)) return std::nullopt;
    std::array<std::uint8_t, 16> bytes{};
    for (int bit = 0; bit < kMarkerWidth * kMarkerHeight; ++bit)
        if (pixels[std::size_t(bit) * std::size_t(components)] > 127) bytes[std::size_t(bit / 8)] |= std::uint8_t(0x80 >> (bit % 8));
    Marker m;
    std::memcpy(m.nonce.data(), bytes.data(), 8);
    m.index = std::uint32_t(bytes[8]) << 24 | std::uint32_t(bytes[9]) << 16 | std::uint32_t(bytes[10]) << 8 | bytes[11];
    const std::uint32_t crc = std::uint32_t(bytes[12]) << 24 | std::uint32_t(bytes[13]) << 16 | std::uint32_t(bytes[14]) << 8 | bytes[15];
    if (crc != marker_crc(m.nonce, m.index)) return std::nullopt;
    return m;
}

std::array<std::uint8_t, 16> marker_bytes(const Marker& m) {
    std::array<std::uint8_t, 16> out{};
    std::memcpy(out.data(), m.nonce.data(), 8);
    const std::uint32_t crc = marker_crc(m.nonce, m.index);
    for (int i = 0; i < 4; ++i) {
        out[std::size_t(8 + i)] = std::uint8_t(m.index >> (24 - 8 * i));
        out[std::size_t(12 + i)] = std::uint8_t(crc >> (24 - 8 * i));
    }
    return out;
}

PhotoPack::PhotoPack(UniqueFd fd, std::string shown, PackIndex index) : fd_(std::move(fd)), shown_(std::move(shown)), index_(std::move(index)) {}

PhotoPack PhotoPack::open(const std::filesystem::path& path, const std::filesystem::path& temporary_folder) {
    const std::string shown = path.string();
    if (!pack_path_admitted(path, temporary_folder)) throw std::runtime_error("not a photo pack of a print sheet: " + shown);
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd) throw std::runtime_error("cannot open the sheet's photos " + shown + ": " + errno_text());
    struct stat st {};
    if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        throw std::runtime_error("the sheet's photos " + shown + " are not a file of this user");
    PhotoPack pack(std::move(fd), shown, {});
    const auto size = static_cast<std::uint64_t>(st.st_size);
    std::uint8_t trailer[kPackTrailerBytes];
    if (size < kPackTrailerBytes) throw std::runtime_error("the sheet's photos " + shown + " are cut short");
    pack.read_at(size - kPackTrailerBytes, reinterpret_cast<char*>(trailer), kPackTrailerBytes);
    const auto place = pack_table_place(size, trailer);
    if (!place) throw std::runtime_error("the sheet's photos " + shown + " are no photo pack");
    std::string table(place->second, '\0');
    pack.read_at(place->first, table.data(), table.size());
    auto index = parse_pack(size, trailer, reinterpret_cast<const std::uint8_t*>(table.data()), table.size());
    if (!index) throw std::runtime_error("the sheet's photos " + shown + " are no photo pack");
    pack.index_ = std::move(*index);
    return pack;
}

void PhotoPack::read_at(std::uint64_t offset, char* into, std::size_t n) const {
    while (n > 0) {
        const ssize_t got = ::pread(fd_.get(), into, n, static_cast<off_t>(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw std::runtime_error("cannot read the sheet's photos " + shown_ + ": " + errno_text());
        if (got == 0) throw std::runtime_error("the sheet's photos " + shown_ + " were cut short");
        into += got;
        offset += static_cast<std::uint64_t>(got);
        n -= static_cast<std::size_t>(got);
    }
}

std::string PhotoPack::read(std::size_t k) const {
    const PackEntry& e = index_.entries.at(k);
    std::string bytes(static_cast<std::size_t>(e.length), '\0');
    read_at(e.offset, bytes.data(), bytes.size());
    return bytes;
}

namespace {

struct JpegError {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

void jpeg_fail(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
void jpeg_quiet(j_common_ptr, int) {}

} // namespace

std::optional<JpegFrame> jpeg_frame(const std::uint8_t* bytes, std::size_t size) {
    if (size < 4 || size > kMaxPackedPhotoBytes) return std::nullopt;
    jpeg_decompress_struct info{};
    JpegError error{};
    info.err = jpeg_std_error(&error.mgr);
    error.mgr.error_exit = jpeg_fail;
    error.mgr.emit_message = jpeg_quiet;
    JpegFrame frame;
    bool ok = false;
    // Only plain values live between setjmp and longjmp.
    if (setjmp(error.jump) == 0) {
        jpeg_create_decompress(&info);
        jpeg_mem_src(&info, bytes, static_cast<unsigned long>(size));
        if (jpeg_read_header(&info, TRUE) == JPEG_HEADER_OK) {
            const bool colours = (info.num_components == 1 && info.jpeg_color_space == JCS_GRAYSCALE) ||
                                 (info.num_components == 3 && (info.jpeg_color_space == JCS_YCbCr || info.jpeg_color_space == JCS_RGB));
            if (colours && info.data_precision == 8 && !info.arith_code && info.image_width > 0 && info.image_height > 0) {
                frame = {static_cast<int>(info.image_width), static_cast<int>(info.image_height), info.num_components};
                ok = true;
            }
        }
    }
    jpeg_destroy_decompress(&info);
    if (!ok) return std::nullopt;
    return frame;
}

} // namespace qvn::pdf
