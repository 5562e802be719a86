#pragma once
// One JSON key-value settings file. Values change in memory at once; the
// file is replaced whole (by the Replacement writer) a short delay after
// the last change, and once more when the store is flushed or destroyed.
// What the store writes it can read again: values that would nest the file
// deeper than the JSON limit or grow it past kMaxSettingsBytes are refused.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>

namespace qvn::services {

class SettingsFailure : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/** The largest settings file that is read; no setting of the program comes near it. */
inline constexpr std::uintmax_t kMaxSettingsBytes = 16u << 20;

/** The settings file's mode: one user's file, read by nobody else (what every earlier build wrote). */
inline constexpr unsigned kSettingsFileMode = 0600;

/** A damaged settings file, renamed so that the store starts empty beside it. */
struct SetAside {
    std::filesystem::path kept_as;
    /** Why it could not be used: "it is nested deeper than 256 levels", … */
    std::string reason;
};

class SettingsStore {
public:
    /**
     * Opens the file: its keys when it exists, none when it does not. A file
     * that is larger than kMaxSettingsBytes, nests too deep, is not JSON or
     * holds no JSON object is damaged: it is renamed (set_aside()) and the
     * store starts empty. A file that cannot be read, or a damaged one that
     * cannot be renamed, fails with SettingsFailure and is left as it is.
     */
    SettingsStore(std::filesystem::path file, std::chrono::milliseconds delay);
    ~SettingsStore();
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;

    std::optional<nlohmann::json> get(const std::string& key) const;
    /** Throws SettingsFailure, changing nothing, when the value would make the file unreadable. */
    void set(const std::string& key, nlohmann::json value);

    /** The damaged file this store set aside when it opened, if it did. */
    const std::optional<SetAside>& set_aside() const { return set_aside_; }

    /** Writes the file now when a change is not on disk yet. False when the write failed (the change stays pending). */
    bool flush();

    const std::filesystem::path& file() const { return file_; }
    /** Completed writes of the file (for tests). */
    int writes() const;

private:
    void writer();
    bool write_locked(std::unique_lock<std::mutex>& lock);

    std::filesystem::path file_;
    std::chrono::milliseconds delay_;
    std::optional<SetAside> set_aside_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    nlohmann::json values_ = nlohmann::json::object();
    std::uint64_t version_ = 0;      // bumped by every change
    std::uint64_t saved_version_ = 0; // what the file holds
    std::chrono::steady_clock::time_point due_{};
    bool stopping_ = false;
    int writes_ = 0;
    std::mutex write_mutex_; // one write at a time
    std::thread thread_;
};

} // namespace qvn::services
