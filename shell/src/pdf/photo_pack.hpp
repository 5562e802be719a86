#pragma once
// The photos of a print sheet, apart from it. The web view deflates every
// picture it prints, colour-converted, and keeps each one decoded until the
// last page: about 12 bytes per printed pixel. The print sheet's photo cells
// therefore show a placeholder, a picture of the photo's size holding a
// marker of 16 × 8 black and white pixels, and the page writes the photos'
// JPEGs into a pack in the temporary folder. Once the web view has written
// the pages, each marker's picture in the PDF is given its JPEG's own bytes,
// which the PDF holds as they are (DCTDecode), drawn where the web view drew
// the marker.
//
// A pack (little-endian): the JPEGs one after another; a table of their
// places (offset and length, 8 bytes each); then 32 bytes: "QVNPACK1", the
// print's 8 random bytes, the number of photos (4 bytes), 4 zero bytes and
// where the table begins (8 bytes).
// A marker, row by row from the top, a pixel's first component above 127 a
// 1: the print's 8 random bytes, the photo's number in the pack and the
// CRC-32 of the twelve bytes before it, both big-endian.

#include "core/unique_fd.hpp"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::pdf {

inline constexpr std::string_view kPackMagic = "QVNPACK1";
inline constexpr std::size_t kPackTrailerBytes = 32;
inline constexpr std::string_view kPackExtension = ".qvnphotos";
inline constexpr int kMarkerWidth = 16;
inline constexpr int kMarkerHeight = 8;
/** No photo of a sheet is larger; a longer entry is no photo of ours. */
inline constexpr std::uint64_t kMaxPackedPhotoBytes = 256ull << 20;

using PrintNonce = std::array<std::uint8_t, 8>;

struct PackEntry {
    std::uint64_t offset = 0, length = 0;
};

struct PackIndex {
    PrintNonce nonce{};
    std::vector<PackEntry> entries;
};

/**
 * The pack's table from its last bytes (`trailer`, kPackTrailerBytes) and
 * `table` (read from where the trailer says it begins); none when they do
 * not describe photos lying in a file of `size` bytes before the table.
 */
std::optional<PackIndex> parse_pack(std::uint64_t size, const std::uint8_t* trailer, const std::uint8_t* table,
                                    std::size_t table_bytes);
/** Where the trailer says the table begins and how long it is, or none. */
std::optional<std::pair<std::uint64_t, std::size_t>> pack_table_place(std::uint64_t size, const std::uint8_t* trailer);

/**
 * Whether the page may name this file as a print's pack: a file of the
 * pack's extension directly in the temporary folder (the folder compared in
 * its real form), where the print page's sheet lies too.
 */
bool pack_path_admitted(const std::filesystem::path& path, const std::filesystem::path& temporary_folder);

struct Marker {
    PrintNonce nonce{};
    std::uint32_t index = 0;
};

/**
 * The marker a placeholder's pixels hold: `pixels` are kMarkerWidth ×
 * kMarkerHeight pixels of `components` bytes each, row by row. None when they
 * hold no marker (a photo of that size, say).
 */
std::optional<Marker> read_marker(const std::uint8_t* pixels, std::size_t size, int components);

/** The 16 bytes a marker spells, as the page draws them. */
std::array<std::uint8_t, 16> marker_bytes(const Marker& marker);

/** A pack opened for one print: its descriptor stays open until the print ends, whatever the page does with the file. */
class PhotoPack {
public:
    /**
     * Opens the pack (not following a link, a regular file of this user) and
     * reads its table; throws std::runtime_error naming what is wrong.
     */
    static PhotoPack open(const std::filesystem::path& path, const std::filesystem::path& temporary_folder);
    PhotoPack(PhotoPack&& other) noexcept = default;
    PhotoPack& operator=(PhotoPack&& other) noexcept = default;
    PhotoPack(const PhotoPack&) = delete;
    PhotoPack& operator=(const PhotoPack&) = delete;
    ~PhotoPack() = default;

    const PackIndex& index() const { return index_; }
    /** The bytes of photo `k` (a valid index), read anew; throws when they cannot be read. */
    std::string read(std::size_t k) const;
    /** Feeds photo `k` to `sink` in stretches, read anew. */
    template <class Sink>
    void stream(std::size_t k, Sink&& sink) const {
        const PackEntry& e = index_.entries.at(k);
        std::string buffer(std::min<std::uint64_t>(e.length, 1u << 20), '\0');
        for (std::uint64_t done = 0; done < e.length;) {
            const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(buffer.size(), e.length - done));
            read_at(e.offset + done, buffer.data(), n);
            sink(buffer.data(), n);
            done += n;
        }
    }

private:
    PhotoPack(UniqueFd fd, std::string shown, PackIndex index);
    void read_at(std::uint64_t offset, char* into, std::size_t n) const;
    UniqueFd fd_;
    std::string shown_;
    PackIndex index_;
};

/** A JPEG's frame as its header names it. */
struct JpegFrame {
    int width = 0, height = 0, components = 0;
};

/**
 * The frame of a JPEG the PDF can hold as it is: 8 bits a sample, one or
 * three components (grey or YCbCr/RGB), no Adobe CMYK. None otherwise.
 */
std::optional<JpegFrame> jpeg_frame(const std::uint8_t* bytes, std::size_t size);

} // namespace qvn::pdf
