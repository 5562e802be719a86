// The pack of a print sheet's photos, the markers its placeholders carry, and
// which JPEGs a PDF takes as they are.

#include "pdf/photo_pack.hpp"

#include "pdf_fixtures.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

using namespace qvn::pdf;
using namespace qvn::pdf::testing;

namespace {

const PrintNonce kNonce{1, 2, 3, 4, 250, 251, 252, 253};

/** The marker's pixels as the web view hands them to the PDF: `components` bytes a pixel, white for 1. */
std::vector<std::uint8_t> marker_pixels(const Marker& m, int components) {
    const auto bytes = marker_bytes(m);
    std::vector<std::uint8_t> px;
    for (int bit = 0; bit < kMarkerWidth * kMarkerHeight; ++bit) {
        const bool on = (bytes[std::size_t(bit / 8)] >> (7 - bit % 8)) & 1;
        // Drawn through a colour profile: near black and near white, not exactly.
        for (int c = 0; c < components; ++c) px.push_back(on ? 240 : 12);
    }
    return px;
}

} // namespace

TEST(PhotoPack, OpensAPackAndReadsEachPhoto) {
    TempFolder tmp;
    const std::vector<std::string> photos = {tiny_jpeg(8, 8, 3), tiny_jpeg(16, 4, 1), tiny_jpeg(3, 5, 3, 20)};
    const auto path = tmp.write("show-photos-1.qvnphotos", pack_bytes(kNonce, photos));
    PhotoPack pack = PhotoPack::open(path, tmp.path());
    EXPECT_EQ(pack.index().nonce, kNonce);
    ASSERT_EQ(pack.index().entries.size(), photos.size());
    for (std::size_t k = 0; k < photos.size(); ++k) {
        EXPECT_EQ(pack.read(k), photos[k]);
        std::string streamed;
        pack.stream(k, [&](const char* d, std::size_t n) { streamed.append(d, n); });
        EXPECT_EQ(streamed, photos[k]);
    }
    // The print holds its descriptor: the page may remove the file meanwhile.
    std::filesystem::remove(path);
    EXPECT_EQ(pack.read(2), photos[2]);
}

TEST(PhotoPack, RefusesWhatIsNoPackOfTheTemporaryFolder) {
    TempFolder tmp, other;
    const std::string good = pack_bytes(kNonce, {tiny_jpeg(8, 8, 3), tiny_jpeg(8, 8, 1)});
    std::string wrong_magic = good;
    wrong_magic[good.size() - 32] = 'X';
    std::string long_entry = good;
    // The second photo's length reaches into the table.
    long_entry[good.size() - 32 - 8 + 2] = static_cast<char>(0x7f);
    struct Case {
        const char* what;
        std::filesystem::path path;
        const char* says;
    };
    const auto link = tmp.path() / "link-photos-1.qvnphotos";
    std::filesystem::create_symlink(tmp.write("target.qvnphotos", good), link);
    const Case cases[] = {
        {"another folder", other.write("a-photos-1.qvnphotos", good), "not a photo pack"},
        {"another extension", tmp.write("a-photos-1.bin", good), "not a photo pack"},
        {"a relative path", "a-photos-1.qvnphotos", "not a photo pack"},
        {"cut short", tmp.write("b.qvnphotos", good.substr(0, good.size() - 1)), "no photo pack"},
        {"shorter than a trailer", tmp.write("c.qvnphotos", "QVNPACK1"), "cut short"},
        {"no magic", tmp.write("d.qvnphotos", wrong_magic), "no photo pack"},
        {"an entry past the photos", tmp.write("e.qvnphotos", long_entry), "no photo pack"},
        {"a link", link, "cannot open"},
        {"missing", tmp.path() / "gone.qvnphotos", "cannot open"},
    };
    for (const Case& c : cases) {
        try {
            PhotoPack::open(c.path, tmp.path());
            ADD_FAILURE() << c.what << ": opened";
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

TEST(PhotoPack, AnEmptyPackHoldsNoPhotos) {
    TempFolder tmp;
    PhotoPack pack = PhotoPack::open(tmp.write("e-photos-1.qvnphotos", pack_bytes(kNonce, {})), tmp.path());
    EXPECT_TRUE(pack.index().entries.empty());
}

TEST(Marker, ReadsBackWhatThePageDrew) {
    for (int components : {1, 3}) {
        for (std::uint32_t index : {0u, 1u, 4095u, 0xfffffffeu}) {
            const auto got = read_marker(marker_pixels({kNonce, index}, components).data(),
                                         std::size_t(kMarkerWidth * kMarkerHeight * components), components);
            ASSERT_TRUE(got) << components << " " << index;
            EXPECT_EQ(got->nonce, kNonce);
            EXPECT_EQ(got->index, index);
        }
    }
}

TEST(Marker, SpellsTheBytesThePageDraws) {
    // The same bytes as web/print/photoPack.test.ts: the page and the shell agree on them.
    const auto b = marker_bytes({{1, 2, 3, 4, 5, 6, 7, 8}, 513});
    const std::array<std::uint8_t, 16> expected{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 2, 1, 0x4d, 0xb3, 0xcb, 0xfd};
    EXPECT_EQ(b, expected);
}

TEST(Marker, NoMarkerInPixelsThatAreNone) {
    auto px = marker_pixels({kNonce, 7}, 3);
    const std::size_t size = px.size();
    auto flipped = px;
    flipped[3 * 70] = flipped[3 * 70] > 127 ? 0 : 255; // one bit of the number
    const std::vector<std::uint8_t> grey(size, 128), black(size, 0);
    EXPECT_FALSE(read_marker(flipped.data(), size, 3));
    EXPECT_FALSE(read_marker(grey.data(), size, 3));
    EXPECT_FALSE(read_marker(black.data(), size, 3));
    EXPECT_FALSE(read_marker(px.data(), size - 3, 3));
    EXPECT_FALSE(read_marker(px.data(), size, 0));
}

TEST(JpegFrame, TakesTheJpegsAPdfHoldsAsTheyAre) {
    const std::string colour = tiny_jpeg(33, 17, 3), grey = tiny_jpeg(5, 9, 1);
    const auto c = jpeg_frame(reinterpret_cast<const std::uint8_t*>(colour.data()), colour.size());
    ASSERT_TRUE(c);
    EXPECT_EQ(c->width, 33);
    EXPECT_EQ(c->height, 17);
    EXPECT_EQ(c->components, 3);
    const auto g = jpeg_frame(reinterpret_cast<const std::uint8_t*>(grey.data()), grey.size());
    ASSERT_TRUE(g);
    EXPECT_EQ(g->components, 1);
    const std::string png = "\x89PNG\r\n\x1a\n\0\0\0\rIHDR";
    const std::string cut = colour.substr(0, 40);
    for (const std::string& bad : {png, cut, std::string("\xff\xd8\xff"), std::string()})
        EXPECT_FALSE(jpeg_frame(reinterpret_cast<const std::uint8_t*>(bad.data()), bad.size())) << bad.size();
}
