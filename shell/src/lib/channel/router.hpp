#pragma once
// Routing of page requests, in this order: per-run key → origin → own
// commands from own pages to the own dispatcher → the permission check →
// the host family's service.

#include "channel/family.hpp"
#include "channel/request.hpp"
#include "core/json_text.hpp"

#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace qvn::channel {

/** Arguments nested deeper than this are refused before they are parsed: deep copies would overflow the stack. */
inline constexpr std::size_t kMaxArgumentDepth = kMaxJsonDepth;

using qvn::nested_deeper_than;

/** "malformed request: the arguments of <command> are nested deeper than 256 levels". */
std::string too_deep_text(std::string_view command);

/** A raw call's body, read only once the key has passed: the bytes, or why there are none. */
using BodySource = std::function<std::variant<Bytes, std::string>()>;

/** The own-command dispatcher (invoke_handler): true when it took the request. */
using InvokeHandler = std::function<bool(Request&, HostServices&)>;

struct PermissionVerdict {
    bool allowed = false;
    std::string error;  // the refusal text when not allowed
    std::any grants;    // travels with the request to the family
};

/**
 * The permission check, for every host command and for own commands from
 * foreign pages. Without one, host commands from own pages pass with no
 * grants and everything from foreign pages is refused.
 */
using PermissionCheck = std::function<PermissionVerdict(const Request&)>;

class Router {
public:
    enum class Outcome {
        own,         // handed to the own dispatcher
        host,        // handed to a family
        failed,      // answered with an error (refused, not found, malformed)
        missing_key, // answered with the missing-key error
        wrong_key,   // held unanswered
    };

    Router(std::string key, const FamilyList& families, InvokeHandler own, PermissionCheck check,
           HostServices& services);

    /**
     * A JSON message {k, c, a} from a page (its JSON text). A message that
     * also carries a token "t" is a raw-bytes call whose bytes the platform
     * hands over beside the channel (the sink delivers them); with "s": true
     * its body stays with the page and `body_into` fetches it.
     */
    Outcome on_message(std::string_view message_json, Caller caller, std::unique_ptr<ReplySink> sink,
                       std::function<void(int, std::function<void(std::optional<std::string>)>)> body_into = {});

    /**
     * A raw-bytes call: the address path after "/__ipc/" (URI-encoded
     * command), the X-Qvn-Key and X-Qvn-Args headers, the body.
     */
    Outcome on_raw(std::string_view encoded_command, const std::optional<std::string>& key,
                   const std::optional<std::string>& args_header, Bytes body, Caller caller,
                   std::unique_ptr<ReplySink> sink);
    /** The same, with the body fetched after the key check; a failed fetch is the call's error. */
    Outcome on_raw_fetching(std::string_view encoded_command, const std::optional<std::string>& key,
                            const std::optional<std::string>& args_header, const BodySource& body, Caller caller,
                            std::unique_ptr<ReplySink> sink);

    /** Everything after the key check. */
    Outcome route(Request request);

    void set_permission_check(PermissionCheck check) { check_ = std::move(check); }

private:
    /** The per-run key, then a command name: the outcome when the request ends there, none when it goes on. */
    std::optional<Outcome> refusal(const std::optional<std::string>& key, std::string_view command,
                                   const Caller& caller, const Reply& reply);

    std::string key_;
    const FamilyList& families_;
    InvokeHandler own_;
    PermissionCheck check_;
    HostServices& services_;
};

/** The line on stderr for a request with a wrong key; it shows neither key. */
std::string wrong_key_line(std::string_view command, const Caller& caller);

} // namespace qvn::channel
