#include "app/navigation_gate.hpp"

namespace qvn::app {

NavigationGate::Verdict NavigationGate::decide(std::string_view uri, std::string_view current) const {
    if (expected_ && uri == *expected_) return Verdict::shell_load;
    // Same address up to a "#": the document stays and only scrolls.
    const std::size_t hash = uri.find('#');
    if (!current.empty() && hash != std::string_view::npos &&
        uri.substr(0, hash) == current.substr(0, current.find('#')))
        return Verdict::fragment_jump;
    return Verdict::refused;
}

} // namespace qvn::app
