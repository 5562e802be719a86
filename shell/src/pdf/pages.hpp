#pragma once
// Which of a print's pages go into the one PDF, and in which order. The web
// view prints the sheet a part at a time, each part all its pages; the
// dialog's page ranges and order are then the PDF's to take.

#include <optional>
#include <vector>

namespace qvn::pdf {

/** Pages `first` to `last` (from 0, both included); no `last`: to the sheet's end. */
struct PageRange {
    int first = 0;
    std::optional<int> last;
    bool operator==(const PageRange&) const = default;
};

/**
 * The pages asked for among a sheet's `pages`, in the order asked (the
 * dialog's ranges; none: every page). As the web view does, a range starting
 * below 0 starts at 0, one ending before it starts asks for nothing, and
 * pages past the sheet's end are left out.
 */
std::vector<int> pages_asked(const std::vector<PageRange>& asked, int pages);

enum class PageSet { all, even, odd };

/** How the dialog orders the printed pages: which of them, backwards or not, and the copies. */
struct SheetOrder {
    PageSet set = PageSet::all;
    bool reverse = false;
    int copies = 1;
    /** Copies collated (1 2 3, 1 2 3) or each page's copies together (1 1, 2 2, 3 3). */
    bool collate = false;
};

/**
 * The printed pages in their order on paper, as positions among `pages`
 * pages (those asked for, pages_asked): odd are the first, third, …; even the second,
 * fourth, …; reversed from the last; then the copies. Empty when the set
 * holds no page (even of one page).
 */
std::vector<int> sheet_sequence(int pages, const SheetOrder& order);

} // namespace qvn::pdf
