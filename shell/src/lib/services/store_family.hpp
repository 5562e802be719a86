#pragma once
// The settings-file family "store": settings_open, settings_get,
// settings_set over the JSON key-value file "settings.json" in the
// application data folder. Each file is saved shortly after every change and
// when the program ends, off the main thread. settings_open answers the
// file's handle, or, when it found the file damaged and set it aside,
// {handle, setAside, reason}; it reads (and may rename) the file on the task
// runner, since a slow disk would hold the window.

#include "access/folders.hpp"
#include "channel/family.hpp"
#include "services/settings_store.hpp"

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace qvn::services {

class StoreFamily final : public channel::HostFamily {
public:
    static constexpr std::chrono::milliseconds kSaveDelay{100};

    explicit StoreFamily(std::shared_ptr<const access::FolderResolver> folders,
                         std::chrono::milliseconds save_delay = kSaveDelay);
    ~StoreFamily() override;

    std::string_view name() const override { return "store"; }
    void start(const nlohmann::json& settings, channel::HostServices& services) override;
    bool dispatch(channel::Request& request) override;
    /** Hands the last writes to the task runner. */
    void stop() override;

    /** Writes every file with changes that are not on disk yet, on the task runner (also done at stop and destruction). */
    void flush_all();

private:
    struct Stores {
        std::mutex mutex;                                               // the maps: held only briefly
        std::mutex opening;                                             // one open at a time, off the main thread
        std::map<std::string, std::uint64_t> handle_of;                 // by file name
        std::map<std::uint64_t, std::shared_ptr<SettingsStore>> stores; // by handle
    };
    std::shared_ptr<const access::FolderResolver> folders_;
    std::chrono::milliseconds delay_;
    TaskQueue tasks_;
    bool stopped_ = false;
    // Shared with the opening tasks, which may end after the family.
    std::shared_ptr<Stores> state_ = std::make_shared<Stores>();
};

/** A settings file's name must be one plain file name: no folder part, not "." or "..". */
bool is_plain_file_name(std::string_view name);

/** The settings files that settings_open opens. */
inline constexpr std::string_view kSettingsFileNames[] = {"settings.json"};
bool is_settings_file_name(std::string_view name);

} // namespace qvn::services
