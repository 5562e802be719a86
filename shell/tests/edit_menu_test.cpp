// The web view's right-click menu: text edits in a text field, nothing elsewhere.

#include "app/edit_menu.hpp"

#include <gtest/gtest.h>

using qvn::app::kept_menu_items;
using M = qvn::app::MenuItem;

TEST(EditMenu, OutsideATextFieldNothingIsOfferedNotEvenCopy) {
    // What the web view offers on the page: Back, Forward, Stop, Reload; with a selection, Copy.
    EXPECT_TRUE(kept_menu_items(false, {M::other, M::other, M::other, M::other}).empty());
    EXPECT_TRUE(kept_menu_items(false, {M::copy, M::separator, M::other}).empty());
    EXPECT_TRUE(kept_menu_items(false, {}).empty());
}

TEST(EditMenu, InATextFieldOnlyTheTextEditsStayWithTheirSeparators) {
    // The web view's menu in a field: Cut Copy Paste Delete | Select All | Insert Emoji | Unicode ▸
    const std::vector<M> field = {M::cut,        M::copy,      M::paste, M::other,     M::separator,
                                  M::select_all, M::separator, M::other, M::separator, M::other};
    EXPECT_EQ(kept_menu_items(true, field), (std::vector<std::size_t>{0, 1, 2, 4, 5}));
}

TEST(EditMenu, SeparatorsNeverLeadTrailOrDouble) {
    const struct {
        std::vector<M> offered;
        std::vector<std::size_t> kept;
    } cases[] = {
        // Spelling guesses first, then the edits.
        {{M::other, M::other, M::separator, M::cut, M::copy}, {3, 4}},
        // Two separators around a dropped group: one between the kept ones.
        {{M::paste, M::separator, M::other, M::separator, M::select_all}, {0, 1, 4}},
        // Nothing kept after the last separator.
        {{M::copy, M::separator, M::other}, {0}},
        {{M::separator, M::paste_as_plain_text, M::separator}, {1}},
        {{M::other, M::separator, M::other}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(kept_menu_items(true, c.offered), c.kept);
}
