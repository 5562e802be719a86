#pragma once
// The command script every own page receives first, and the family page
// scripts that follow it.

#include <string>
#include <string_view>
#include <vector>

namespace qvn::channel {

/** The routine through which the script sends JSON calls on this platform (captured at document start). */
// The handler and its postMessage are taken once, bound, before page code runs: a postMessage
// that the page puts on the handler's prototype later never sees a message.
inline constexpr std::string_view kPostRoutine = "window.webkit.messageHandlers.qvn.postMessage.bind(window.webkit.messageHandlers.qvn)";
/** The script message handler's name. */
inline constexpr std::string_view kMessageHandlerName = "qvn";
/** Prefix of the raw-bytes channel's addresses; the command follows, URI-encoded. */
inline constexpr std::string_view kRawChannelPrefix = "qvn://app/__ipc/";
inline constexpr std::string_view kRawChannelPath = "/__ipc/";
inline constexpr std::string_view kKeyHeader = "X-Qvn-Key";
inline constexpr std::string_view kArgsHeader = "X-Qvn-Args";

/** The template as shipped, with its placeholders. */
std::string_view command_script_template();

class CommandScript {
public:
    /** Fills the routine, the system's name, the channel prefix and the key (the last three as JSON strings). */
    CommandScript(std::string_view post_routine, std::string_view os, std::string_view channel, std::string_view key);

    /** The script for a page of window `label`. */
    std::string for_window(std::string_view label) const;

private:
    std::string text_; // all but the label filled
};

/** `(function () {\n…\n})();` around one family page script. */
std::string wrap_family_script(std::string_view script);

/** A JSON string literal (also a JavaScript one). */
std::string json_string(std::string_view s);

} // namespace qvn::channel
