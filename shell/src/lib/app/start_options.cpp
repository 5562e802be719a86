#include "app/start_options.hpp"

#include <charconv>
#include <cstring>
#include <string_view>

namespace qvn::app {
namespace {

// A positive whole number, as the whole of the text.
std::optional<int> positive(const char* text) {
    if (!text) return std::nullopt;
    int n = 0;
    const char* end = text + std::strlen(text);
    const auto [at, ec] = std::from_chars(text, end, n);
    if (ec != std::errc() || at != end || n <= 0) return std::nullopt;
    return n;
}

} // namespace

StartOptions read_start_options(const std::vector<std::string>& argv, const EnvLookup& env) {
    StartOptions o;
    for (std::size_t i = 0; i < argv.size(); ++i) {
        if (i > 0 && argv[i] == "--automation") {
            o.automation = true;
            continue;
        }
        o.process_args.push_back(argv[i]);
    }
    if (o.automation && env) {
        if (const char* pdf = env("QVN_TEST_PRINT_TO_PDF"); pdf && *pdf) o.print_to_pdf = pdf;
        o.print_part_units = positive(env("QVN_TEST_PRINT_PART_UNITS"));
        o.print_fail_part = positive(env("QVN_TEST_PRINT_FAIL_PART"));
        const char* repaints = env("QVN_TEST_REPAINTS");
        o.report_repaints = repaints && std::string_view(repaints) == "1";
    }
    return o;
}

} // namespace qvn::app
