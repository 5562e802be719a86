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

StoreFamily::~StoreFamily() {
    // After stop() the last writes are the runner's already: one stuck on a dead disk must not hold the end here.
    if (!stopped_) flush_all();
}

void StoreFamily::start(const nlohmann::json&, channel::HostServices& services) { tasks_ = services.tasks().queue(); }

void StoreFamily::stop() {
    flush_all();
    stopped_ = true;
}

void StoreFamily::flush_all() {
    std::vector<std::shared_ptr<SettingsStore>> open;
    {
        std::lock_guard lock(state_->mutex);
        for (auto& [h, s] : state_->stores) open.push_back(s);
    }
    for (auto& store : open) {
        // On the task runner, whose end waits for it; the store goes with the task, also when the disk never answers.
        if (!tasks_.post([store] { store->flush(); })) store->flush();
    }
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
        {
            std::lock_guard lock(state_->mutex);
            if (const auto it = state_->handle_of.find(file); it != state_->handle_of.end()) {
                r.reply.resolve(it->second);
                return true;
            }
        }
        const auto folder = folders_->folder(access::ScopeFolder::app_data);
        if (!folder) {
            r.reply.reject("the system reports no application data folder");
            return true;
        }
        // Reading the file, and setting a damaged one aside (a rename and a flush of the folder), wait for the disk.
        auto open = [state = state_, path = *folder / file, file, delay = delay_, reply = r.reply] {
            const std::lock_guard one(state->opening);
            {
                std::lock_guard lock(state->mutex);
                if (const auto it = state->handle_of.find(file); it != state->handle_of.end()) {
                    reply.resolve(it->second);
                    return;
                }
            }
            try {
                auto store = std::make_shared<SettingsStore>(path, delay);
                std::lock_guard lock(state->mutex);
                const std::uint64_t handle = state->stores.empty() ? 1 : state->stores.rbegin()->first + 1;
                // The first opener hears that a damaged file was set aside, so the page can say so.
                nlohmann::json answer = handle;
                if (const auto& aside = store->set_aside())
                    answer = {{"handle", handle}, {"setAside", aside->kept_as.string()}, {"reason", aside->reason}};
                state->stores.emplace(handle, std::move(store));
                state->handle_of.emplace(file, handle);
                reply.resolve(answer);
            } catch (const SettingsFailure& e) {
                reply.reject(e.what());
            }
        };
        if (!tasks_.post(open)) open();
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
    std::lock_guard lock(state_->mutex);
    auto& stores = state_->stores;
    const auto it = handle >= 1 && std::floor(handle) == handle
                        ? stores.find(static_cast<std::uint64_t>(handle))
                        : stores.end();
    if (it == stores.end()) {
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
