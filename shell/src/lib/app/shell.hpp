#pragma once
// The application shell, assembled by run_app: builder → families → own
// dispatcher → build with the context → run.

#include "assets/serve.hpp"
#include "channel/command_script.hpp"
#include "channel/family.hpp"
#include "channel/host_services.hpp"
#include "channel/router.hpp"
#include "config/context.hpp"

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qvn::app {

class Shell;

/**
 * The platform half of the shell: windows, web views and the message loop.
 * It is the HostServices that families and own commands receive.
 */
class Platform : public channel::HostServices {
public:
    /** Families of the shell's own that need the platform (window, webview, event, path, app, …). */
    virtual void add_core_families(channel::FamilyList& families) = 0;
    /** Enters the message loop on the calling (main) thread; returns once the last window is gone. */
    virtual int run() = 0;
};

using PlatformFactory = std::function<std::unique_ptr<Platform>(Shell&)>;

/** Building the shell failed (a family's start step, the platform). */
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ShellBuilder {
public:
    /** Makes the command script with the key; `os` is the system's name the page sees. */
    explicit ShellBuilder(std::string key, std::string os = "linux");

    /** Appends a family; one of the same name is removed first. */
    ShellBuilder& register_family(std::unique_ptr<channel::HostFamily> family);
    ShellBuilder& invoke_handler(channel::InvokeHandler handler);
    ShellBuilder& permission_check(channel::PermissionCheck check);

    const channel::FamilyList& families() const { return families_; }

    /**
     * The platform first, then its core families after the registered ones,
     * then every family's start step in list order with its settings (JSON
     * null: the configuration holds none). Throws BuildError.
     */
    std::unique_ptr<Shell> build(config::ApplicationContext context, const PlatformFactory& make_platform);

private:
    std::string key_;
    channel::CommandScript script_;
    channel::FamilyList families_;
    channel::InvokeHandler handler_;
    channel::PermissionCheck check_;
    bool built_ = false;
};

class Shell {
public:
    const config::ApplicationContext& context() const { return context_; }
    const channel::FamilyList& families() const { return families_; }
    channel::Router& router() { return *router_; }
    Platform& platform() { return *platform_; }

    /** The page scripts of window `label`: the command script, then each family's, wrapped, in list order. */
    std::vector<std::string> page_scripts(std::string_view label) const;

    /** How the own scheme serves: the configured content policy. */
    const assets::ServeOptions& serve_options() const { return serve_; }

    int run() { return platform_->run(); }

    /**
     * The families' stop steps first (their last work goes to the task
     * runner), then the platform, which ends its runners before anything
     * their tasks use goes, then the families.
     */
    ~Shell();

private:
    friend class ShellBuilder;
    Shell(config::ApplicationContext context, channel::CommandScript script, channel::FamilyList families);

    config::ApplicationContext context_;
    channel::CommandScript script_;
    channel::FamilyList families_;
    assets::ServeOptions serve_;
    std::unique_ptr<Platform> platform_;
    std::unique_ptr<channel::Router> router_;
};

} // namespace qvn::app
