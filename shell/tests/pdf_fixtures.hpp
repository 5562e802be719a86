#pragma once
// Small JPEGs, photo packs and temporary folders for the tests of the printed PDF.

#include "pdf/photo_pack.hpp"

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <jpeglib.h>
#include <stdlib.h>

namespace qvn::pdf::testing {

/** A baseline JPEG of `w` × `h` pixels, grey (1 component) or colour (3), filled with `value`. */
inline std::string tiny_jpeg(int w, int h, int components, std::uint8_t value = 128) {
    jpeg_compress_struct info{};
    jpeg_error_mgr err{};
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &out, &size);
    info.image_width = static_cast<JDIMENSION>(w);
    info.image_height = static_cast<JDIMENSION>(h);
    info.input_components = components;
    info.in_color_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    std::vector<JSAMPLE> row(static_cast<std::size_t>(w * components), value);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string bytes(reinterpret_cast<const char*>(out), size);
    free(out);
    return bytes;
}

inline void put_le(std::string& out, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

/** A pack of these photos as the print page writes it. */
inline std::string pack_bytes(const PrintNonce& nonce, const std::vector<std::string>& photos) {
    std::string out;
    std::vector<PackEntry> entries;
    for (const auto& p : photos) {
        entries.push_back({out.size(), p.size()});
        out += p;
    }
    const std::uint64_t table = out.size();
    for (const auto& e : entries) {
        put_le(out, e.offset, 8);
        put_le(out, e.length, 8);
    }
    out += kPackMagic;
    out.append(reinterpret_cast<const char*>(nonce.data()), nonce.size());
    put_le(out, entries.size(), 4);
    put_le(out, 0, 4);
    put_le(out, table, 8);
    return out;
}

/** A folder of its own under the system's temporary folder, gone with the object. */
class TempFolder {
public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "qvn-pdf-test-XXXXXX").string();
        if (!mkdtemp(pattern.data())) throw std::runtime_error("no temporary folder");
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::string& name, const std::string& bytes) const {
        const auto p = path_ / name;
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }

private:
    std::filesystem::path path_;
};

} // namespace qvn::pdf::testing
