#pragma once
// Shell-style glob patterns for scope paths, addresses and window labels.
//
// Path mode: "/" and "\" are one separator; "*", "?" and classes never match
// it; "**" as a whole component matches any number of components (a trailing
// one at least one); letters A-Z match either case only where the file
// system folds them (kPathsFoldCase), nothing else is ever folded.
// Address mode (also labels): case-sensitive, wildcards match any character.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qvn::access {

/** Whether this system's file systems fold A-Z: here "DOCS" and "Docs" are two folders. */
#if defined(_WIN32) || defined(__APPLE__)
inline constexpr bool kPathsFoldCase = true;
#else
inline constexpr bool kPathsFoldCase = false;
#endif

class GlobPattern {
public:
    enum class Mode { path, address };

    static GlobPattern path(std::string_view text, bool fold_case = kPathsFoldCase) {
        return GlobPattern(text, Mode::path, fold_case);
    }
    static GlobPattern address(std::string_view text) { return GlobPattern(text, Mode::address); }

    GlobPattern(std::string_view text, Mode mode, bool fold_case = kPathsFoldCase);

    bool matches(std::string_view subject) const;
    const std::string& text() const { return text_; }
    Mode mode() const { return mode_; }

private:
    enum class Kind : std::uint8_t { literal, separator, one, run, set, any_dirs, below };
    struct Token {
        Token(Kind k, char32_t c = 0) : kind(k), ch(c) {}
        Kind kind;
        char32_t ch = 0;
        bool negated = false;
        std::vector<std::pair<char32_t, char32_t>> ranges;
    };

    bool set_matches(const Token& t, char32_t c) const;
    bool match_from(std::size_t ti, std::size_t si, const std::u32string& s, std::vector<std::uint8_t>& memo) const;

    std::string text_;
    Mode mode_;
    bool fold_; // path mode only
    std::vector<Token> tokens_;
};

/** Makes every "*", "?", "[" and "]" of `text` stand for itself (a one-character class). */
std::string escape_glob(std::string_view text);

/** UTF-8 to code points; a byte that is not valid UTF-8 becomes U+DC00 + byte, so it still compares exactly. */
std::u32string decode_utf8(std::string_view text);

} // namespace qvn::access
