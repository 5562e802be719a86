#include "services/settings_store.hpp"

#include "core/json_text.hpp"
#include "services/file_ops.hpp"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <system_error>

namespace qvn::services {
namespace fs = std::filesystem;

namespace {

std::string file_text(const nlohmann::json& values) {
    return values.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::string size_text(std::uintmax_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

/** The file's text, at most kMaxSettingsBytes + 1 bytes of it. */
std::string read_bounded(const fs::path& file) {
    std::uint64_t size = 0;
    const UniqueFd fd = open_for_reading(file, size); // refuses FIFOs and devices, which would block
    std::string text;
    text.resize(static_cast<std::size_t>(std::min<std::uint64_t>(size, kMaxSettingsBytes) + 1));
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd.get(), text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw SettingsFailure(file_failure_text("read the settings file", file, errno));
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return text;
}

/** Why the text cannot be the store's content, or nothing when `values` now holds it. */
std::optional<std::string> damage_of(const std::string& text, nlohmann::json& values) {
    if (text.size() > kMaxSettingsBytes) return "it is larger than " + size_text(kMaxSettingsBytes);
    BoundedJson parsed = parse_bounded_json(text);
    if (!parsed.value) return parsed.problem;
    if (!parsed.value->is_object()) return std::string("it holds no JSON object");
    values = std::move(*parsed.value);
    return std::nullopt;
}

} // namespace

SettingsStore::SettingsStore(fs::path file, std::chrono::milliseconds delay) : file_(std::move(file)), delay_(delay) {
    std::error_code ec;
    if (!fs::exists(file_, ec)) return; // a new file: empty defaults
    std::string text;
    try {
        text = read_bounded(file_);
    } catch (const FileFailure& e) {
        throw SettingsFailure(std::string(e.what()) + "; the settings file is left as it is");
    }
    const std::optional<std::string> damage = damage_of(text, values_);
    if (!damage) return;
    // A damaged file would fail every start: it is kept under another name
    // for whoever wants to look at it, and the store starts empty.
    try {
        set_aside_ = SetAside{set_aside_file(file_, "set aside the settings file"), *damage};
    } catch (const FileFailure& e) {
        throw SettingsFailure("the settings file " + file_.string() + " cannot be used (" + *damage + ") and " +
                              e.what() + "; it is left as it is");
    }
    values_ = nlohmann::json::object();
}

SettingsStore::~SettingsStore() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
    flush();
}

std::optional<nlohmann::json> SettingsStore::get(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return *it;
}

void SettingsStore::set(const std::string& key, nlohmann::json value) {
    {
        std::lock_guard lock(mutex_);
        std::optional<nlohmann::json> old;
        if (const auto it = values_.find(key); it != values_.end()) old = std::move(*it);
        values_[key] = std::move(value);
        // Refused here rather than written and set aside at the next start.
        const std::string text = file_text(values_);
        std::optional<std::string> problem;
        if (nested_deeper_than(text, kMaxJsonDepth))
            problem = "it would nest the settings file deeper than " + std::to_string(kMaxJsonDepth) + " levels";
        else if (text.size() > kMaxSettingsBytes)
            problem = "it would make the settings file larger than " + size_text(kMaxSettingsBytes);
        if (problem) {
            if (old) values_[key] = std::move(*old);
            else values_.erase(key);
            throw SettingsFailure("the value of " + key + " is not stored: " + *problem);
        }
        ++version_;
        due_ = std::chrono::steady_clock::now() + delay_;
        if (!thread_.joinable() && !stopping_) thread_ = std::thread([this] { writer(); });
    }
    wake_.notify_all();
}

bool SettingsStore::flush() {
    std::unique_lock lock(mutex_);
    return write_locked(lock);
}

int SettingsStore::writes() const {
    std::lock_guard lock(mutex_);
    return writes_;
}

// Called with `lock` held; releases it while the file is written.
bool SettingsStore::write_locked(std::unique_lock<std::mutex>& lock) {
    if (version_ == saved_version_) return true;
    const std::uint64_t version = version_;
    const std::string text = file_text(values_);
    lock.unlock();
    bool ok = true;
    {
        std::lock_guard w(write_mutex_);
        try {
            std::error_code ec;
            fs::create_directories(file_.parent_path(), ec);
            // Through the one writer: a random name of its own, never a link followed, mode 0600 as ever.
            write_file(file_, reinterpret_cast<const std::uint8_t*>(text.data()), text.size(), Admit::any(),
                       ReplaceOptions::own_file(kSettingsFileMode));
        } catch (const std::exception&) {
            ok = false; // stays pending: the next change or the final flush tries again
        }
    }
    lock.lock();
    if (ok) {
        ++writes_;
        if (version > saved_version_) saved_version_ = version;
    }
    return ok;
}

void SettingsStore::writer() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        if (version_ == saved_version_) {
            wake_.wait(lock, [this] { return stopping_ || version_ != saved_version_; });
            continue;
        }
        // Wait until no change came for the whole delay.
        if (wake_.wait_until(lock, due_, [this] { return stopping_ || std::chrono::steady_clock::now() >= due_; }) &&
            stopping_)
            break;
        if (std::chrono::steady_clock::now() < due_) continue;
        const std::uint64_t before = saved_version_;
        if (!write_locked(lock) && saved_version_ == before) {
            // Failed: wait for the next change rather than spinning.
            const std::uint64_t v = version_;
            wake_.wait(lock, [this, v] { return stopping_ || version_ != v; });
        }
    }
}

} // namespace qvn::services
