#pragma once
// Which pages a print asks the web view for, a part at a time, and in which
// order the pages of the parts go into the one PDF. The web view keeps every
// picture of a print decoded and the whole PDF in memory until its last page:
// printed in parts of a few hundred pages, a sheet of thousands of fixtures
// costs what one part costs. The web view is never told the number of pages;
// a part that comes back short tells where they end.

#include <cstddef>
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
 * The pages asked for, in the order asked (the dialog's ranges; none: every
 * page), cut into parts of at most `per_part` pages. As the web view does,
 * a range starting below 0 starts at 0 and one ending before it starts asks
 * for nothing.
 */
class PartPlan {
public:
    PartPlan(std::vector<PageRange> asked, int per_part);

    /** The ranges of the next part (each with its last page), or none once no page is left to ask for. */
    std::optional<std::vector<PageRange>> next();
    /**
     * The part last given by next() came back with `pages` pages (0 when the
     * web view found none of them): fewer than it asked for means that no page
     * from the first one missing on is in the sheet, so later parts leave them out.
     */
    void printed(int pages);
    /** The pages the part last given by next() asked for. */
    int asked() const { return static_cast<int>(current_.size()); }

private:
    std::vector<PageRange> ranges_;
    int per_part_;
    std::size_t range_ = 0;   // the range the next part begins in
    long long offset_ = 0;    // and how far into it
    std::optional<int> end_;  // no page from here on is in the sheet
    std::vector<int> current_; // the pages of the part last given
};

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
 * The printed pages in their order on paper, as positions among the `pages`
 * pages the parts gave: odd are the first, third, …; even the second,
 * fourth, …; reversed from the last; then the copies. Empty when the set
 * holds no page (even of one page).
 */
std::vector<int> sheet_sequence(int pages, const SheetOrder& order);

} // namespace qvn::pdf
