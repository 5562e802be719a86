#include "channel/router.hpp"

#include "channel/errors.hpp"
#include "core/text.hpp"

#include <cstdio>

namespace qvn::channel {
namespace {

bool keys_equal(std::string_view a, std::string_view b) {
    // Constant time in the length of the expected key.
    unsigned diff = a.size() != b.size();
    for (std::size_t i = 0; i < b.size(); ++i) diff |= static_cast<unsigned char>(i < a.size() ? a[i] : 0) ^
                                                       static_cast<unsigned char>(b[i]);
    return diff == 0;
}

// Page-chosen text for a log line: printable ASCII only, bounded.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 80)) out.push_back(c >= 0x20 && c < 0x7F ? c : '?');
    if (s.size() > 80) out += "...";
    return out;
}

} // namespace

std::string too_deep_text(std::string_view command) {
    return "malformed request: the arguments of " + std::string(command) + " are nested deeper than " +
           std::to_string(kMaxArgumentDepth) + " levels";
}

std::string wrong_key_line(std::string_view command, const Caller& caller) {
    return "quorvane: dropped a page request with a wrong key (command \"" + printable(command) + "\", window \"" +
           printable(caller.window_label) + "\")";
}

Router::Router(std::string key, const FamilyList& families, InvokeHandler own, PermissionCheck check,
               HostServices& services)
    : key_(std::move(key)), families_(families), own_(std::move(own)), check_(std::move(check)), services_(services) {}

std::optional<Router::Outcome> Router::refusal(const std::optional<std::string>& key, std::string_view command,
                                               const Caller& caller, const Reply& reply) {
    if (!key) {
        reply.reject(missing_key_text());
        return Outcome::missing_key;
    }
    if (!keys_equal(*key, key_)) {
        reply.hold();
        std::fprintf(stderr, "%s\n", wrong_key_line(command, caller).c_str());
        return Outcome::wrong_key;
    }
    if (command.empty()) {
        reply.reject("malformed request: no command name");
        return Outcome::failed;
    }
    return std::nullopt;
}

Router::Outcome Router::on_message(std::string_view message_json, Caller caller, std::unique_ptr<ReplySink> sink,
                                   std::function<void(int, std::function<void(std::optional<std::string>)>)> body_into) {
    // The envelope adds one level to the arguments'.
    const bool too_deep = nested_deeper_than(message_json, kMaxArgumentDepth + 1);
    nlohmann::json m = too_deep ? nlohmann::json() : nlohmann::json::parse(message_json, nullptr, false);
    std::string command;
    std::optional<std::string> key;
    bool raw = false;
    if (too_deep) {
        // Only the envelope's own fields are read; the arguments are never parsed.
        nlohmann::json head = nlohmann::json::parse(message_json, [](int depth, nlohmann::json::parse_event_t,
                                                                    nlohmann::json&) { return depth <= 1; }, false);
        if (head.is_object()) m = std::move(head);
    }
    if (m.is_object() && m.contains("c") && m["c"].is_string()) command = m["c"].get<std::string>();
    // A raw-bytes call whose bytes travel beside the channel.
    raw = m.is_object() && m.contains("t") && m["t"].is_string();
    Reply reply(std::move(sink), raw ? Transport::binary : Transport::json, command);

    if (m.is_object() && m.contains("k")) key = m["k"].is_string() ? m["k"].get<std::string>() : std::string();
    if (const auto refused = refusal(key, command, caller, reply)) return *refused;
    if (too_deep) {
        reply.reject(too_deep_text(command));
        return Outcome::failed;
    }
    Request r;
    r.command = std::move(command);
    if (m.contains("a") && !m["a"].is_null()) {
        if (!m["a"].is_object()) {
            reply.reject("malformed request: the arguments of " + r.command + " are not a record");
            return Outcome::failed;
        }
        r.args = std::move(m["a"]);
    }
    if (raw && m.contains("s") && m["s"] == true) {
        if (!body_into) {
            reply.reject("malformed request: the body of " + r.command + " cannot be fetched");
            return Outcome::failed;
        }
        r.body_into = std::move(body_into);
    }
    r.caller = std::move(caller);
    r.reply = std::move(reply);
    return route(std::move(r));
}

Router::Outcome Router::on_raw(std::string_view encoded_command, const std::optional<std::string>& key,
                               const std::optional<std::string>& args_header, Bytes body, Caller caller,
                               std::unique_ptr<ReplySink> sink) {
    auto held = std::make_shared<Bytes>(std::move(body));
    return on_raw_fetching(encoded_command, key, args_header, BodySource([held] { return std::variant<Bytes, std::string>(std::move(*held)); }),
                  std::move(caller), std::move(sink));
}

Router::Outcome Router::on_raw_fetching(std::string_view encoded_command, const std::optional<std::string>& key,
                                        const std::optional<std::string>& args_header, const BodySource& body,
                                        Caller caller, std::unique_ptr<ReplySink> sink) {
    std::string command = percent_decode(encoded_command);
    if (!is_valid_utf8(command)) command = utf8_lossy(command);
    Reply reply(std::move(sink), Transport::binary, command);
    if (const auto refused = refusal(key, command, caller, reply)) return *refused;
    Request r;
    r.command = std::move(command);
    if (args_header && !args_header->empty()) {
        const std::string text = percent_decode(*args_header);
        if (nested_deeper_than(text, kMaxArgumentDepth)) {
            reply.reject(too_deep_text(r.command));
            return Outcome::failed;
        }
        nlohmann::json a = nlohmann::json::parse(text, nullptr, false);
        if (a.is_discarded() || !(a.is_object() || a.is_null())) {
            reply.reject("malformed request: the arguments of " + r.command + " are not a record");
            return Outcome::failed;
        }
        if (a.is_object()) r.args = std::move(a);
    }
    if (body) {
        std::variant<Bytes, std::string> b = body();
        if (auto* failure = std::get_if<std::string>(&b)) {
            reply.reject(*failure);
            return Outcome::failed;
        }
        r.body = std::move(std::get<Bytes>(b));
    }
    r.caller = std::move(caller);
    r.reply = std::move(reply);
    return route(std::move(r));
}

Router::Outcome Router::route(Request r) {
    const bool host = r.command.starts_with(kHostMarker);
    const bool own_page = r.caller.own_origin();

    if (!host && own_page) {
        if (own_ && own_(r, services_)) return Outcome::own;
        r.reply.reject(command_not_found_text(r.command));
        return Outcome::failed;
    }

    PermissionVerdict verdict;
    if (check_) verdict = check_(r);
    else verdict.allowed = host && own_page;
    if (!verdict.allowed) {
        r.reply.reject(verdict.error.empty() ? refusal_text(r.command) : verdict.error);
        return Outcome::failed;
    }
    if (!host) {
        // An own command that the table lists for a foreign page.
        if (own_ && own_(r, services_)) return Outcome::own;
        r.reply.reject(command_not_found_text(r.command));
        return Outcome::failed;
    }

    const std::string_view rest = std::string_view(r.command).substr(kHostMarker.size());
    const std::size_t bar = rest.find('|');
    if (bar == std::string_view::npos || bar == 0 || bar + 1 == rest.size()) {
        r.reply.reject(command_not_found_text(r.command));
        return Outcome::failed;
    }
    r.family = std::string(rest.substr(0, bar));
    r.name = std::string(rest.substr(bar + 1));
    r.grants = std::move(verdict.grants);
    HostFamily* family = families_.find(r.family);
    if (!family) {
        r.reply.reject(family_not_found_text(r.family));
        return Outcome::failed;
    }
    if (family->dispatch(r)) return Outcome::host;
    r.reply.reject(command_not_found_text(r.command));
    return Outcome::failed;
}

} // namespace qvn::channel
