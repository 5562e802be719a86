#include "core/task_runner.hpp"

#include <algorithm>
#include <cstdio>
#include <exception>

namespace qvn {

TaskRunner::TaskRunner(std::size_t threads) {
    if (threads == 0) {
        const unsigned hw = std::thread::hardware_concurrency();
        threads = std::clamp<std::size_t>(hw, 2, 8);
    }
    wanted_ = threads;
}

TaskRunner::~TaskRunner() {
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->wake.notify_all();
    const bool all_ended = state_->ended.wait_for(lock, grace_, [this] { return state_->running == 0; });
    lock.unlock();
    for (auto& t : threads_) {
        // The workers share the state, so one left behind outlives the runner safely.
        if (all_ended) t.join();
        else t.detach();
    }
    if (!all_ended) std::fputs("quorvane: a task did not end in time; left behind\n", stderr);
}

void TaskRunner::post(std::function<void()> task) {
    {
        std::lock_guard lock(state_->mutex);
        if (threads_.empty()) {
            threads_.reserve(wanted_);
            for (std::size_t i = 0; i < wanted_; ++i) {
                ++state_->running;
                threads_.emplace_back([s = state_] { work(s); });
            }
        }
        state_->queue.push_back(std::move(task));
    }
    state_->wake.notify_one();
}

void TaskRunner::work(const std::shared_ptr<State>& s) {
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
    }
}

} // namespace qvn
