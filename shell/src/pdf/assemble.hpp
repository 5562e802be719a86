#pragma once
// The one PDF of a print from the PDF parts the web view wrote: their pages
// in the order on paper, each placeholder's picture given its photo's JPEG
// from the pack (photo_pack.hpp), written through qpdf. Nothing of a part is
// read into memory before it is written but the objects' dictionaries; the
// parts' page contents and the photos' bytes are copied as they are.

#include "pdf/photo_pack.hpp"

#include <string>
#include <vector>

namespace qvn::pdf {

/** The pages of a PDF file; throws std::runtime_error when it is no whole PDF. */
int pdf_page_count(const std::string& path);

struct Assembly {
    /** The parts, in order. */
    std::vector<std::string> parts;
    /** Positions among the kept pages of the parts taken one after another (sheet_sequence). */
    std::vector<int> sequence;
    /** The photos of the placeholders, or null: the pictures stay as drawn. */
    const PhotoPack* photos = nullptr;
    /**
     * How many of each part's pages, from its first, are the sheet's; empty
     * or short: all of them. A part ends with the start of the next part's
     * first page, which that part prints whole.
     */
    std::vector<int> keep;
};

struct AssemblyResult {
    int pages = 0;
    /** Placeholders given their photos. */
    int photos = 0;
};

/**
 * Writes the PDF into `fd` (from where it stands; not closed). Throws
 * std::runtime_error naming the cause: a part that is no whole PDF, a
 * placeholder of this print whose photo is missing from the pack or is no
 * JPEG the PDF can hold, a failed write.
 */
AssemblyResult assemble_pdf(const Assembly& assembly, int fd);

} // namespace qvn::pdf
