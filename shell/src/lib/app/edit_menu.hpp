#pragma once
// What the web view's own right-click menu may offer. The program is no
// browser: its menu would offer Back, Forward, Stop and Reload, which load
// the page again and lose the show. Outside text fields it offers nothing;
// in a text field only what edits its text.

#include <cstddef>
#include <string_view>
#include <vector>

namespace qvn::app {

/** An item of the web view's menu, as far as the rule tells them apart. */
enum class MenuItem {
    cut,
    copy,
    paste,
    paste_as_plain_text,
    select_all,
    separator,
    other, // navigation, spelling, emoji, input methods, the inspector, links, media …
};

/**
 * The positions of `offered` to keep, in order: in a text field its cut,
 * copy, paste and select all, with a separator kept only between two kept
 * groups; elsewhere none, and then no menu opens.
 */
std::vector<std::size_t> kept_menu_items(bool in_text_field, const std::vector<MenuItem>& offered);

/** The item's name in the automation log. */
std::string_view menu_item_name(MenuItem item);

} // namespace qvn::app
