#include "app/shell.hpp"

namespace qvn::app {

ShellBuilder::ShellBuilder(std::string key, std::string os)
    : key_(std::move(key)), script_(channel::kPostRoutine, os, channel::kRawChannelPrefix, key_) {}

ShellBuilder& ShellBuilder::register_family(std::unique_ptr<channel::HostFamily> family) {
    families_.add(std::move(family));
    return *this;
}

ShellBuilder& ShellBuilder::invoke_handler(channel::InvokeHandler handler) {
    handler_ = std::move(handler);
    return *this;
}

ShellBuilder& ShellBuilder::permission_check(channel::PermissionCheck check) {
    check_ = std::move(check);
    return *this;
}

std::unique_ptr<Shell> ShellBuilder::build(config::ApplicationContext context, const PlatformFactory& make_platform) {
    if (built_) throw BuildError("the shell was built already");
    built_ = true;
    std::unique_ptr<Shell> shell(new Shell(std::move(context), std::move(script_), std::move(families_)));
    try {
        shell->platform_ = make_platform(*shell);
    } catch (const std::exception& e) {
        throw BuildError(std::string("the platform failed to start: ") + e.what());
    }
    if (!shell->platform_) throw BuildError("the platform failed to start");
    shell->platform_->add_core_families(shell->families_);
    shell->router_ = std::make_unique<channel::Router>(key_, shell->families_, std::move(handler_), std::move(check_),
                                                       *shell->platform_);
    const nlohmann::json none = nullptr;
    for (const auto& f : shell->families_.items()) {
        const nlohmann::json* settings = &none;
        nlohmann::json configured;
        for (const auto& [name, text] : shell->context_.configuration.family_settings)
            if (name == f->name()) {
                configured = nlohmann::json::parse(text, nullptr, false);
                settings = &configured;
            }
        try {
            f->start(*settings, *shell->platform_);
        } catch (const std::exception& e) {
            throw BuildError("family " + std::string(f->name()) + " failed to start: " + e.what());
        }
    }
    return shell;
}

Shell::Shell(config::ApplicationContext context, channel::CommandScript script, channel::FamilyList families)
    : context_(std::move(context)), script_(std::move(script)), families_(std::move(families)) {
    serve_.policy = context_.configuration.security.content_policy;
}

Shell::~Shell() {
    for (const auto& f : families_.items()) f->stop();
    router_.reset();
    platform_.reset();
}

std::vector<std::string> Shell::page_scripts(std::string_view label) const {
    std::vector<std::string> out{script_.for_window(label)};
    for (const auto& f : families_.items())
        if (auto s = f->page_script()) out.push_back(channel::wrap_family_script(*s));
    return out;
}

} // namespace qvn::app
