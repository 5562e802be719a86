#include "core/task_runner.hpp"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <exception>
#include <mutex>

namespace qvn::detail {

struct TaskState {
    std::mutex mutex;
    std::condition_variable wake;
    std::condition_variable ended;
    std::deque<std::function<void()>> queue;
    std::vector<std::thread> threads; // started on the first post
    std::size_t wanted = 0;
    bool stopping = false;           // the workers end once the queue is empty; tasks may still post follow-ups
    bool stopped = false;            // past the grace period: nothing is taken any more
    std::size_t running = 0;         // workers not yet returned

    static void work(const std::shared_ptr<TaskState>& s);
};

void TaskState::work(const std::shared_ptr<TaskState>& s) {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(s->mutex);
            s->wake.wait(lock, [&] { return s->stopping || !s->queue.empty(); });
            if (s->queue.empty()) {
                if (--s->running == 0) s->ended.notify_all();
                return;
            }
            task = std::move(s->queue.front());
            s->queue.pop_front();
        }
        try {
            task();
        } catch (const std::exception& e) {
            // A task answers its own failures; one that throws anyway must not take the pool down.
            std::fprintf(stderr, "quorvane: task failed: %s\n", e.what());
        } catch (...) {
            std::fprintf(stderr, "quorvane: task failed\n");
        }
        task = nullptr; // what it held goes before the next one is waited for
    }
}

} // namespace qvn::detail

namespace qvn {

bool TaskQueue::post(std::function<void()> task) const {
    if (!state_) return false;
    auto& s = *state_;
    {
        std::lock_guard lock(s.mutex);
        if (s.stopped || (s.stopping && s.threads.empty())) return false; // `task` goes with this call, unrun
        if (s.threads.empty()) {
            s.threads.reserve(s.wanted);
            for (std::size_t i = 0; i < s.wanted; ++i) {
                ++s.running;
                s.threads.emplace_back([st = state_] { detail::TaskState::work(st); });
            }
        }
        s.queue.push_back(std::move(task));
    }
    s.wake.notify_one();
    return true;
}

TaskRunner::TaskRunner(std::size_t threads) : state_(std::make_shared<detail::TaskState>()) {
    if (threads == 0) {
        const unsigned hw = std::thread::hardware_concurrency();
        threads = std::clamp<std::size_t>(hw, 2, 8);
    }
    wanted_ = threads;
    state_->wanted = threads;
}

TaskRunner::~TaskRunner() { stop(); }

void TaskRunner::stop() {
    auto& s = *state_;
    std::unique_lock lock(s.mutex);
    if (s.stopping) return;
    s.stopping = true;
    s.wake.notify_all();
    const bool all_ended = s.ended.wait_for(lock, grace_, [&] { return s.running == 0; });
    s.stopped = true;
    // Left unrun: no task starts once the runner's owner may be gone.
    std::deque<std::function<void()>> unrun = std::move(s.queue);
    s.queue.clear();
    std::vector<std::thread> threads = std::move(s.threads);
    lock.unlock();
    unrun.clear();
    for (auto& t : threads) {
        // A worker left behind shares the state, and its task what it touches.
        if (all_ended) t.join();
        else t.detach();
    }
    if (!all_ended) std::fputs("quorvane: a task did not end in time; left behind\n", stderr);
}

} // namespace qvn
