#include "pdf/pages.hpp"

#include <algorithm>

namespace qvn::pdf {

std::vector<int> pages_asked(const std::vector<PageRange>& asked, int pages) {
    std::vector<int> out;
    const auto take = [&](PageRange r) {
        const long long first = std::max(0, r.first);
        const long long last = std::min<long long>(r.last.value_or(pages - 1), pages - 1);
        for (long long p = first; p <= last; ++p) out.push_back(static_cast<int>(p));
    };
    if (asked.empty()) take({0, std::nullopt});
    for (const PageRange& r : asked) take(r);
    return out;
}

std::vector<int> sheet_sequence(int pages, const SheetOrder& order) {
    std::vector<int> chosen;
    const int start = order.set == PageSet::even ? 1 : 0;
    const int step = order.set == PageSet::all ? 1 : 2;
    for (int i = start; i < pages; i += step) chosen.push_back(i);
    if (order.reverse) std::reverse(chosen.begin(), chosen.end());
    const int copies = std::max(1, order.copies);
    std::vector<int> out;
    out.reserve(chosen.size() * static_cast<std::size_t>(copies));
    if (order.collate) {
        for (int c = 0; c < copies; ++c) out.insert(out.end(), chosen.begin(), chosen.end());
    } else {
        for (int page : chosen) out.insert(out.end(), static_cast<std::size_t>(copies), page);
    }
    return out;
}

} // namespace qvn::pdf
