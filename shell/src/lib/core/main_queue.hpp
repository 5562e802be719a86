#pragma once
// Work for the main thread, posted from any thread and run there in order.
// The platform closes the queue, on the main thread, before it lets go of
// its windows: work posted to it may use the platform freely, since it runs
// only while the platform is there, and what is posted later (a task that
// was stuck in the kernel returning after the end) is let go unrun.

#include <cstdio>
#include <deque>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace qvn {

class MainQueue : public std::enable_shared_from_this<MainQueue> {
public:
    /**
     * `wake` has the platform's loop call run_pending() of the queue it is
     * given on the main thread soon; any thread calls it. Make the queue
     * with std::make_shared.
     */
    using Wake = std::function<void(std::weak_ptr<MainQueue>)>;
    explicit MainQueue(Wake wake) : wake_(std::move(wake)) {}

    /** Queues the work; false, and the work let go here unrun, once the queue is closed. */
    bool post(std::function<void()> work) {
        bool first = false;
        {
            std::lock_guard lock(mutex_);
            if (closed_) return false;
            first = !waking_;
            if (first) waking_ = true;
            pending_.push_back(std::move(work));
        }
        if (first) wake_(weak_from_this());
        return true;
    }

    /** Main thread: runs what is queued, and what that queues, until none is left. */
    void run_pending() {
        for (;;) {
            std::function<void()> work;
            {
                std::lock_guard lock(mutex_);
                if (closed_ || pending_.empty()) {
                    waking_ = false;
                    return;
                }
                work = std::move(pending_.front());
                pending_.pop_front();
            }
            try {
                work();
            } catch (const std::exception& e) {
                std::fprintf(stderr, "quorvane: main-thread work failed: %s\n", e.what());
            }
        }
    }

    /** Main thread: no more work runs; what is pending goes here, on the main thread. */
    void close() {
        std::deque<std::function<void()>> gone;
        {
            std::lock_guard lock(mutex_);
            closed_ = true;
            gone = std::move(pending_);
            pending_.clear();
        }
    }

    bool closed() const {
        std::lock_guard lock(mutex_);
        return closed_;
    }

private:
    Wake wake_;
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> pending_;
    bool waking_ = false; // a run_pending() is asked for and has not emptied the queue yet
    bool closed_ = false;
};

} // namespace qvn
