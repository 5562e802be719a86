#pragma once
// A host-service family: the unit in which the shell offers host commands
// ("plugin:<family>|<command>"). Plain C++; a family that needs the
// windowing system gets it through the platform's services.

#include "channel/host_services.hpp"
#include "channel/request.hpp"

#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::channel {

class HostFamily {
public:
    virtual ~HostFamily() = default;

    /** "dialog", "fs", "store", "opener", "window", … */
    virtual std::string_view name() const = 0;

    /** A script for every own page, run after the command script (wrapped in a function of its own). */
    virtual std::optional<std::string> page_script() const { return std::nullopt; }

    /**
     * The family's start-up step, once, on the main thread, while the shell is
     * built: `settings` is its entry of the per-family settings (JSON null
     * here). Throw to make building the shell fail.
     */
    virtual void start(const nlohmann::json& settings, HostServices& services) {
        (void)settings;
        (void)services;
    }

    /**
     * One request for this family, on the main thread, after the key, origin
     * and permission checks: `request.name` is the command, `request.grants`
     * what the check selected. Answer through `request.reply` (now or later,
     * from any thread; move the request into a task to keep it). Return false,
     * leaving the request untouched, for a command the family does not offer:
     * the channel then fails the call with "Command <name> not found".
     */
    virtual bool dispatch(Request& request) = 0;

    /**
     * The program is ending (the message loop is over), on the main thread,
     * before the task runner stops: what must still be done goes to it now
     * (the settings' last write), and the runner's end waits for it a grace
     * period. Nothing is dispatched after it.
     */
    virtual void stop() {}
};

/** A family registered by name that offers no command yet (every call: not found). */
class PendingFamily final : public HostFamily {
public:
    explicit PendingFamily(std::string name, std::optional<std::string> script = std::nullopt)
        : name_(std::move(name)), script_(std::move(script)) {}
    std::string_view name() const override { return name_; }
    std::optional<std::string> page_script() const override { return script_; }
    bool dispatch(Request&) override { return false; }

private:
    std::string name_;
    std::optional<std::string> script_;
};

/** The families in registration order; registering a name again replaces the entry and moves it to the end. */
class FamilyList {
public:
    void add(std::unique_ptr<HostFamily> family);
    HostFamily* find(std::string_view name) const;
    std::vector<std::string> names() const;
    const std::vector<std::unique_ptr<HostFamily>>& items() const { return items_; }
    bool empty() const { return items_.empty(); }

private:
    std::vector<std::unique_ptr<HostFamily>> items_;
};

} // namespace qvn::channel
