#pragma once
// Files that a rename took the place of (a save's old file, an old backup),
// kept open until writing has paused, then let go. Freeing a large file's
// blocks costs the disk about what writing a tenth of it does, and a write
// beside it waits for that: a save over a show another program replaced
// (300 MB, its old backup freed meanwhile) took 520 ms against 440.

#include "services/file_ops.hpp"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qvn::services {

class LateRelease {
public:
    /** Let go of what is held once neither a write nor a keep came within `quiet`. */
    explicit LateRelease(std::chrono::milliseconds quiet);
    /** Lets go of everything still held. */
    ~LateRelease();
    LateRelease(const LateRelease&) = delete;
    LateRelease& operator=(const LateRelease&) = delete;

    /** Marks a write as running for as long as the answer is kept. */
    std::shared_ptr<void> writing();
    /**
     * Keeps `file` until writing pauses; at once when its file system would
     * then have little room left (a full disk frees it for the next write).
     */
    void keep(ReplacedFile file);
    /** How many files are held now. */
    std::size_t held() const;

private:
    struct State {
        mutable std::mutex mutex;
        std::condition_variable wake;
        std::vector<ReplacedFile> held;
        int writes = 0;
        std::chrono::steady_clock::time_point quiet_since{};
        bool stopping = false;
    };
    std::shared_ptr<State> state_;
    std::thread releaser_;
};

} // namespace qvn::services
