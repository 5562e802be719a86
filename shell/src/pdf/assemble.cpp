#include "pdf/assemble.hpp"

#include "core/unique_fd.hpp"

#define POINTERHOLDER_TRANSITION 4
#include <qpdf/Pipeline.hh>
#include <qpdf/QPDF.hh>
#include <qpdf/QPDFExc.hh>
#include <qpdf/QPDFObjectHandle.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFPageObjectHelper.hh>
#include <qpdf/QPDFWriter.hh>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace qvn::pdf {
namespace {

// A part cut short must fail, not be read as far as it goes: its pages would be missing.
std::unique_ptr<QPDF> open_part(const std::string& path) {
    auto q = std::make_unique<QPDF>();
    q->setSuppressWarnings(true);
    q->setAttemptRecovery(false);
    try {
        q->processFile(path.c_str());
    } catch (const std::exception& e) {
        throw std::runtime_error("the printed pages " + path + " are no whole PDF: " + e.what());
    }
    return q;
}

bool is_name(QPDFObjectHandle h, const char* name) { return h.isName() && h.getName() == name; }

int int_value(QPDFObjectHandle h) { return h.isInteger() ? h.getIntValueAsInt() : -1; }

/** Components per pixel of a placeholder's colour space, or 0 when it is none a marker is drawn in. */
int components_of(QPDFObjectHandle cs) {
    if (is_name(cs, "/DeviceRGB")) return 3;
    if (is_name(cs, "/DeviceGray")) return 1;
    if (cs.isArray() && cs.getArrayNItems() == 2 && is_name(cs.getArrayItem(0), "/ICCBased")) {
        QPDFObjectHandle profile = cs.getArrayItem(1);
        if (profile.isStream()) {
            const int n = int_value(profile.getDict().getKey("/N"));
            if (n == 1 || n == 3) return n;
        }
    }
    return 0;
}

// The web view draws a placeholder as an image of the marker's size, 8 bits a
// sample, opaque; a photo of that size drawn as it is has no marker in it.
std::optional<Marker> marker_of(QPDFObjectHandle stream) {
    QPDFObjectHandle d = stream.getDict();
    if (!is_name(d.getKey("/Subtype"), "/Image") || int_value(d.getKey("/Width")) != kMarkerWidth ||
        int_value(d.getKey("/Height")) != kMarkerHeight || int_value(d.getKey("/BitsPerComponent")) != 8 ||
        d.hasKey("/ImageMask") || d.hasKey("/Mask"))
        return std::nullopt;
    const int components = components_of(d.getKey("/ColorSpace"));
    if (components == 0) return std::nullopt;
    std::shared_ptr<Buffer> data;
    try {
        data = stream.getStreamData(qpdf_dl_generalized);
    } catch (const std::exception&) {
        return std::nullopt;
    }
    return read_marker(data->getBuffer(), data->getSize(), components);
}

void put_photo(QPDFObjectHandle stream, const PhotoPack& photos, std::uint32_t index) {
    if (index >= photos.index().entries.size())
        throw std::runtime_error("photo " + std::to_string(index) + " of the sheet is missing from its pack");
    const std::string bytes = photos.read(index);
    const auto frame = jpeg_frame(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    if (!frame) throw std::runtime_error("photo " + std::to_string(index) + " of the sheet is no JPEG a PDF holds");
    QPDFObjectHandle d = stream.getDict();
    const int components = components_of(d.getKey("/ColorSpace"));
    // The colour space the web view gave the picture (its sRGB profile) where the JPEG has its components.
    if (components != frame->components)
        d.replaceKey("/ColorSpace", QPDFObjectHandle::newName(frame->components == 1 ? "/DeviceGray" : "/DeviceRGB"));
    d.replaceKey("/Width", QPDFObjectHandle::newInteger(frame->width));
    d.replaceKey("/Height", QPDFObjectHandle::newInteger(frame->height));
    d.replaceKey("/BitsPerComponent", QPDFObjectHandle::newInteger(8));
    for (const char* key : {"/SMask", "/Decode", "/DecodeParms", "/Intent"}) d.removeKey(key);
    const PhotoPack* pack = &photos;
    stream.replaceStreamData(
        [pack, index](Pipeline* out) {
            pack->stream(index, [out](const char* data, std::size_t n) {
                out->write(reinterpret_cast<const unsigned char*>(data), n);
            });
            out->finish();
        },
        QPDFObjectHandle::newName("/DCTDecode"), QPDFObjectHandle::newNull());
}

} // namespace

int pdf_page_count(const std::string& path) {
    auto q = open_part(path);
    try {
        return static_cast<int>(q->getAllPages().size());
    } catch (const std::exception& e) {
        throw std::runtime_error("the printed pages " + path + " are no whole PDF: " + e.what());
    }
}

AssemblyResult assemble_pdf(const Assembly& a, int fd) {
    std::vector<std::unique_ptr<QPDF>> parts;
    std::vector<QPDFPageObjectHelper> pages;
    // The first part's pages past what it keeps: it is the PDF when the pages go in order.
    std::vector<QPDFPageObjectHelper> first_dropped;
    for (std::size_t i = 0; i < a.parts.size(); ++i) {
        const std::string& path = a.parts[i];
        parts.push_back(open_part(path));
        std::vector<QPDFPageObjectHelper> all;
        try {
            all = QPDFPageDocumentHelper(*parts.back()).getAllPages();
        } catch (const std::exception& e) {
            throw std::runtime_error("the printed pages " + path + " are no whole PDF: " + e.what());
        }
        const std::size_t keep = i < a.keep.size() ? static_cast<std::size_t>(std::max(0, a.keep[i])) : all.size();
        if (keep > all.size())
            throw std::runtime_error("the printed pages " + path + " hold " + std::to_string(all.size()) + " pages, not " +
                                     std::to_string(keep));
        for (std::size_t at = 0; at < all.size(); ++at) {
            if (at < keep) pages.push_back(all[at]);
            else if (i == 0) first_dropped.push_back(all[at]);
        }
    }
    // Every page once and in order (a print of the whole sheet): the first
    // part is the PDF, and only the later parts' pages are copied into it.
    // A copy of a part's objects costs as much memory as the part's own.
    bool in_order = !pages.empty() && a.sequence.size() == pages.size();
    for (std::size_t i = 0; in_order && i < a.sequence.size(); ++i) in_order = a.sequence[i] == static_cast<int>(i);
    std::unique_ptr<QPDF> fresh;
    if (!in_order) {
        fresh = std::make_unique<QPDF>();
        fresh->emptyPDF();
    }
    QPDF& out = in_order ? *parts.front() : *fresh;
    QPDFPageDocumentHelper book(out);
    AssemblyResult result;
    if (in_order) {
        for (auto& p : first_dropped) book.removePage(p);
        const std::size_t first = QPDFPageDocumentHelper(out).getAllPages().size();
        for (std::size_t at = first; at < pages.size(); ++at) book.addPage(pages[at], false);
        result.pages = static_cast<int>(pages.size());
    } else {
        // A page printed again (a copy) is a page object of its own over the same content.
        std::vector<std::optional<QPDFPageObjectHelper>> placed(pages.size());
        for (int at : a.sequence) {
            if (at < 0 || static_cast<std::size_t>(at) >= pages.size())
                throw std::runtime_error("page " + std::to_string(at + 1) + " was not printed");
            auto& local = placed[static_cast<std::size_t>(at)];
            if (local) {
                book.addPage(local->shallowCopyPage(), false);
            } else {
                book.addPage(pages[static_cast<std::size_t>(at)], false);
                local = QPDFPageObjectHelper(out.getAllPages().back());
            }
            ++result.pages;
        }
    }
    if (result.pages == 0) throw std::runtime_error("no page to print");
    // The document's own facts (its title, who made it) as one print would have them: the first part's.
    QPDFObjectHandle info = parts.front()->getTrailer().getKey("/Info");
    if (!in_order && info.isDictionary()) {
        QPDFObjectHandle facts = QPDFObjectHandle::newDictionary();
        for (const std::string& key : info.getKeys())
            if (QPDFObjectHandle v = info.getKey(key); v.isString()) facts.replaceKey(key, QPDFObjectHandle::newString(v.getStringValue()));
        out.getTrailer().replaceKey("/Info", out.makeIndirectObject(facts));
    }
    if (a.photos) {
        for (QPDFObjectHandle obj : out.getAllObjects()) {
            if (!obj.isStream()) continue;
            const auto marker = marker_of(obj);
            if (!marker || marker->nonce != a.photos->index().nonce) continue;
            put_photo(obj, *a.photos, marker->index);
            ++result.photos;
        }
    }
    UniqueFd copy(::dup(fd));
    FILE* file = copy ? ::fdopen(copy.get(), "wb") : nullptr;
    if (!file) throw std::runtime_error("cannot write the PDF");
    (void)copy.release(); // the FILE owns it now
    try {
        QPDFWriter writer(out);
        writer.setOutputFile("the PDF", file, true);
        // The parts' streams as the web view wrote them; the photos as their JPEGs.
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.write();
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("cannot write the PDF: ") + e.what());
    }
    return result;
}

} // namespace qvn::pdf
