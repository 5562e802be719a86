#include "services/window_family.hpp"

#include "channel/args.hpp"

#include <algorithm>
#include <cmath>

namespace qvn::services {
namespace {

using channel::ArgumentError;
using channel::argument_error_text;

double finite(const channel::Request& r, std::string_view key) {
    const double v = channel::arg_number(r, key);
    if (!std::isfinite(v)) throw ArgumentError(argument_error_text(r.command, key, "expected a finite number"));
    return v;
}

double extent(const channel::Request& r, std::string_view key) {
    const double v = finite(r, key);
    if (v < 1) throw ArgumentError(argument_error_text(r.command, key, "expected a size of at least 1"));
    return v;
}

// The monitors' extent (physical pixels); a lone fallback when none is reported.
struct Extent {
    double left = 0, top = 0, right = 16384, bottom = 16384;
};

Extent extent_of(const std::vector<MonitorInfo>& monitors) {
    if (monitors.empty()) return {};
    Extent e{1e300, 1e300, -1e300, -1e300};
    for (const MonitorInfo& m : monitors) {
        // Times the scale factor: some systems report monitors in logical pixels; a bound too wide by it still holds.
        const double k = std::isfinite(m.scale_factor) ? std::clamp(m.scale_factor, 1.0, 8.0) : 1.0;
        e.left = std::min(e.left, m.position.x * k);
        e.top = std::min(e.top, m.position.y * k);
        e.right = std::max(e.right, (m.position.x + m.size.width) * k);
        e.bottom = std::max(e.bottom, (m.position.y + m.size.height) * k);
    }
    if (e.right - e.left < 1 || e.bottom - e.top < 1) return {};
    return e;
}

nlohmann::json position_json(const PhysicalPosition& p) { return {{"x", p.x}, {"y", p.y}}; }
nlohmann::json size_json(const PhysicalSize& s) { return {{"width", s.width}, {"height", s.height}}; }

} // namespace

std::string clamped_title(std::string title) {
    if (title.size() <= kMaxTitleBytes) return title;
    std::size_t cut = kMaxTitleBytes;
    // Never in the middle of a character.
    while (cut > 0 && (static_cast<unsigned char>(title[cut]) & 0xC0) == 0x80) --cut;
    title.resize(cut);
    return title;
}

PhysicalSize clamped_size(const std::vector<MonitorInfo>& monitors, double width, double height) {
    const Extent e = extent_of(monitors);
    return {std::clamp(width, 1.0, e.right - e.left), std::clamp(height, 1.0, e.bottom - e.top)};
}

PhysicalPosition clamped_position(const std::vector<MonitorInfo>& monitors, double x, double y) {
    const Extent e = extent_of(monitors);
    // A window may hang off an edge, never further than the whole extent.
    const double w = e.right - e.left, h = e.bottom - e.top;
    return {std::clamp(x, e.left - w, e.right - 1), std::clamp(y, e.top - h, e.bottom - 1)};
}

std::string window_not_found(const std::string& label) { return "window not found: " + label; }

nlohmann::json monitor_json(const MonitorInfo& m) {
    return {{"name", m.name ? nlohmann::json(*m.name) : nlohmann::json(nullptr)},
            {"scaleFactor", m.scale_factor},
            {"position", position_json(m.position)},
            {"size", size_json(m.size)},
            {"workArea", {{"position", position_json(m.work_position)}, {"size", size_json(m.work_size)}}}};
}

bool is_valid_label(std::string_view label) {
    if (label.empty() || label.size() > 64) return false;
    for (char c : label) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_' || c == '/' || c == ':';
        if (!ok) return false;
    }
    return true;
}

std::optional<std::string> relative_page(std::string_view url) {
    if (url.starts_with("//") || url.starts_with("\\")) return std::nullopt;
    // A scheme ("x:" before any "/", "?" or "#") would leave the own page.
    for (char c : url) {
        if (c == ':') return std::nullopt;
        if (c == '/' || c == '?' || c == '#') break;
    }
    while (!url.empty() && url.front() == '/') url.remove_prefix(1);
    for (char c : url)
        if (static_cast<unsigned char>(c) < 0x20 || c == ' ' || c == '\\') return std::nullopt;
    return std::string(url.empty() ? "index.html" : url);
}

WebviewWindowRequest read_webview_window_request(const channel::Request& r) {
    using namespace channel;
    WebviewWindowRequest w;
    w.label = arg_string(r, "label");
    if (!is_valid_label(w.label))
        throw ArgumentError(argument_error_text(r.command, "label", "a label is 1 to 64 letters, digits, -, _, / or :"));
    const std::string url = arg_string(r, "url");
    const auto page = relative_page(url);
    if (!page) throw ArgumentError(argument_error_text(r.command, "url", "expected an address relative to the application's page"));
    w.page = *page;
    w.title = clamped_title(arg_string(r, "title"));
    w.width = extent(r, "width");
    w.height = extent(r, "height");
    if (r.args.contains("theme") && !r.args["theme"].is_null()) {
        const std::string t = arg_string(r, "theme");
        if (t != "light" && t != "dark") throw ArgumentError(argument_error_text(r.command, "theme", "expected light or dark"));
        w.theme = t;
    }
    return w;
}

void WindowFamily::start(const nlohmann::json&, channel::HostServices& services) { services_ = &services; }

bool WindowFamily::dispatch(channel::Request& r) {
    using namespace channel;
    const std::string& n = r.name;
    WindowSystem& w = *windows_;
    if (n == "window_list") {
        r.reply.resolve(w.labels());
        return true;
    }
    if (n == "monitor_list") {
        nlohmann::json out = nlohmann::json::array();
        for (const MonitorInfo& m : w.monitors()) out.push_back(monitor_json(m));
        r.reply.resolve(out);
        return true;
    }
    if (n == "monitor_primary") {
        const auto m = w.primary_monitor();
        r.reply.resolve(m ? monitor_json(*m) : nlohmann::json(nullptr));
        return true;
    }
    static const char* const kOnWindow[] = {"window_set_title",     "window_destroy",        "window_set_size",
                                            "window_set_position",  "window_maximize",       "window_is_minimized",
                                            "window_is_maximized",  "window_outer_position", "window_outer_size",
                                            "window_inner_size"};
    bool offered = false;
    for (const char* c : kOnWindow) offered = offered || n == c;
    if (!offered) return false;

    std::string label;
    std::string title;
    double a = 0, b = 0;
    if (!with_arguments(r, [&] {
            label = arg_string(r, "label");
            if (n == "window_set_title") title = arg_string(r, "title");
            if (n == "window_set_size") {
                a = extent(r, "width");
                b = extent(r, "height");
            }
            if (n == "window_set_position") {
                a = finite(r, "x");
                b = finite(r, "y");
            }
        }))
        return true;
    if (!w.exists(label)) {
        r.reply.reject(window_not_found(label));
        return true;
    }
    try {
        if (n == "window_set_title") {
            w.set_title(label, clamped_title(std::move(title)));
            r.reply.resolve(nullptr);
        } else if (n == "window_destroy") {
            // Answered first: the page may be the one in the closing window.
            r.reply.resolve(nullptr);
            auto windows = windows_;
            if (services_) services_->post_to_main([windows, label] {
                if (windows->exists(label)) windows->destroy(label);
            });
            else w.destroy(label);
        } else if (n == "window_set_size") {
            const PhysicalSize size = clamped_size(w.monitors(), a, b);
            w.set_inner_size(label, size.width, size.height);
            r.reply.resolve(nullptr);
        } else if (n == "window_set_position") {
            const PhysicalPosition at = clamped_position(w.monitors(), a, b);
            w.set_outer_position(label, at.x, at.y);
            r.reply.resolve(nullptr);
        } else if (n == "window_maximize") {
            w.maximize(label);
            r.reply.resolve(nullptr);
        } else if (n == "window_is_minimized") {
            r.reply.resolve(w.is_minimized(label));
        } else if (n == "window_is_maximized") {
            r.reply.resolve(w.is_maximized(label));
        } else if (n == "window_outer_position") {
            r.reply.resolve(position_json(w.outer_position(label)));
        } else if (n == "window_outer_size") {
            r.reply.resolve(size_json(w.outer_size(label)));
        } else {
            r.reply.resolve(size_json(w.inner_size(label)));
        }
    } catch (const WindowFailure& e) {
        r.reply.reject(e.what());
    }
    return true;
}

bool WebviewFamily::dispatch(channel::Request& r) {
    using namespace channel;
    if (r.name != "webview_window_open") return false;
    WebviewWindowRequest req;
    if (!with_arguments(r, [&] { req = read_webview_window_request(r); })) return true;
    // Logical pixels here: no window is wider than the monitors' whole extent at scale 1.
    const PhysicalSize size = clamped_size(windows_->monitors(), req.width, req.height);
    req.width = size.width;
    req.height = size.height;
    if (windows_->exists(req.label)) {
        r.reply.reject("a window labelled " + req.label + " already exists");
        return true;
    }
    try {
        windows_->open_webview_window(req);
        r.reply.resolve(nullptr);
    } catch (const WindowFailure& e) {
        r.reply.reject(e.what());
    }
    return true;
}

} // namespace qvn::services
