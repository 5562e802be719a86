#pragma once
// Host-event listeners of the pages, by web view and event name, and their
// delivery. The event family registers and removes them; the platform asks
// who listens (a close request only reports while someone does) and
// delivers.

#include "channel/host_services.hpp"

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::services {

namespace host_event {
inline constexpr std::string_view close_requested = "close_requested";
inline constexpr std::string_view file_drag = "file_drag";
inline constexpr std::string_view window_resized = "window_resized";
inline constexpr std::string_view window_moved = "window_moved";
inline constexpr std::string_view print_failed = "print_failed";
inline constexpr std::string_view print_part = "print_part";
} // namespace host_event

/** The host events a page may listen to. */
bool is_host_event(std::string_view event);

struct Listener {
    std::uint64_t id = 0;      // the event id the page received
    std::uint64_t handler = 0; // the page's handler id
    bool operator==(const Listener&) const = default;
};

class EventRegistry {
public:
    /** A new listener of `event` in web view `webview`; its id, unique for the run. */
    std::uint64_t listen(const std::string& webview, const std::string& event, std::uint64_t handler);
    /** False when no such listener was there. */
    bool unlisten(const std::string& webview, const std::string& event, std::uint64_t id);
    std::vector<Listener> listeners(const std::string& webview, std::string_view event) const;
    bool listened(const std::string& webview, std::string_view event) const;
    /** Drops every listener of a web view: its page went away (a new page load, or the view closed). */
    void forget(const std::string& webview);

    /** Sends the event to every listener of the web view; the number of listeners reached. */
    std::size_t emit(channel::HostServices& services, const std::string& webview, std::string_view event,
                     const nlohmann::json& payload) const;

private:
    mutable std::mutex mutex_;
    std::uint64_t next_id_ = 1;
    std::map<std::string, std::map<std::string, std::vector<Listener>, std::less<>>, std::less<>> by_view_;
};

} // namespace qvn::services
