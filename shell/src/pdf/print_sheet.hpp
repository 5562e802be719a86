#pragma once
// print_sheet: asks the web view of the window with the given label to open
// its page's print dialog. The sheet's paper (widthMm × heightMm, marginMm at
// top and bottom as the sheet's page rule has it) goes to the print
// operation's page setup, because WebKitGTK takes the paper from the page
// setup and not from the page rule.

#include "channel/host_services.hpp"
#include "channel/request.hpp"

#include <functional>
#include <optional>
#include <string>

namespace qvn::pdf {

struct PrintSheetArgs {
    std::string label;
    double width_mm = 0, height_mm = 0, margin_mm = 0;
    /** `photos`, optional: the pack of the sheet's photos (photo_pack.hpp), which the printed PDF takes its photos from. */
    std::optional<std::string> photos;
};

/**
 * print_part: the page's answer to the event `print_part`. The print window
 * lays out one part of its sheet at a time for paper (laid out whole, a sheet
 * of 10,000 fixtures held gigabytes); before each part it gives how many
 * pages of the part before are the sheet's, the rest being the start of this
 * one (none: this one starts where it did, and holds more). `done`: no part
 * is left, and the PDF is made.
 */
struct PrintPartArgs {
    std::string label;
    int part = 0;
    int keep = 0;
    bool done = false;
};

struct PrintHandOver {
    enum class Outcome { posted, no_window, failed } outcome = Outcome::failed;
    std::string error;
};

/** What the platform found for the labelled window when asked to print, on the main thread. */
struct PrintTarget {
    bool found = false;        // a window of that label holding one web view
    bool loop_running = false; // the message loop still runs, so a print request can be posted
    bool shown = false;        // the web view is realised in a top-level window, so it can print
};

/** Posted only when the view can print; otherwise the failure that the page is told. */
PrintHandOver hand_over_for(const PrintTarget& target);

/** The text of the host event `print_failed`, sent to the printing page when its print fails later. */
inline constexpr const char* print_failed_event = "print_failed";
/** The host event that asks the printing page for a part: `{part, pages, units}` (pages: those of the part before). */
inline constexpr const char* print_part_event = "print_part";

/** Platform part, on the main thread: post the print request to the web view of window `args.label`. */
using PrintPage = std::function<PrintHandOver(const PrintSheetArgs& args)>;

/** Platform part, on the main thread: the page's answer for a part of the print of window `args.label`. */
using PrintPart = std::function<PrintHandOver(const PrintPartArgs& args)>;

/**
 * The task body (worker thread) of print_sheet and print_part: reads the
 * arguments, then hands them over on the main thread.
 */
void run_print_sheet(channel::Request request, channel::HostServices& services, const PrintPage& print_page,
                     const PrintPart& print_part = {});

std::string window_not_found_text(const std::string& label);
std::string print_failed_text(const std::string& error);

} // namespace qvn::pdf
