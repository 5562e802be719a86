#pragma once
// The shell's asynchronous task runner: a small pool of worker threads,
// started on first use. Callers hand over a task and keep no handle on it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace qvn {

class TaskRunner {
public:
    explicit TaskRunner(std::size_t threads = 0); // 0: one per core, at least 2, at most 8
    /**
     * Runs what is queued, then joins; a worker still stuck in a task after
     * the grace period (a file that never answers) is left behind, so the
     * program can end anyway.
     */
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    void post(std::function<void()> task);

    /** How long the destructor waits for the workers. */
    void set_grace(std::chrono::milliseconds grace) { grace_ = grace; }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable ended;
        std::deque<std::function<void()>> queue;
        bool stopping = false;
        std::size_t running = 0; // workers not yet returned
    };
    static void work(const std::shared_ptr<State>& state);

    std::size_t wanted_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::vector<std::thread> threads_;
    std::chrono::milliseconds grace_{3000};
};

} // namespace qvn
