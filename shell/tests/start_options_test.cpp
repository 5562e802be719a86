#include "app/start_options.hpp"

#include <gtest/gtest.h>

#include <map>

using qvn::app::read_start_options;

namespace {

qvn::app::EnvLookup env_of(std::map<std::string, std::string> vars) {
    return [vars = std::move(vars)](const char* name) -> const char* {
        const auto it = vars.find(name);
        return it == vars.end() ? nullptr : it->second.c_str();
    };
}

} // namespace

TEST(StartOptions, AutomationIsTakenOutOfTheArguments) {
    const auto o = read_start_options({"quorvane", "--automation", "/s/show.tessary"}, env_of({}));
    EXPECT_TRUE(o.automation);
    EXPECT_EQ(o.process_args, (std::vector<std::string>{"quorvane", "/s/show.tessary"}));
}

TEST(StartOptions, TheFirstArgumentIsNeverASwitch) {
    const auto o = read_start_options({"--automation", "x"}, env_of({}));
    EXPECT_FALSE(o.automation);
    EXPECT_EQ(o.process_args.size(), 2u);
}

TEST(StartOptions, PrintToPdfOnlyUnderAutomation) {
    const auto vars = env_of({{"QVN_TEST_PRINT_TO_PDF", "/tmp/sheet.pdf"}});
    EXPECT_FALSE(read_start_options({"quorvane"}, vars).print_to_pdf.has_value());
    EXPECT_EQ(read_start_options({"quorvane", "--automation"}, vars).print_to_pdf, "/tmp/sheet.pdf");
    EXPECT_FALSE(read_start_options({"quorvane", "--automation"}, env_of({{"QVN_TEST_PRINT_TO_PDF", ""}})).print_to_pdf.has_value());
}

TEST(StartOptions, RepaintReportOnlyUnderAutomationAndOnlyForOne) {
    EXPECT_TRUE(read_start_options({"quorvane", "--automation"}, env_of({{"QVN_TEST_REPAINTS", "1"}})).report_repaints);
    EXPECT_FALSE(read_start_options({"quorvane"}, env_of({{"QVN_TEST_REPAINTS", "1"}})).report_repaints);
    for (const char* v : {"", "0", "yes", "11"})
        EXPECT_FALSE(read_start_options({"quorvane", "--automation"}, env_of({{"QVN_TEST_REPAINTS", v}})).report_repaints) << v;
}

TEST(StartOptions, PrintPartSwitchesOnlyUnderAutomationAndOnlyPositiveNumbers) {
    struct Case {
        const char* value;
        std::optional<int> read;
    };
    const Case cases[] = {{"2", 2}, {"500", 500}, {"0", std::nullopt}, {"-3", std::nullopt}, {"2x", std::nullopt}, {"", std::nullopt}, {" 2", std::nullopt}};
    for (const Case& c : cases) {
        const auto vars = env_of({{"QVN_TEST_PRINT_PART_UNITS", c.value}, {"QVN_TEST_PRINT_FAIL_PART", c.value}});
        const auto o = read_start_options({"quorvane", "--automation"}, vars);
        EXPECT_EQ(o.print_part_units, c.read) << c.value;
        EXPECT_EQ(o.print_fail_part, c.read) << c.value;
        EXPECT_FALSE(read_start_options({"quorvane"}, vars).print_part_units.has_value()) << c.value;
    }
}
