#include "services/event_registry.hpp"

#include <algorithm>

namespace qvn::services {

bool is_host_event(std::string_view e) {
    return e == host_event::close_requested || e == host_event::file_drag || e == host_event::window_resized ||
           e == host_event::window_moved || e == host_event::print_failed || e == host_event::print_part;
}

std::uint64_t EventRegistry::listen(const std::string& webview, const std::string& event, std::uint64_t handler) {
    std::lock_guard lock(mutex_);
    const std::uint64_t id = next_id_++;
    by_view_[webview][event].push_back({id, handler});
    return id;
}

bool EventRegistry::unlisten(const std::string& webview, const std::string& event, std::uint64_t id) {
    std::lock_guard lock(mutex_);
    const auto v = by_view_.find(webview);
    if (v == by_view_.end()) return false;
    const auto e = v->second.find(event);
    if (e == v->second.end()) return false;
    auto& list = e->second;
    const auto it = std::find_if(list.begin(), list.end(), [&](const Listener& l) { return l.id == id; });
    if (it == list.end()) return false;
    list.erase(it);
    if (list.empty()) v->second.erase(e);
    if (v->second.empty()) by_view_.erase(v);
    return true;
}

std::vector<Listener> EventRegistry::listeners(const std::string& webview, std::string_view event) const {
    std::lock_guard lock(mutex_);
    const auto v = by_view_.find(webview);
    if (v == by_view_.end()) return {};
    const auto e = v->second.find(event);
    if (e == v->second.end()) return {};
    return e->second;
}

bool EventRegistry::listened(const std::string& webview, std::string_view event) const {
    return !listeners(webview, event).empty();
}

void EventRegistry::forget(const std::string& webview) {
    std::lock_guard lock(mutex_);
    by_view_.erase(webview);
}

std::size_t EventRegistry::emit(channel::HostServices& services, const std::string& webview, std::string_view event,
                                const nlohmann::json& payload) const {
    const std::vector<Listener> list = listeners(webview, event);
    const std::string name(event);
    for (const Listener& l : list) services.emit_to_page(webview, l.handler, name, l.id, payload);
    return list.size();
}

} // namespace qvn::services
