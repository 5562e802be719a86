#include "pdf/pages.hpp"

#include <algorithm>

namespace qvn::pdf {

PartPlan::PartPlan(std::vector<PageRange> asked, int per_part) : per_part_(std::max(1, per_part)) {
    if (asked.empty()) asked.push_back({0, std::nullopt});
    for (PageRange r : asked) {
        r.first = std::max(0, r.first);
        if (r.last && *r.last < r.first) continue;
        ranges_.push_back(r);
    }
}

std::optional<std::vector<PageRange>> PartPlan::next() {
    current_.clear();
    while (static_cast<int>(current_.size()) < per_part_ && range_ < ranges_.size()) {
        const PageRange& r = ranges_[range_];
        const long long page = r.first + offset_;
        if ((r.last && page > *r.last) || (end_ && page >= *end_)) {
            ++range_;
            offset_ = 0;
            continue;
        }
        current_.push_back(static_cast<int>(page));
        ++offset_;
    }
    if (current_.empty()) return std::nullopt;
    // Runs of pages one after another, in the order asked.
    std::vector<PageRange> part;
    for (int page : current_) {
        if (!part.empty() && *part.back().last + 1 == page) part.back().last = page;
        else part.push_back({page, page});
    }
    return part;
}

void PartPlan::printed(int pages) {
    if (pages < 0) pages = 0;
    if (static_cast<std::size_t>(pages) >= current_.size()) return;
    // The web view drops each page past the sheet's end: the ones it gave
    // are the smallest asked, and the next smallest is past the end.
    std::vector<int> sorted = current_;
    std::sort(sorted.begin(), sorted.end());
    const int missing = sorted[static_cast<std::size_t>(pages)];
    end_ = end_ ? std::min(*end_, missing) : missing;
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
