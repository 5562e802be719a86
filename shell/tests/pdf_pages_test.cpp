// Which pages each part of a print asks for, and the order of the printed pages on paper.

#include "pdf/pages.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace qvn::pdf;

namespace {

using Parts = std::vector<std::vector<PageRange>>;

/** Every part the plan gives while the sheet has `sheet_pages` pages, each answered as the web view would. */
Parts parts_of(PartPlan plan, int sheet_pages) {
    Parts out;
    while (auto part = plan.next()) {
        out.push_back(*part);
        int got = 0;
        for (const PageRange& r : *part)
            for (int p = r.first; p <= *r.last; ++p) got += p < sheet_pages ? 1 : 0;
        plan.printed(got);
    }
    return out;
}

PageRange pages(int first, int last) { return {first, last}; }

} // namespace

TEST(PartPlan, CutsTheAskedPagesIntoPartsAndStopsAtTheSheetsEnd) {
    struct Case {
        const char* what;
        std::vector<PageRange> asked;
        int per_part;
        int sheet_pages;
        Parts parts;
    };
    const Case cases[] = {
        {"every page, the last part short", {}, 3, 7, {{pages(0, 2)}, {pages(3, 5)}, {pages(6, 8)}}},
        // The part past the end comes back empty: none after it.
        {"every page, a whole number of parts", {}, 3, 6, {{pages(0, 2)}, {pages(3, 5)}, {pages(6, 8)}}},
        {"one page a part", {}, 1, 2, {{pages(0, 0)}, {pages(1, 1)}, {pages(2, 2)}}},
        {"ranges joined across a part", {pages(1, 2), pages(5, 9)}, 4, 20, {{pages(1, 2), pages(5, 6)}, {pages(7, 9)}}},
        {"ranges in the order asked", {pages(8, 9), pages(0, 1)}, 3, 20, {{pages(8, 9), pages(0, 0)}, {pages(1, 1)}}},
        {"a range past the end asks no more", {pages(2, 3), {10, std::nullopt}}, 2, 5, {{pages(2, 3)}, {pages(10, 11)}}},
        {"a range ending before it starts asks nothing", {pages(5, 2), pages(0, 0)}, 5, 9, {{pages(0, 0)}}},
        {"a range from below 0 starts at 0", {pages(-3, 1)}, 5, 9, {{pages(0, 1)}}},
        {"no part of less than one page", {pages(0, 2)}, 0, 9, {{pages(0, 0)}, {pages(1, 1)}, {pages(2, 2)}}},
    };
    for (const Case& c : cases) EXPECT_EQ(parts_of(PartPlan(c.asked, c.per_part), c.sheet_pages), c.parts) << c.what;
}

TEST(PartPlan, APartShortOfItsPagesEndsTheSheetForLaterRanges) {
    // Pages 4 to 6 and then 0 to 1 of a sheet of 5 pages: page 5 on is missing.
    PartPlan plan({pages(4, 6), pages(0, 1)}, 10);
    ASSERT_EQ(plan.next(), std::optional(std::vector{pages(4, 6), pages(0, 1)}));
    EXPECT_EQ(plan.asked(), 5);
    plan.printed(3);
    EXPECT_EQ(plan.next(), std::nullopt);
}

TEST(SheetSequence, OrdersThePagesAsTheDialogAsks) {
    using V = std::vector<int>;
    struct Case {
        const char* what;
        int pages;
        SheetOrder order;
        V sequence;
    };
    const Case cases[] = {
        {"all", 3, {}, {0, 1, 2}},
        {"odd", 5, {PageSet::odd}, {0, 2, 4}},
        {"even", 5, {PageSet::even}, {1, 3}},
        {"even of one page", 1, {PageSet::even}, {}},
        {"reversed", 3, {PageSet::all, true}, {2, 1, 0}},
        {"copies collated", 2, {PageSet::all, false, 2, true}, {0, 1, 0, 1}},
        {"copies together", 2, {PageSet::all, false, 2, false}, {0, 0, 1, 1}},
        {"odd, reversed, collated copies", 4, {PageSet::odd, true, 2, true}, {2, 0, 2, 0}},
        {"no pages", 0, {}, {}},
        {"copies below one are one", 2, {PageSet::all, false, 0, true}, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(sheet_sequence(c.pages, c.order), c.sequence) << c.what;
}
