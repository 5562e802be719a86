#include "app/start_options.hpp"

namespace qvn::app {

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
    }
    return o;
}

} // namespace qvn::app
