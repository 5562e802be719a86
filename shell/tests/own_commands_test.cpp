#include "fakes.hpp"
#include "own/own_commands.hpp"
#include "own/startup_file.hpp"
#include "own/view_picture.hpp"
#include "pdf/print_sheet.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <chrono>
#include <thread>

using namespace qvn;
using namespace qvn::channel;
using namespace qvn::testing;

namespace {

std::optional<std::string> startup(std::vector<std::string> rest) {
    rest.insert(rest.begin(), "/usr/bin/quorvane-desktop");
    return own::startup_file(rest);
}

Request request(const std::string& cmd, nlohmann::json args, std::unique_ptr<ReplySink> s) {
    Request r;
    r.command = cmd;
    r.args = std::move(args);
    r.caller = {"print", "print", "qvn://app/index.html?sheet=x"};
    r.reply = Reply(std::move(s), Transport::json, cmd);
    return r;
}

void wait_until(const std::function<bool()>& ready) {
    for (int i = 0; i < 400 && !ready(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

} // namespace

TEST(StartupFile, AnswersTheFirstArgumentAsTypedWhenItNamesADocument) {
    const std::pair<std::vector<std::string>, std::optional<std::string>> cases[] = {
        {{"C:\\Shows\\Play.TESSARY"}, "C:\\Shows\\Play.TESSARY"},
        {{"/home/u/Шоу/Сцена.Tessary"}, "/home/u/Шоу/Сцена.Tessary"},
        {{"show.pallomir"}, "show.pallomir"},
        {{"show.Quorvane"}, "show.Quorvane"},
        {{".tessary"}, ".tessary"},
        {{"show.tessary", "other.tessary"}, "show.tessary"},
        {{"show.tessary.bak"}, std::nullopt},
        {{"--open", "show.tessary"}, std::nullopt},
        {{}, std::nullopt},
        {{""}, std::nullopt},
        {{"tessary"}, std::nullopt},
        {{"show.ｔｅｓｓａｒｙ"}, std::nullopt}, // full-width letters lower-case to full-width ones
        {{"show\xFF.tessary"}, std::nullopt},   // not UTF-8: not a text
    };
    for (const auto& [args, want] : cases) EXPECT_EQ(startup(args), want) << (args.empty() ? "(none)" : args[0]);
}

TEST(StartupFile, LowerCasingIsTheFullUnicodeMapping) {
    // U+0130 lower-cases to "i" + U+0307, so ".PALLOMİR" does not end in ".pallomir".
    EXPECT_FALSE(own::names_document("a.PALLOM\xC4\xB0R"));
    EXPECT_TRUE(own::names_document("a.PALLOMIR"));
    // Greek capitals before the extension do not matter (final-sigma rule included).
    EXPECT_TRUE(own::names_document("\xCE\xA3\xCE\xA3.QUORVANE"));
}

class OwnCommandsTest : public ::testing::Test {
protected:
    std::shared_ptr<Answer> call(const own::OwnCommands& own, const std::string& cmd, nlohmann::json args,
                                 bool* handled = nullptr) {
        auto [s, a] = sink();
        Request r = request(cmd, std::move(args), std::move(s));
        const bool h = own.dispatch(r, services);
        if (handled) *handled = h;
        return a;
    }
    FakeServices services;
};

TEST_F(OwnCommandsTest, TheThreeSmallCommandsAnswerAtOnce) {
    const own::OwnCommands own({"/bin/q", "/d/Show.TESSARY"}, {});
    EXPECT_EQ(call(own, "get_startup_file", {{"ignored", 1}})->text, "\"/d/Show.TESSARY\"");
    EXPECT_EQ(call(own, "bookmark_create", {{"path", "/d/x"}})->text, "null");
    const auto open = call(own, "bookmark_open", {{"bookmark", "bm"}});
    EXPECT_EQ(open->kind, Answer::error);
    EXPECT_EQ(open->text, "закладки нужны только на macOS");
    const own::OwnCommands none({"/bin/q"}, {});
    EXPECT_EQ(call(none, "get_startup_file", nlohmann::json::object())->text, "null");
}

TEST_F(OwnCommandsTest, ArgumentErrorsComeBeforeTheCommandsOwnAnswer) {
    const own::OwnCommands own({"/bin/q"}, {});
    const auto no_path = call(own, "bookmark_create", nlohmann::json::object());
    EXPECT_EQ(no_path->kind, Answer::error);
    EXPECT_EQ(no_path->text, "invalid args `path` for command `bookmark_create`: missing required key `path`");
    EXPECT_EQ(call(own, "bookmark_create", {{"path", 3}})->text,
              "invalid args `path` for command `bookmark_create`: expected a string, got a number");
    const auto no_bm = call(own, "bookmark_open", {{"path", "x"}});
    EXPECT_EQ(no_bm->text, "invalid args `bookmark` for command `bookmark_open`: missing required key `bookmark`");
}

TEST_F(OwnCommandsTest, OtherNamesAreNotHandledAndLeftUnanswered) {
    const own::OwnCommands own({"/bin/q"}, {});
    for (const char* name : {"Get_Startup_File", "get_startup_file ", "print", "plugin:fs|file_read", ""}) {
        bool handled = true;
        auto [s, a] = sink();
        Request r = request(name, nlohmann::json::object(), std::move(s));
        handled = own.dispatch(r, services);
        EXPECT_FALSE(handled) << name;
        EXPECT_FALSE(r.reply.answered()) << name;
        r.reply.hold(); // keep the test's reply from answering on its own
    }
}

TEST_F(OwnCommandsTest, PrintSheetGoesToTheTaskRunnerUnread) {
    std::atomic<int> ran{0};
    std::thread::id task_thread;
    const own::OwnCommands own({"/bin/q"}, [&](Request r, HostServices& s) {
        task_thread = std::this_thread::get_id();
        pdf::run_print_sheet(std::move(r), s, [](const pdf::PrintSheetArgs&) {
            return pdf::PrintHandOver{pdf::PrintHandOver::Outcome::posted, {}};
        });
        ++ran;
    });
    bool handled = false;
    // widthMm is missing: accepted here, failed later by the task.
    const auto a = call(own, "print_sheet", {{"label", "print"}, {"heightMm", 297}, {"marginMm", 10}}, &handled);
    EXPECT_TRUE(handled);
    wait_until([&] { return ran.load() == 1; });
    EXPECT_NE(task_thread, std::this_thread::get_id());
    EXPECT_EQ(a->kind, Answer::error);
    EXPECT_EQ(a->text, "invalid args `widthMm` for command `print_sheet`: missing required key `widthMm`");
}

TEST_F(OwnCommandsTest, PrintSheetAnswersFromTheMainThreadHandOver) {
    pdf::PrintSheetArgs seen;
    const auto run = [&](pdf::PrintHandOver outcome, nlohmann::json args) {
        auto [s, a] = sink();
        pdf::run_print_sheet(request("print_sheet", std::move(args), std::move(s)), services,
                             [outcome, &seen](const pdf::PrintSheetArgs& p) {
                                 seen = p;
                                 return outcome;
                             });
        EXPECT_EQ(a->kind, Answer::none); // nothing before the main thread runs
        services.drain();
        return a;
    };
    const nlohmann::json args = {{"label", "print"}, {"widthMm", 210}, {"heightMm", 297.0}, {"marginMm", 12.5}};
    EXPECT_EQ(run({pdf::PrintHandOver::Outcome::posted, {}}, args)->text, "null");
    // The paper travels to the platform part, which gives it to the page setup.
    EXPECT_EQ(seen.label, "print");
    EXPECT_EQ(seen.width_mm, 210);
    EXPECT_EQ(seen.height_mm, 297);
    EXPECT_EQ(seen.margin_mm, 12.5);
    EXPECT_EQ(run({pdf::PrintHandOver::Outcome::no_window, {}}, args)->text, "окно «print» не найдено");
    EXPECT_EQ(run({pdf::PrintHandOver::Outcome::failed, "no printer"}, args)->text, "печать отказала: no printer");
    // The label is read first, then the three numbers, in order.
    auto [s, a] = sink();
    pdf::run_print_sheet(request("print_sheet", {{"widthMm", "210"}}, std::move(s)), services, {});
    EXPECT_EQ(a->text, "invalid args `label` for command `print_sheet`: missing required key `label`");
    auto [s2, b] = sink();
    pdf::run_print_sheet(request("print_sheet", {{"label", "print"}, {"widthMm", "210"}}, std::move(s2)), services, {});
    EXPECT_EQ(b->text, "invalid args `widthMm` for command `print_sheet`: expected a number, got a string");
}

TEST_F(OwnCommandsTest, PrintPartReadsWholeNumbersAndAnswersFromTheMainThread) {
    pdf::PrintPartArgs seen;
    const auto run = [&](nlohmann::json args, pdf::PrintHandOver outcome = {pdf::PrintHandOver::Outcome::posted, {}}) {
        auto [s, a] = sink();
        pdf::run_print_sheet(request("print_part", std::move(args), std::move(s)), services, {},
                             [outcome, &seen](const pdf::PrintPartArgs& p) {
                                 seen = p;
                                 return outcome;
                             });
        services.drain();
        return *a;
    };
    EXPECT_EQ(run({{"label", "print"}, {"part", 3}, {"keep", 41}, {"done", true}}).text, "null");
    EXPECT_EQ(seen.label, "print");
    EXPECT_EQ(seen.part, 3);
    EXPECT_EQ(seen.keep, 41);
    EXPECT_TRUE(seen.done);
    // Without `done` the part is printed.
    EXPECT_EQ(run({{"label", "print"}, {"part", 1}, {"keep", 0}}).text, "null");
    EXPECT_FALSE(seen.done);
    EXPECT_EQ(run({{"label", "print"}, {"part", 2}, {"keep", 1}}, {pdf::PrintHandOver::Outcome::failed, "no print waits"}).text,
              "печать отказала: no print waits");
    struct Case {
        nlohmann::json args;
        const char* text;
    };
    const Case cases[] = {
        {{{"part", 1}, {"keep", 0}}, "invalid args `label` for command `print_part`: missing required key `label`"},
        {{{"label", "print"}, {"part", 0}, {"keep", 0}}, "invalid args `part` for command `print_part`: a whole number from 1"},
        {{{"label", "print"}, {"part", 1.5}, {"keep", 0}}, "invalid args `part` for command `print_part`: a whole number from 1"},
        {{{"label", "print"}, {"part", 1e12}, {"keep", 0}}, "invalid args `part` for command `print_part`: a whole number from 1"},
        {{{"label", "print"}, {"part", 2}, {"keep", -1}}, "invalid args `keep` for command `print_part`: a whole number from 0"},
        {{{"label", "print"}, {"part", 2}, {"keep", "3"}}, "invalid args `keep` for command `print_part`: expected a number, got a string"},
        {{{"label", "print"}, {"part", 2}, {"keep", 3}, {"done", "yes"}},
         "invalid args `done` for command `print_part`: expected a boolean, got a string"},
    };
    for (const Case& c : cases) {
        const Answer a = run(c.args);
        EXPECT_EQ(a.kind, Answer::error) << c.args.dump();
        EXPECT_EQ(a.text, c.text) << c.args.dump();
    }
}

TEST_F(OwnCommandsTest, PrintSheetRefusesAViewThatCannotPrint) {
    const auto run = [&](pdf::PrintTarget target) {
        auto [s, a] = sink();
        pdf::run_print_sheet(request("print_sheet", {{"label", "print"}, {"widthMm", 297}, {"heightMm", 210}, {"marginMm", 12}},
                                     std::move(s)),
                             services, [target](const pdf::PrintSheetArgs&) { return pdf::hand_over_for(target); });
        services.drain();
        return *a;
    };
    EXPECT_EQ(run({true, true, true}).text, "null");
    EXPECT_EQ(run({false, true, true}).text, "окно «print» не найдено");
    EXPECT_EQ(run({true, false, true}).text, "печать отказала: the message loop has ended");
    // Not realised: WebKit would drop the request, so the page hears of it instead of success.
    const Answer hidden = run({true, true, false});
    EXPECT_EQ(hidden.kind, Answer::error);
    EXPECT_EQ(hidden.text, "печать отказала: the web view is not shown, so it cannot print");
}

TEST(StartupArgument, IsMadeAbsoluteWithCanonicalFoldersAgainstTheWorkingFolder) {
    namespace fs = std::filesystem;
    const fs::path root = fs::canonical(fs::temp_directory_path()) / ("qvn-start-" + std::to_string(::getpid()));
    fs::create_directories(root / "shows" / "work");
    fs::create_symlink(root / "shows", root / "alias");
    const fs::path before = fs::current_path();
    fs::current_path(root / "shows" / "work");
    EXPECT_EQ(own::startup_argument_path("../show.tessary"), (root / "shows" / "show.tessary").string());
    EXPECT_EQ(own::startup_argument_path("./a/../b.tessary"), (root / "shows" / "work" / "b.tessary").string());
    EXPECT_EQ(own::startup_argument_path("../../alias/x.tessary"), (root / "shows" / "x.tessary").string());
    EXPECT_EQ(own::startup_argument_path((root / "shows" / "y.tessary").string()), (root / "shows" / "y.tessary").string());
    fs::current_path(before);
    fs::remove_all(root);
}

TEST_F(OwnCommandsTest, ClipboardImageRunsItsTaskOnTheMainThreadOrAnswersNoBytes) {
    const auto binary_call = [&](const own::OwnCommands& own) {
        auto a = std::make_shared<Answer>();
        Request r;
        r.command = "clipboard_image";
        r.reply = Reply(std::make_unique<RecordingSink>(a), Transport::binary, "clipboard_image");
        EXPECT_TRUE(own.dispatch(r, services));
        return a;
    };
    const own::OwnCommands without({"/bin/q"}, {});
    const auto empty = binary_call(without);
    EXPECT_EQ(empty->kind, Answer::bytes);
    EXPECT_EQ(empty->text, "");

    const own::OwnCommands with({"/bin/q"}, {}, [](Reply reply) { reply.resolve_bytes(Bytes{'P', 'N', 'G'}); });
    const auto picture = binary_call(with);
    EXPECT_EQ(picture->kind, Answer::none); // nothing before the main thread runs
    services.drain();
    EXPECT_EQ(picture->kind, Answer::bytes);
    EXPECT_EQ(picture->text, "PNG");
}

TEST_F(OwnCommandsTest, ViewPictureReadsItsRectangleThenRunsOnTheMainThread) {
    int ran = 0;
    const own::OwnCommands with({"/bin/q"}, {}, {}, [&](Request r, HostServices&) {
        ++ran;
        r.reply.resolve_bytes(Bytes{1, 2});
    });
    const auto bad = call(with, "view_picture", {{"x", 0}, {"y", 0}, {"width", "9"}, {"height", 4}});
    EXPECT_EQ(bad->text, "invalid args `width` for command `view_picture`: expected a number, got a string");
    const auto missing = call(with, "view_picture", {{"x", 0}, {"y", 0}, {"width", 9}});
    EXPECT_EQ(missing->text, "invalid args `height` for command `view_picture`: missing required key `height`");
    services.drain();
    EXPECT_EQ(ran, 0);
    const auto good = call(with, "view_picture", {{"x", 0}, {"y", 0}, {"width", 9}, {"height", 4}});
    EXPECT_EQ(good->kind, Answer::none); // nothing before the main thread runs
    services.drain();
    EXPECT_EQ(ran, 1);
    const own::OwnCommands without({"/bin/q"}, {});
    EXPECT_EQ(call(without, "view_picture", {{"x", 0}, {"y", 0}, {"width", 9}, {"height", 4}})->text, "no picture of the view here");
}

TEST(ViewPicture, TheRectangleMustLieWholeInTheViewOnDevicePixels) {
    struct Case {
        double x, y, w, h, zoom;
        int scale;
        bool ok;
        const char* why;
    };
    const Case cases[] = {
        {12, 12, 1249, 187, 1, 1, true, ""},
        {12, 12, 1249, 187, 1, 2, true, ""},
        {12.5, 12, 100, 20, 1, 2, true, ""},         // half a pixel is a whole device pixel at twice
        {12.5, 12, 100, 20, 1, 1, false, "the rectangle does not lie on device pixels"},
        {10, 10, 100, 20, 1.1, 1, true, ""},          // the page zoom makes whole pixels of these
        {10, 10, 101, 20, 1.1, 1, false, "the rectangle does not lie on device pixels"},
        {0, 0, 1280, 800, 1, 1, true, ""},
        {0, 0, 1281, 800, 1, 1, false, "the rectangle is not within the view"},
        {-1, 0, 10, 10, 1, 1, false, "the rectangle is not within the view"},
        {0, 0, 0, 10, 1, 1, false, "the rectangle is not within the view"},
        {0, 0, std::nan(""), 10, 1, 1, false, "the rectangle is no number"},
        {0, 0, 1e300, 10, 1, 1, false, "the rectangle is not within the view"},
        {0, 0, 10, 10, 0, 1, false, "the view has no size"},
    };
    for (const Case& c : cases) {
        std::string why;
        const auto r = own::picture_rect(c.x, c.y, c.w, c.h, c.zoom, c.scale, 1280, 800, why);
        EXPECT_EQ(r.has_value(), c.ok) << c.x << " " << c.w << " " << c.zoom << " " << c.scale;
        if (!c.ok) {
            EXPECT_EQ(why, c.why);
        }
    }
    std::string why;
    const auto twice = own::picture_rect(12.5, 12, 100, 20, 1, 2, 1280, 800, why);
    ASSERT_TRUE(twice);
    EXPECT_EQ(twice->x, 12.5);
    EXPECT_EQ(twice->width, 200);
    EXPECT_EQ(twice->height, 40);
}

TEST(ViewPicture, PixelsGoOutAsStraightRgbaUnderTheirSize) {
    // Cairo's ARGB32 words, premultiplied: opaque orange, half-covered white, clear; a row of 3 with 4 bytes to spare.
    const std::uint32_t words[] = {0xffff8000u, 0x80808080u, 0x00000000u, 0xdeadbeefu};
    std::uint8_t pixels[16];
    std::memcpy(pixels, words, sizeof pixels);
    const Bytes out = own::rgba_picture(pixels, 16, 3, 1);
    const Bytes want = {3, 0, 0, 0, 1, 0, 0, 0, 0xff, 0x80, 0x00, 0xff, 0xff, 0xff, 0xff, 0x80, 0, 0, 0, 0};
    EXPECT_EQ(out, want);
}
