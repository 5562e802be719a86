// What the printing page hears of a job in a printer's queue.

#include "pdf/printer_job.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace qvn::pdf;

TEST(JobWatch, TellsByTheStatesTheJobWentThrough) {
    using S = JobState;
    using T = JobStep;
    struct Case {
        const char* what;
        std::vector<S> states;
        std::vector<T> steps;
    };
    const Case cases[] = {
        {"printed", {S::sending, S::pending, S::printing, S::finished}, {T::wait, T::check_printer, T::wait, T::printed}},
        {"ended before it was ever queued: refused", {S::sending, S::finished}, {T::wait, T::refused}},
        {"aborted before it was queued: refused", {S::sending, S::aborted}, {T::wait, T::refused}},
        {"aborted by the queue", {S::sending, S::pending, S::printing, S::aborted}, {T::wait, T::check_printer, T::wait, T::aborted}},
        // A backend that stops its printer puts the job back in the queue.
        {"back in the queue", {S::pending, S::printing, S::pending}, {T::check_printer, T::wait, T::check_printer}},
        {"nothing after the end", {S::pending, S::finished, S::aborted, S::pending}, {T::check_printer, T::printed, T::wait, T::wait}},
    };
    for (const Case& c : cases) {
        JobWatch w;
        std::vector<T> got;
        for (S s : c.states) got.push_back(w.on_state(s));
        EXPECT_EQ(got, c.steps) << c.what;
    }
}

TEST(JobWatch, AFailureToldBySendingEndsIt) {
    JobWatch w;
    EXPECT_EQ(w.on_state(JobState::sending), JobStep::wait);
    w.end();
    EXPECT_TRUE(w.ended());
    EXPECT_EQ(w.on_state(JobState::aborted), JobStep::wait);
}

TEST(PrinterTexts, NameThePrinterAndTheQueuesWords) {
    EXPECT_EQ(printer_refused_text("Office", "Rejecting Jobs"), "the printer «Office» did not take the job (Rejecting Jobs)");
    EXPECT_EQ(printer_aborted_text("Office", ""), "the printer «Office» ended the job unprinted");
    EXPECT_EQ(printer_stopped_text("Office", "Paused"),
              "the printer «Office» is stopped: the job waits in its queue until it is started again (Paused)");
}

TEST(PdfFileWhole, OnlyAFileWithItsEndMark) {
    const auto dir = std::filesystem::temp_directory_path() / ("qvn-pdf-whole-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::create_directories(dir);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).string();
    };
    const std::string body = "%PDF-1.5\n" + std::string(5000, 'x') + "\nstartxref\n123\n";
    EXPECT_TRUE(pdf_file_whole(write("whole.pdf", body + "%%EOF\n")));
    EXPECT_TRUE(pdf_file_whole(write("small.pdf", "%PDF-1.5\n%%EOF")));
    EXPECT_FALSE(pdf_file_whole(write("cut.pdf", body)));
    EXPECT_FALSE(pdf_file_whole(write("empty.pdf", "")));
    // An end mark far from the end is an earlier revision's, not this file's.
    EXPECT_FALSE(pdf_file_whole(write("early.pdf", "%PDF-1.5\n%%EOF\n" + std::string(5000, 'x'))));
    EXPECT_FALSE(pdf_file_whole((dir / "missing.pdf").string()));
    std::filesystem::remove_all(dir);
}
