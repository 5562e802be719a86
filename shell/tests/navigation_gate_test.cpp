// A window's view loads only what the shell loads into it.

#include "app/navigation_gate.hpp"

#include <gtest/gtest.h>

using qvn::app::NavigationGate;
using V = NavigationGate::Verdict;

namespace {
constexpr const char* kMain = "qvn://app/index.html";
constexpr const char* kPrint = "qvn://app/index.html?sheet=%2Ftmp%2FShow-print-1.html&paper=A4&w=297&h=210&m=12";
} // namespace

TEST(NavigationGate, AdmitsOnlyTheLoadTheShellStarted) {
    NavigationGate gate;
    // Nothing expected: not even the own page.
    EXPECT_EQ(gate.decide(kMain, ""), V::refused);
    gate.expect(kPrint);
    EXPECT_EQ(gate.decide(kPrint, ""), V::shell_load);
    // While it is under way, every other address stays out, own scheme or not.
    const char* others[] = {
        kMain,
        "qvn://app/index.html?sheet=%2Ftmp%2FShow-print-1.html",
        "qvn://app/index.html?sheet=%2Fhome%2Fu%2FDocuments%2FHamlet.tessary&paper=A4&w=297&h=210&m=12",
        "qvn://app/index.html?",
        "https://example.com/",
        "file:///tmp/Show-print-1.html",
        "about:blank",
        "",
    };
    for (const char* uri : others) EXPECT_EQ(gate.decide(uri, ""), V::refused) << uri;
}

TEST(NavigationGate, OnceThePageStandsEveryLoadIsRefusedTheSameAddressIncluded) {
    NavigationGate gate;
    gate.expect(kMain);
    gate.committed();
    // A dropped copy of the page's own address would reload it and lose the show.
    EXPECT_EQ(gate.decide(kMain, kMain), V::refused);
    EXPECT_EQ(gate.decide(kPrint, kMain), V::refused);
    // The shell's own restart of a page that died is a new expectation.
    gate.expect(std::string(kMain) + "?stopped=1");
    EXPECT_EQ(gate.decide(std::string(kMain) + "?stopped=1", kMain), V::shell_load);
}

TEST(NavigationGate, AJumpToAFragmentOfThePageOnShowLoadsNothingAndPasses) {
    NavigationGate gate;
    const std::string print = kPrint;
    EXPECT_EQ(gate.decide(print + "#cover", print), V::fragment_jump);
    EXPECT_EQ(gate.decide(print + "#fixtures", print + "#cover"), V::fragment_jump);
    // A fragment on another address is a load of that address.
    EXPECT_EQ(gate.decide(std::string(kMain) + "#cover", print), V::refused);
    EXPECT_EQ(gate.decide(print + "&x=1#cover", print), V::refused);
    // No fragment, no jump: the same address again is a reload.
    EXPECT_EQ(gate.decide(print, print), V::refused);
    // Before the first page there is nothing to jump in.
    EXPECT_EQ(gate.decide("#cover", ""), V::refused);
}
