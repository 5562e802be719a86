#pragma once
// The shell's asynchronous task runner: a small pool of worker threads,
// started on first use. Callers hand over a task and keep no handle on it.
//
// A task may be stuck for good in the kernel (a FIFO, a dead network disk):
// the runner then leaves its thread behind when it ends, so the program can
// end anyway. Such a task may still return one day, so a task owns, or
// shares, everything it touches: never a raw reference to the platform, a
// family or the runner itself. It posts further work through a TaskQueue,
// which outlives the runner and drops what comes after its end.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

namespace qvn {

namespace detail {
struct TaskState;
}

/** Where tasks are posted: a handle on a runner that may outlive it. */
class TaskQueue {
public:
    TaskQueue() = default;
    /** Queues the task; false (the task let go here, unrun) once the runner has stopped, or for an empty handle. */
    bool post(std::function<void()> task) const;

private:
    friend class TaskRunner;
    explicit TaskQueue(std::shared_ptr<detail::TaskState> state) : state_(std::move(state)) {}
    std::shared_ptr<detail::TaskState> state_;
};

class TaskRunner {
public:
    explicit TaskRunner(std::size_t threads = 0); // 0: one per core, at least 2, at most 8
    /** stop(). */
    ~TaskRunner();
    TaskRunner(const TaskRunner&) = delete;
    TaskRunner& operator=(const TaskRunner&) = delete;

    void post(std::function<void()> task) { (void)queue().post(std::move(task)); }
    /** A handle for tasks and callbacks that post more work later. */
    TaskQueue queue() const { return TaskQueue(state_); }

    /**
     * Runs what is queued, then joins the workers. A worker still in a task
     * after the grace period (a file that never answers) is left behind with
     * the runner's shared state, and what is still queued is let go unrun, so
     * nothing runs after the runner's owner is gone but tasks already running.
     * Later posts are let go. Idempotent; the owner's thread calls it.
     */
    void stop();

    /** How long stop() waits for the workers. */
    void set_grace(std::chrono::milliseconds grace) { grace_ = grace; }

private:
    std::size_t wanted_;
    std::shared_ptr<detail::TaskState> state_;
    std::chrono::milliseconds grace_{3000};
};

} // namespace qvn
