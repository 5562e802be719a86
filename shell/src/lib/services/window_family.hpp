#pragma once
// The windows family "window" (titles, closing, sizes, positions, states,
// monitors) and the web-view family "webview" (webview_window_open), over
// the platform's WindowSystem.

#include "channel/family.hpp"
#include "services/window_system.hpp"

#include <memory>
#include <nlohmann/json.hpp>

namespace qvn::services {

class WindowFamily final : public channel::HostFamily {
public:
    explicit WindowFamily(std::shared_ptr<WindowSystem> windows) : windows_(std::move(windows)) {}
    std::string_view name() const override { return "window"; }
    void start(const nlohmann::json& settings, channel::HostServices& services) override;
    bool dispatch(channel::Request& request) override;

private:
    std::shared_ptr<WindowSystem> windows_;
    channel::HostServices* services_ = nullptr;
};

class WebviewFamily final : public channel::HostFamily {
public:
    explicit WebviewFamily(std::shared_ptr<WindowSystem> windows) : windows_(std::move(windows)) {}
    std::string_view name() const override { return "webview"; }
    bool dispatch(channel::Request& request) override;

private:
    std::shared_ptr<WindowSystem> windows_;
};

std::string window_not_found(const std::string& label);

/** Titles longer than this (in bytes) are cut: a title of megabytes would freeze the window for seconds. */
inline constexpr std::size_t kMaxTitleBytes = 1024;
/** The title cut to kMaxTitleBytes at a character's boundary. */
std::string clamped_title(std::string title);
/** Sizes within 1 and the monitors' whole extent; positions at most one extent off its edges. */
PhysicalSize clamped_size(const std::vector<MonitorInfo>& monitors, double width, double height);
PhysicalPosition clamped_position(const std::vector<MonitorInfo>& monitors, double x, double y);
nlohmann::json monitor_json(const MonitorInfo& m);

/** A window label: 1 to 64 of A–Z, a–z, 0–9, "-", "_", "/", ":". */
bool is_valid_label(std::string_view label);
/** The page address of a new window: relative to the own page (no scheme, no "//"); leading "/" dropped. None when it is not. */
std::optional<std::string> relative_page(std::string_view url);

/** The argument record of webview_window_open; throws channel::ArgumentError. */
WebviewWindowRequest read_webview_window_request(const channel::Request& request);

} // namespace qvn::services
