#include "access/glob.hpp"

namespace qvn::access {

namespace {

bool is_sep(char32_t c) { return c == U'/' || c == U'\\'; }

char32_t fold_ascii(char32_t c) { return (c >= U'A' && c <= U'Z') ? c + 32 : c; }

} // namespace

std::u32string decode_utf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        int len = 0;
        char32_t cp = 0;
        if (b < 0x80) { len = 1; cp = b; }
        else if ((b & 0xE0) == 0xC0) { len = 2; cp = b & 0x1F; }
        else if ((b & 0xF0) == 0xE0) { len = 3; cp = b & 0x0F; }
        else if ((b & 0xF8) == 0xF0) { len = 4; cp = b & 0x07; }
        bool ok = len > 0 && i + len <= n;
        for (int k = 1; ok && k < len; ++k) {
            if ((p[i + k] & 0xC0) != 0x80) ok = false;
            else cp = (cp << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms and surrogates are kept as raw bytes too.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && (cp < 0x10000 || cp > 0x10FFFF)) ||
                   (cp >= 0xD800 && cp <= 0xDFFF)))
            ok = false;
        if (!ok) {
            out.push_back(0xDC00 + b);
            ++i;
        } else {
            out.push_back(cp);
            i += len;
        }
    }
    return out;
}

std::string escape_glob(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (char c : text) {
        if (c == '*' || c == '?' || c == '[' || c == ']') {
            out += '[';
            out += c;
            out += ']';
        } else {
            out += c;
        }
    }
    return out;
}

GlobPattern::GlobPattern(std::string_view text, Mode mode, bool fold_case)
    : text_(text), mode_(mode), fold_(mode == Mode::path && fold_case) {
    const std::u32string p = decode_utf8(text);
    const bool path = mode == Mode::path;
    const std::size_t n = p.size();
    std::size_t i = 0;
    while (i < n) {
        const char32_t c = p[i];
        const bool at_component_start = i == 0 || is_sep(p[i - 1]);
        if (path && c == U'*' && i + 1 < n && p[i + 1] == U'*' && at_component_start &&
            (i + 2 == n || is_sep(p[i + 2]))) {
            if (i + 2 == n) {
                tokens_.push_back({Kind::below});
                i += 2;
            } else {
                tokens_.push_back({Kind::any_dirs});
                i += 3; // the separator after "**" belongs to it
            }
            continue;
        }
        if (c == U'*') {
            // Runs of stars inside a component are one star.
            if (tokens_.empty() || tokens_.back().kind != Kind::run) tokens_.push_back({Kind::run});
            ++i;
            continue;
        }
        if (c == U'?') {
            tokens_.push_back({Kind::one});
            ++i;
            continue;
        }
        if (c == U'[') {
            std::size_t j = i + 1;
            Token t{Kind::set};
            if (j < n && p[j] == U'!') {
                t.negated = true;
                ++j;
            }
            bool first = true;
            bool closed = false;
            while (j < n) {
                if (p[j] == U']' && !first) {
                    closed = true;
                    break;
                }
                first = false;
                char32_t lo = p[j];
                if (j + 2 < n && p[j + 1] == U'-' && p[j + 2] != U']') {
                    t.ranges.emplace_back(lo, p[j + 2]);
                    j += 3;
                } else {
                    t.ranges.emplace_back(lo, lo);
                    ++j;
                }
            }
            if (closed) {
                tokens_.push_back(std::move(t));
                i = j + 1;
                continue;
            }
            // An unclosed bracket stands for itself.
        }
        if (path && is_sep(c)) tokens_.push_back({Kind::separator});
        else tokens_.push_back({Kind::literal, fold_ ? fold_ascii(c) : c});
        ++i;
    }
}

bool GlobPattern::set_matches(const Token& t, char32_t c) const {
    if (mode_ == Mode::path && is_sep(c)) return false;
    auto in = [&](char32_t x) {
        for (auto [lo, hi] : t.ranges)
            if (x >= lo && x <= hi) return true;
        return false;
    };
    bool hit = in(c);
    if (!hit && fold_) {
        if (c >= U'A' && c <= U'Z') hit = in(c + 32);
        else if (c >= U'a' && c <= U'z') hit = in(c - 32);
    }
    return hit != t.negated;
}

bool GlobPattern::match_from(std::size_t ti, std::size_t si, const std::u32string& s,
                             std::vector<std::uint8_t>& memo) const {
    const std::size_t width = s.size() + 1;
    std::uint8_t& m = memo[ti * width + si];
    if (m) return m == 2;
    bool result = false;
    const bool path = mode_ == Mode::path;
    if (ti == tokens_.size()) {
        result = si == s.size();
    } else {
        const Token& t = tokens_[ti];
        switch (t.kind) {
        case Kind::literal:
            result = si < s.size() && (fold_ ? fold_ascii(s[si]) : s[si]) == t.ch && !(path && is_sep(s[si])) &&
                     match_from(ti + 1, si + 1, s, memo);
            break;
        case Kind::separator:
            result = si < s.size() && is_sep(s[si]) && match_from(ti + 1, si + 1, s, memo);
            break;
        case Kind::one:
            result = si < s.size() && !(path && is_sep(s[si])) && match_from(ti + 1, si + 1, s, memo);
            break;
        case Kind::set:
            result = si < s.size() && set_matches(t, s[si]) && match_from(ti + 1, si + 1, s, memo);
            break;
        case Kind::run:
            for (std::size_t k = si;; ++k) {
                if (match_from(ti + 1, k, s, memo)) {
                    result = true;
                    break;
                }
                if (k == s.size() || (path && is_sep(s[k]))) break;
            }
            break;
        case Kind::any_dirs:
            // Zero components, or any run of whole components with their separators.
            result = match_from(ti + 1, si, s, memo);
            for (std::size_t k = si; !result && k < s.size(); ++k)
                if (is_sep(s[k]) && k > si) result = match_from(ti + 1, k + 1, s, memo);
            break;
        case Kind::below:
            // Always the last token: something strictly below, so at least one character remains.
            result = si < s.size();
            break;
        }
    }
    m = result ? 2 : 1;
    return result;
}

bool GlobPattern::matches(std::string_view subject) const {
    const std::u32string s = decode_utf8(subject);
    std::vector<std::uint8_t> memo((tokens_.size() + 1) * (s.size() + 1), 0);
    return match_from(0, 0, s, memo);
}

} // namespace qvn::access
