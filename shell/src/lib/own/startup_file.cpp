#include "own/startup_file.hpp"

#include "core/text.hpp"

#include <filesystem>
#include <system_error>

namespace qvn::own {
namespace {

// Decodes the code point that ends at `end` (exclusive) in valid UTF-8.
char32_t last_code_point(std::string_view s, std::size_t& end) {
    std::size_t start = end - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    const auto* p = reinterpret_cast<const unsigned char*>(s.data()) + start;
    const std::size_t n = end - start;
    char32_t cp;
    if (n == 1) cp = p[0];
    else if (n == 2) cp = ((p[0] & 0x1F) << 6) | (p[1] & 0x3F);
    else if (n == 3) cp = ((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F);
    else cp = ((p[0] & 0x07) << 18) | ((p[1] & 0x3F) << 12) | ((p[2] & 0x3F) << 6) | (p[3] & 0x3F);
    end = start;
    return cp;
}

// The extensions are ASCII, so only code points whose full lower-case
// mapping contains ASCII can decide a match: A–Z (to a–z), U+0130 (to
// "i" + U+0307) and U+212A KELVIN SIGN (to "k"). Every other code point
// lower-cases to non-ASCII text and so ends any match. The lower-cased copy
// is built from the end, as far back as the longest extension needs.
std::u32string lowered_tail(std::string_view s, std::size_t want) {
    std::u32string rev;
    std::size_t end = s.size();
    while (end > 0 && rev.size() < want) {
        const char32_t cp = last_code_point(s, end);
        if (cp >= U'A' && cp <= U'Z') rev.push_back(cp + 32);
        else if (cp == 0x0130) {
            rev.push_back(0x0307);
            rev.push_back(U'i');
        } else if (cp == 0x212A) rev.push_back(U'k');
        else rev.push_back(cp);
    }
    return {rev.rbegin(), rev.rend()};
}

} // namespace

bool names_document(std::string_view arg) {
    if (!is_valid_utf8(arg)) return false;
    std::size_t longest = 0;
    for (std::string_view ext : kDocumentExtensions) longest = std::max(longest, ext.size());
    const std::u32string tail = lowered_tail(arg, longest);
    for (std::string_view ext : kDocumentExtensions) {
        if (tail.size() < ext.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < ext.size() && match; ++i)
            match = tail[tail.size() - ext.size() + i] == static_cast<char32_t>(ext[i]);
        if (match) return true;
    }
    return false;
}

std::string startup_argument_path(const std::string& arg) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(arg, ec);
    if (ec) return arg;
    p = p.lexically_normal();
    // The folders canonical (links and ".." resolved against the working folder), the name as given.
    if (p.has_parent_path() && p.has_filename()) {
        const std::filesystem::path folder = std::filesystem::weakly_canonical(p.parent_path(), ec);
        if (!ec) p = folder / p.filename();
    }
    return p.string();
}

std::optional<std::string> startup_file(const std::vector<std::string>& process_args) {
    if (process_args.size() < 2) return std::nullopt;
    const std::string& first = process_args[1];
    if (!names_document(first)) return std::nullopt;
    return first;
}

} // namespace qvn::own
