#include "services/store_family.hpp"

#include "channel/args.hpp"

#include <cmath>

namespace qvn::services {

bool is_plain_file_name(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == '\0') return false;
    return true;
}

bool is_settings_file_name(std::string_view name) {
    // Only the program's own settings files: the other files of the folder
    // (the autosave snapshot, the web view's data) belong to other services,
    // whose scopes this family would otherwise step around.
    for (std::string_view known : kSettingsFileNames)
        if (name == known) return true;
    return false;
}

StoreFamily::StoreFamily(std::shared_ptr<const access::FolderResolver> folders, std::chrono::milliseconds save_delay)
    : folders_(std::move(folders)), delay_(save_delay) {}

StoreFamily::~StoreFamily() { flush_all(); }

void StoreFamily::flush_all() {
    std::lock_guard lock(mutex_);
    for (auto& [h, s] : stores_) s->flush();
}

bool StoreFamily::dispatch(channel::Request& r) {
    using namespace channel;
    const std::string& n = r.name;
    if (n == "settings_open") {
        std::string file;
        if (!with_arguments(r, [&] { file = arg_string(r, "name"); })) return true;
        if (!is_plain_file_name(file)) {
            r.reply.reject("the settings file name " + file + " is not a plain file name");
            return true;
        }
        if (!is_settings_file_name(file)) {
            r.reply.reject("the settings file name " + file + " is not one of the program's settings files");
            return true;
        }
        std::lock_guard lock(mutex_);
        if (const auto it = handle_of_.find(file); it != handle_of_.end()) {
            r.reply.resolve(it->second);
            return true;
        }
        const auto folder = folders_->folder(access::ScopeFolder::app_data);
        if (!folder) {
            r.reply.reject("the system reports no application data folder");
            return true;
        }
        try {
            auto store = std::make_unique<SettingsStore>(*folder / file, delay_);
            const std::uint64_t handle = stores_.empty() ? 1 : stores_.rbegin()->first + 1;
            // The first opener hears that a damaged file was set aside, so the page can say so.
            nlohmann::json answer = handle;
            if (const auto& aside = store->set_aside())
                answer = {{"handle", handle}, {"setAside", aside->kept_as.string()}, {"reason", aside->reason}};
            stores_.emplace(handle, std::move(store));
            handle_of_.emplace(file, handle);
            r.reply.resolve(answer);
        } catch (const SettingsFailure& e) {
            r.reply.reject(e.what());
        }
        return true;
    }
    if (n != "settings_get" && n != "settings_set") return false;

    double handle = 0;
    std::string key;
    const nlohmann::json* value = nullptr;
    if (!with_arguments(r, [&] {
            handle = arg_number(r, "handle");
            key = arg_string(r, "key");
            if (n == "settings_set") value = &arg_value(r, "value");
        }))
        return true;
    std::lock_guard lock(mutex_);
    const auto it = handle >= 1 && std::floor(handle) == handle
                        ? stores_.find(static_cast<std::uint64_t>(handle))
                        : stores_.end();
    if (it == stores_.end()) {
        const bool whole = std::floor(handle) == handle && std::abs(handle) < 1e15;
        r.reply.reject("no settings file is open with handle " +
                       (whole ? std::to_string(static_cast<long long>(handle)) : nlohmann::json(handle).dump()));
        return true;
    }
    if (n == "settings_get") {
        const auto v = it->second->get(key);
        r.reply.resolve(v ? nlohmann::json{{"value", *v}} : nlohmann::json::object());
    } else {
        try {
            it->second->set(key, *value);
            r.reply.resolve(nullptr);
        } catch (const SettingsFailure& e) {
            r.reply.reject(e.what());
        }
    }
    return true;
}

} // namespace qvn::services
