#include "access/glob.hpp"

#include <gtest/gtest.h>

namespace qvn::access {
namespace {

struct GlobCase {
    const char* pattern;
    GlobPattern::Mode mode;
    const char* subject;
    bool matches;
};

constexpr auto P = GlobPattern::Mode::path;
constexpr auto A = GlobPattern::Mode::address;

void PrintTo(const GlobCase& c, std::ostream* os) { *os << c.pattern << " ~ " << c.subject; }

class GlobTable : public ::testing::TestWithParam<GlobCase> {};

TEST_P(GlobTable, Matches) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(GlobPattern(c.pattern, c.mode).matches(c.subject), c.matches)
        << c.pattern << " vs " << c.subject;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GlobTable,
    ::testing::Values(
        // "**" covers what lies below a folder, never the folder itself
        GlobCase{"/home/u/**", P, "/home/u/a", true}, GlobCase{"/home/u/**", P, "/home/u/a/b/c.txt", true},
        GlobCase{"/home/u/**", P, "/home/u", false}, GlobCase{"/home/u/**", P, "/home/uv/a", false},
        GlobCase{"/home/u/**", P, "/home", false},
        // "**/" in the middle: any number of components, none included
        GlobCase{"/d/**/*.tmp-*", P, "/d/x.tmp-1", true}, GlobCase{"/d/**/*.tmp-*", P, "/d/a/b/x.tmp-17", true},
        GlobCase{"/d/**/*.tmp-*", P, "/d/a/x.tessary", false}, GlobCase{"/d/**/*.tmp-*", P, "/d/.tmp-", true},
        GlobCase{"/d/**/*.tmp-*", P, "/d/a.tmp-/b", false}, GlobCase{"/d/**/*.tmp-*", P, "/d", false},
        // "*" and "?" stay within a component
        GlobCase{"/d/*", P, "/d/a", true}, GlobCase{"/d/*", P, "/d/a/b", false}, GlobCase{"/d/*", P, "/d/", true},
        GlobCase{"/d/a?c", P, "/d/abc", true}, GlobCase{"/d/a?c", P, "/d/a/c", false},
        GlobCase{"/d/autosave.json.tmp-*", P, "/d/autosave.json.tmp-1700000000000", true},
        GlobCase{"/d/autosave.json.tmp-*", P, "/d/autosave.json", false},
        // names beginning with "." are matched like any other
        GlobCase{"/d/*", P, "/d/.hidden", true}, GlobCase{"/d/**", P, "/d/.git/config", true},
        // "/" and "\" alike
        GlobCase{"/d/**", P, "\\d\\a", true}, GlobCase{"C:\\Users\\u\\**", P, "C:/Users/u/x", true},
        // this file system tells letter case apart: so do the patterns
        GlobCase{"/home/u/**", P, "/HOME/U/X", false}, GlobCase{"/home/u/Docs/**", P, "/home/u/DOCS/x", false},
        GlobCase{"/d/Пётр/**", P, "/d/пётр/x", false}, GlobCase{"/d/é", P, "/d/É", false},
        // classes
        GlobCase{"/d/[abc].txt", P, "/d/b.txt", true}, GlobCase{"/d/[a-c].txt", P, "/d/d.txt", false},
        GlobCase{"/d/[!a-c].txt", P, "/d/d.txt", true}, GlobCase{"/d/[!a-c].txt", P, "/d/a.txt", false},
        GlobCase{"/d/[a-c].txt", P, "/d/B.txt", false}, GlobCase{"/d/[!/]", P, "/d//", false},
        GlobCase{"/d/[]]", P, "/d/]", true}, GlobCase{"/d/[[]", P, "/d/[", true},
        GlobCase{"/d/[ab", P, "/d/[ab", true}, GlobCase{"/d/[ё]", P, "/d/ё", true},
        // addresses: case-sensitive, "*" crosses "/"
        GlobCase{"https://*", A, "https://example.org/a/b?c#d", true}, GlobCase{"https://*", A, "HTTPS://example.org", false},
        GlobCase{"https://*", A, "http://example.org", false}, GlobCase{"mailto:*", A, "mailto:a@b.c", true},
        GlobCase{"mailto:*", A, " mailto:a@b.c", false}, GlobCase{"a?c", A, "a/c", true},
        // labels
        GlobCase{"main", A, "main", true}, GlobCase{"main", A, "Main", false}, GlobCase{"main", A, "main ", false},
        GlobCase{"main", A, "mai", false}));

TEST(GlobPattern, FoldsAToZOnlyWhereTheFileSystemDoes) {
    EXPECT_FALSE(kPathsFoldCase);
    struct Case {
        const char* pattern;
        const char* subject;
        bool folded, exact;
    };
    for (const Case& c : {Case{"/home/u/**", "/HOME/U/X", true, false}, Case{"/d/Пётр/**", "/D/Пётр/x", true, false},
                          Case{"/d/Пётр/**", "/d/пётр/x", false, false}, Case{"/d/Straße", "/d/STRASSE", false, false},
                          Case{"/d/[a-c].txt", "/d/B.txt", true, false}, Case{"/d/[!a-c].txt", "/d/B.txt", false, true},
                          Case{"/d/x", "/d/x", true, true}}) {
        EXPECT_EQ(GlobPattern::path(c.pattern, true).matches(c.subject), c.folded) << c.pattern << " vs " << c.subject;
        EXPECT_EQ(GlobPattern::path(c.pattern, false).matches(c.subject), c.exact) << c.pattern << " vs " << c.subject;
    }
}

TEST(EscapeGlob, EveryWildcardStandsForItself) {
    const std::string name = "/d/show [v2]*?.tessary";
    const auto escaped = escape_glob(name);
    EXPECT_EQ(escaped, "/d/show [[]v2[]][*][?].tessary");
    const auto g = GlobPattern::path(escaped);
    EXPECT_TRUE(g.matches(name));
    EXPECT_FALSE(g.matches("/d/show v.tessary"));
    EXPECT_FALSE(g.matches("/d/show [v2]xy.tessary"));
}

TEST(DecodeUtf8, InvalidBytesStillCompareExactly) {
    const std::string bad = "/d/\xff\xfe";
    EXPECT_TRUE(GlobPattern::path(bad).matches(bad));
    EXPECT_FALSE(GlobPattern::path(bad).matches("/d/\xff\xfd"));
    EXPECT_TRUE(GlobPattern::path("/d/??").matches(bad));
}

TEST(GlobPattern, ManyStarsStayFast) {
    const std::string subject(2000, 'a');
    EXPECT_FALSE(GlobPattern::path("/*a*a*a*a*a*a*a*a*b").matches("/" + subject));
}

} // namespace
} // namespace qvn::access
