#pragma once
// Which loads a window's web view may make. The shell loads each window's
// page itself and a page never moves its window: otherwise WebKit follows a
// dropped address, a link, a form, a refresh or a script to any page of the
// own scheme, the print page among them (which reads and then removes the
// file its address names), and the main window's show is gone without a
// question. So every navigation is refused unless it is the load that the
// shell itself started, or a jump to a fragment of the page on show, which
// loads nothing.

#include <optional>
#include <string>
#include <string_view>

namespace qvn::app {

class NavigationGate {
public:
    enum class Verdict {
        shell_load,     // the load the shell started
        fragment_jump,  // within the page on show
        refused,
    };

    /** The shell is about to load `uri`, written as the web view writes addresses. */
    void expect(std::string uri) { expected_ = std::move(uri); }
    /** A page took the view's place: from now on only a new expect() admits a load. */
    void committed() { expected_.reset(); }

    /** A navigation to `uri` while the view shows `current` (empty before its first page). */
    Verdict decide(std::string_view uri, std::string_view current) const;

private:
    std::optional<std::string> expected_;
};

} // namespace qvn::app
