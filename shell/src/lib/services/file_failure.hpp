#pragma once
// What every file operation of the file-access family shares: the failure it
// throws, with the text the page receives, and the scopes' word on the real
// path of what it opened.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qvn::services {

class FileFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** "cannot <what> <path>: <the system's reason>". */
std::string file_failure_text(std::string_view what, const std::filesystem::path& path, int error_number);

/**
 * What the scopes say of the real path of what an operation opened: each
 * operation opens first (a file, or the folder a name lies in), asks this of
 * the opened descriptor's real path and works only through that descriptor,
 * so a file swapped for a link after the path check is never used.
 */
struct Admit {
    std::function<bool(const std::filesystem::path& real)> test; // empty: everything
    std::string refusal;                                          // the failure's text when refused
    bool operator()(const std::filesystem::path& real) const { return !test || test(real); }
    static const Admit& any();
};

std::int64_t now_ms();

} // namespace qvn::services
