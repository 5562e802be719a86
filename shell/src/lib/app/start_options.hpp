#pragma once
// The program's own switches, read from its arguments and environment before
// anything starts. Switches that only tests may use are honoured only with
// --automation: set in an ordinary user's environment they change nothing.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qvn::app {

struct StartOptions {
    bool automation = false;
    std::vector<std::string> process_args; // the program first, without the switches
    /** QVN_TEST_PRINT_TO_PDF under --automation: every print goes into this PDF file, without a dialog. */
    std::optional<std::string> print_to_pdf;
    /** QVN_TEST_PRINT_PART_UNITS under --automation: a print's parts each lay out this many of the sheet's tiles (a positive number). */
    std::optional<int> print_part_units;
    /** QVN_TEST_PRINT_FAIL_PART under --automation: this part of every print (from 1) fails as the web view writes it. */
    std::optional<int> print_fail_part;
    /** QVN_TEST_REPAINTS=1 under --automation: each window's repainted areas go to standard error as they are drawn. */
    bool report_repaints = false;
};

/** An environment variable's value, or null when it is not set. */
using EnvLookup = std::function<const char*(const char*)>;

StartOptions read_start_options(const std::vector<std::string>& argv, const EnvLookup& env);

} // namespace qvn::app
