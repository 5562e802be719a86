// The one PDF of a print from the parts the web view wrote: the pages in
// their order on paper, each marker's picture given its photo's JPEG.

#include "pdf/assemble.hpp"
#include "pdf/pages.hpp"

#include "pdf_fixtures.hpp"

#include <gtest/gtest.h>

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <fcntl.h>
#include <unistd.h>

#include <optional>

using namespace qvn::pdf;
using namespace qvn::pdf::testing;

namespace {

const PrintNonce kNonce{9, 8, 7, 6, 5, 4, 3, 2};
const PrintNonce kOtherNonce{1, 1, 1, 1, 1, 1, 1, 1};

/** A marker's pixels as the web view writes them into its picture (RGB). */
std::string marker_rgb(const PrintNonce& nonce, std::uint32_t index) {
    const auto bytes = marker_bytes({nonce, index});
    std::string px;
    for (int bit = 0; bit < kMarkerWidth * kMarkerHeight; ++bit)
        px.append(3, (bytes[std::size_t(bit / 8)] >> (7 - bit % 8)) & 1 ? '\xff' : '\0');
    return px;
}

/** A page of a part: its text, and a picture drawn of these pixels when given. */
struct PageSpec {
    std::string text;
    std::optional<std::string> picture; // 16 × 8 RGB pixels
};

/** A PDF part as the web view writes one: each page names itself in its text. */
std::filesystem::path write_part(const TempFolder& tmp, const std::string& name, const std::vector<PageSpec>& pages,
                                 const std::string& title = "") {
    QPDF q;
    q.emptyPDF();
    QPDFPageDocumentHelper book(q);
    QPDFObjectHandle font = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>"));
    for (const PageSpec& p : pages) {
        std::string content = "BT /F1 12 Tf 20 20 Td (" + p.text + ") Tj ET\n";
        QPDFObjectHandle resources = QPDFObjectHandle::parse("<< /Font << >> /XObject << >> >>");
        resources.getKey("/Font").replaceKey("/F1", font);
        if (p.picture) {
            QPDFObjectHandle image = QPDFObjectHandle::newStream(&q, *p.picture);
            QPDFObjectHandle d = image.getDict();
            d.replaceKey("/Type", QPDFObjectHandle::newName("/XObject"));
            d.replaceKey("/Subtype", QPDFObjectHandle::newName("/Image"));
            d.replaceKey("/Width", QPDFObjectHandle::newInteger(kMarkerWidth));
            d.replaceKey("/Height", QPDFObjectHandle::newInteger(kMarkerHeight));
            d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
            d.replaceKey("/ColorSpace", QPDFObjectHandle::newName("/DeviceRGB"));
            resources.getKey("/XObject").replaceKey("/Im0", image);
            content += "q 160 0 0 90 20 60 cm /Im0 Do Q\n";
        }
        QPDFObjectHandle page = q.makeIndirectObject(QPDFObjectHandle::parse("<< /Type /Page /MediaBox [0 0 300 200] >>"));
        page.replaceKey("/Resources", resources);
        page.replaceKey("/Contents", QPDFObjectHandle::newStream(&q, content));
        book.addPage(page, false);
    }
    if (!title.empty()) {
        QPDFObjectHandle info = QPDFObjectHandle::newDictionary();
        info.replaceKey("/Title", QPDFObjectHandle::newUnicodeString(title));
        q.getTrailer().replaceKey("/Info", q.makeIndirectObject(info));
    }
    const auto path = tmp.path() / name;
    QPDFWriter w(q, path.c_str());
    w.setStreamDataMode(qpdf_s_compress);
    w.write();
    return path;
}

struct Written {
    std::vector<std::string> texts;                // each page's content, in order
    std::vector<std::optional<std::string>> jpegs; // each page's picture when it is a JPEG
    std::vector<std::string> filters;              // each page's picture's filter ("" without one)
    std::vector<std::pair<int, int>> sizes;        // each page's picture's size
};

Written read_back(const std::filesystem::path& pdf) {
    QPDF q;
    q.processFile(pdf.c_str());
    Written out;
    for (auto& page : QPDFPageDocumentHelper(q).getAllPages()) {
        std::string text;
        for (auto& c : page.getPageContents()) {
            auto data = c.getStreamData(qpdf_dl_generalized);
            text.append(reinterpret_cast<const char*>(data->getBuffer()), data->getSize());
        }
        const auto at = text.find('(');
        out.texts.push_back(text.substr(at + 1, text.find(')') - at - 1));
        QPDFObjectHandle image = page.getObjectHandle().getKey("/Resources").getKey("/XObject").getKey("/Im0");
        if (!image.isStream()) {
            out.jpegs.emplace_back();
            out.filters.emplace_back();
            out.sizes.emplace_back(0, 0);
            continue;
        }
        QPDFObjectHandle d = image.getDict();
        const bool jpeg = d.getKey("/Filter").isName() && d.getKey("/Filter").getName() == "/DCTDecode";
        out.filters.push_back(d.getKey("/Filter").isName() ? d.getKey("/Filter").getName() : "");
        out.sizes.emplace_back(d.getKey("/Width").getIntValueAsInt(), d.getKey("/Height").getIntValueAsInt());
        if (jpeg) {
            auto raw = image.getRawStreamData();
            out.jpegs.emplace_back(std::string(reinterpret_cast<const char*>(raw->getBuffer()), raw->getSize()));
        } else {
            out.jpegs.emplace_back();
        }
    }
    return out;
}

/** assemble_pdf into a new file `out`. */
AssemblyResult assemble_into(const Assembly& a, const std::filesystem::path& out) {
    const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw std::runtime_error("cannot create " + out.string());
    try {
        const AssemblyResult r = assemble_pdf(a, fd);
        ::close(fd);
        return r;
    } catch (...) {
        ::close(fd);
        throw;
    }
}

std::string failure_of(const Assembly& a, const std::filesystem::path& out) {
    try {
        assemble_into(a, out);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "";
}

// A print's order on paper and the texts of the pages it gives.
struct OrderCase {
    const char* what;
    SheetOrder order;
    std::vector<std::string> texts;
};

} // namespace

TEST(AssemblePdf, JoinsThePartsInTheOrderOnPaper) {
    TempFolder tmp;
    const auto a = write_part(tmp, "part-0001.pdf", {{"page 1", std::nullopt}, {"page 2", std::nullopt}, {"page 3", std::nullopt}});
    const auto b = write_part(tmp, "part-0002.pdf", {{"page 4", std::nullopt}, {"page 5", std::nullopt}});
    EXPECT_EQ(pdf_page_count(a.string()), 3);
    const OrderCase cases[] = {
        {"as printed", {}, {"page 1", "page 2", "page 3", "page 4", "page 5"}},
        {"even, reversed", {PageSet::even, true}, {"page 4", "page 2"}},
        {"two copies each", {PageSet::odd, false, 2, false}, {"page 1", "page 1", "page 3", "page 3", "page 5", "page 5"}},
        {"two collated copies", {PageSet::all, false, 2, true},
         {"page 1", "page 2", "page 3", "page 4", "page 5", "page 1", "page 2", "page 3", "page 4", "page 5"}},
    };
    for (const OrderCase& c : cases) {
        const auto out = tmp.path() / "sheet.pdf";
        const AssemblyResult r = assemble_into({{a.string(), b.string()}, sheet_sequence(5, c.order), nullptr}, out);
        EXPECT_EQ(r.pages, static_cast<int>(c.texts.size())) << c.what;
        EXPECT_EQ(read_back(out).texts, c.texts) << c.what;
    }
}

TEST(AssemblePdf, TakesFromEachPartThePagesItKeeps) {
    TempFolder tmp;
    // Each part ends with the page the next part starts with, printed again there.
    const auto a = write_part(tmp, "part-0001.pdf", {{"page 1", std::nullopt}, {"page 2", std::nullopt}, {"page 3 cut short", std::nullopt}});
    const auto b = write_part(tmp, "part-0002.pdf", {{"page 3", std::nullopt}, {"page 4 cut short", std::nullopt}});
    const auto c = write_part(tmp, "part-0003.pdf", {{"page 4", std::nullopt}, {"page 5", std::nullopt}});
    const std::vector<std::string> parts = {a.string(), b.string(), c.string()};
    const OrderCase cases[] = {
        {"in order: the first part is the PDF, less its last page", {}, {"page 1", "page 2", "page 3", "page 4", "page 5"}},
        {"reversed", {PageSet::all, true}, {"page 5", "page 4", "page 3", "page 2", "page 1"}},
        {"odd", {PageSet::odd}, {"page 1", "page 3", "page 5"}},
    };
    for (const OrderCase& k : cases) {
        const auto out = tmp.path() / "sheet.pdf";
        Assembly in{parts, sheet_sequence(5, k.order), nullptr, {2, 1, 2}};
        const AssemblyResult r = assemble_into(in, out);
        EXPECT_EQ(r.pages, static_cast<int>(k.texts.size())) << k.what;
        EXPECT_EQ(read_back(out).texts, k.texts) << k.what;
    }
    // A part said to keep more pages than it holds fails, and names it.
    const std::string failure = failure_of({parts, sheet_sequence(6, {}), nullptr, {2, 3, 2}}, tmp.path() / "sheet.pdf");
    EXPECT_NE(failure.find("hold 2 pages, not 3"), std::string::npos) << failure;
}

TEST(AssemblePdf, KeepsTheTitleThePagesWerePrintedUnder) {
    TempFolder tmp;
    const auto a = write_part(tmp, "part-0001.pdf", {{"page 1", std::nullopt}}, "Гамлет · FIXTURES");
    const auto b = write_part(tmp, "part-0002.pdf", {{"page 2", std::nullopt}}, "Гамлет · FIXTURES");
    const auto out = tmp.path() / "sheet.pdf";
    assemble_into({{a.string(), b.string()}, sheet_sequence(2, {}), nullptr}, out);
    QPDF q;
    q.processFile(out.c_str());
    QPDFObjectHandle title = q.getTrailer().getKey("/Info").getKey("/Title");
    ASSERT_TRUE(title.isString());
    EXPECT_EQ(title.getUTF8Value(), "Гамлет · FIXTURES");
}

TEST(AssemblePdf, GivesEachMarkerOfThisPrintItsJpegAsItIs) {
    TempFolder tmp;
    const std::vector<std::string> photos = {tiny_jpeg(40, 22, 3, 60), tiny_jpeg(12, 30, 1, 200)};
    PhotoPack pack = PhotoPack::open(tmp.write("s-photos-1.qvnphotos", pack_bytes(kNonce, photos)), tmp.path());
    const std::string plain(std::size_t(kMarkerWidth * kMarkerHeight * 3), '\x80');
    const auto part = write_part(tmp, "part-0001.pdf",
                                 {{"photo 1", marker_rgb(kNonce, 1)},
                                  {"photo 0", marker_rgb(kNonce, 0)},
                                  // Another print's marker, and a picture of the marker's size, stay as drawn.
                                  {"other print", marker_rgb(kOtherNonce, 0)},
                                  {"plain picture", plain},
                                  {"no picture", std::nullopt}});
    const auto out = tmp.path() / "sheet.pdf";
    const AssemblyResult r = assemble_into({{part.string()}, sheet_sequence(5, {}), &pack}, out);
    EXPECT_EQ(r.pages, 5);
    EXPECT_EQ(r.photos, 2);
    const Written w = read_back(out);
    EXPECT_EQ(w.texts, (std::vector<std::string>{"photo 1", "photo 0", "other print", "plain picture", "no picture"}));
    EXPECT_EQ(w.jpegs[0], photos[1]);
    EXPECT_EQ(w.jpegs[1], photos[0]);
    EXPECT_EQ(w.sizes[0], std::make_pair(12, 30));
    EXPECT_EQ(w.sizes[1], std::make_pair(40, 22));
    EXPECT_EQ(w.jpegs[2], std::nullopt);
    EXPECT_EQ(w.sizes[2], std::make_pair(kMarkerWidth, kMarkerHeight));
    EXPECT_EQ(w.jpegs[3], std::nullopt);
    EXPECT_EQ(w.filters[4], "");
    // Without a pack every picture stays as drawn.
    assemble_into({{part.string()}, sheet_sequence(5, {}), nullptr}, out);
    for (const auto& j : read_back(out).jpegs) EXPECT_EQ(j, std::nullopt);
    // A later part's markers, in the sheet's order and in another.
    const auto later = write_part(tmp, "part-0002.pdf", {{"photo 0 again", marker_rgb(kNonce, 0)}});
    for (const SheetOrder& order : {SheetOrder{}, SheetOrder{PageSet::all, true}}) {
        const AssemblyResult joined = assemble_into({{part.string(), later.string()}, sheet_sequence(6, order), &pack}, out);
        EXPECT_EQ(joined.photos, 3) << order.reverse;
        const Written j = read_back(out);
        EXPECT_EQ(j.jpegs[order.reverse ? 0 : 5], photos[0]) << order.reverse;
        EXPECT_EQ(j.jpegs[order.reverse ? 5 : 0], photos[1]) << order.reverse;
    }
}

TEST(AssemblePdf, FailsOnAPartCutShortOrAPhotoItCannotGive) {
    TempFolder tmp;
    const auto whole = write_part(tmp, "part-0001.pdf", {{"page 1", std::nullopt}, {"page 2", std::nullopt}});
    std::string bytes;
    {
        std::ifstream in(whole, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const auto cut = tmp.write("part-0002.pdf", bytes.substr(0, bytes.size() * 2 / 3));
    const auto empty = tmp.write("part-0003.pdf", "");
    const auto pack_path = tmp.write("s-photos-1.qvnphotos", pack_bytes(kNonce, {"not a jpeg at all"}));
    PhotoPack pack = PhotoPack::open(pack_path, tmp.path());
    const auto beyond = write_part(tmp, "part-0004.pdf", {{"photo 5", marker_rgb(kNonce, 5)}});
    const auto no_jpeg = write_part(tmp, "part-0005.pdf", {{"photo 0", marker_rgb(kNonce, 0)}});
    const auto out = tmp.path() / "sheet.pdf";
    struct Case {
        const char* what;
        Assembly a;
        const char* says;
    };
    const Case cases[] = {
        {"cut short", {{whole.string(), cut.string()}, sheet_sequence(4, {}), nullptr}, "no whole PDF"},
        {"empty", {{empty.string()}, sheet_sequence(1, {}), nullptr}, "no whole PDF"},
        {"a page not printed", {{whole.string()}, {0, 2}, nullptr}, "page 3 was not printed"},
        {"no page", {{whole.string()}, {}, nullptr}, "no page"},
        {"a photo missing from the pack", {{beyond.string()}, {0}, &pack}, "missing from its pack"},
        {"a photo that is no JPEG", {{no_jpeg.string()}, {0}, &pack}, "no JPEG"},
    };
    for (const Case& c : cases) EXPECT_NE(failure_of(c.a, out).find(c.says), std::string::npos) << c.what << ": " << failure_of(c.a, out);
    EXPECT_THROW(pdf_page_count(cut.string()), std::runtime_error);
}
