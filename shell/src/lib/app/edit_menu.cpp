#include "app/edit_menu.hpp"

namespace qvn::app {

std::vector<std::size_t> kept_menu_items(bool in_text_field, const std::vector<MenuItem>& offered) {
    std::vector<std::size_t> kept;
    if (!in_text_field) return kept;
    // A separator met since the last kept item: kept once another item follows it.
    constexpr std::size_t none = static_cast<std::size_t>(-1);
    std::size_t separator = none;
    for (std::size_t i = 0; i < offered.size(); ++i) {
        switch (offered[i]) {
        case MenuItem::separator:
            if (!kept.empty() && separator == none) separator = i;
            break;
        case MenuItem::other:
            break;
        default:
            if (separator != none) kept.push_back(separator);
            separator = none;
            kept.push_back(i);
        }
    }
    return kept;
}

std::string_view menu_item_name(MenuItem item) {
    switch (item) {
    case MenuItem::cut: return "cut";
    case MenuItem::copy: return "copy";
    case MenuItem::paste: return "paste";
    case MenuItem::paste_as_plain_text: return "paste as plain text";
    case MenuItem::select_all: return "select all";
    case MenuItem::separator: return "separator";
    case MenuItem::other: return "other";
    }
    return "other";
}

} // namespace qvn::app
