// Which of a print's pages go into its PDF, and their order on paper.

#include "pdf/pages.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

using namespace qvn::pdf;

namespace {

PageRange pages(int first, int last) { return {first, last}; }

} // namespace

TEST(PagesAsked, TakesTheAskedPagesOfTheSheetInTheOrderAsked) {
    using V = std::vector<int>;
    struct Case {
        const char* what;
        std::vector<PageRange> asked;
        int sheet_pages;
        V pages;
    };
    const Case cases[] = {
        {"every page", {}, 4, {0, 1, 2, 3}},
        {"no page of an empty sheet", {}, 0, {}},
        {"ranges in the order asked", {pages(8, 9), pages(0, 1)}, 20, {8, 9, 0, 1}},
        {"a range cut at the sheet's end", {pages(2, 3), {3, std::nullopt}}, 5, {2, 3, 3, 4}},
        {"a range past the end gives nothing", {pages(7, 9), pages(0, 0)}, 5, {0}},
        {"a range ending before it starts asks nothing", {pages(5, 2), pages(0, 0)}, 9, {0}},
        {"a range from below 0 starts at 0", {pages(-3, 1)}, 9, {0, 1}},
    };
    for (const Case& c : cases) EXPECT_EQ(pages_asked(c.asked, c.sheet_pages), c.pages) << c.what;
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
