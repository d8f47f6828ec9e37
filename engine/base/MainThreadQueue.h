#pragma once
// Functions posted from any thread to run on the main (GL) thread at the start of the next tick.
// FIFO; what is posted while the queue drains waits for the following drain.
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

class MainThreadQueue {
public:
    static MainThreadQueue& getInstance();

    void post(std::function<void()> fn);
    // Runs what was queued before this call, in order; returns how many ran.
    size_t drain();
    size_t pending() const;
    void clear();

    // The thread that drains the queue (the thread that first called drain(), or set explicitly).
    void setMainThread(std::thread::id id) { mainThread_ = id; }
    bool isMainThread() const { return std::this_thread::get_id() == mainThread_; }

private:
    MainThreadQueue() : mainThread_(std::this_thread::get_id()) {}
    mutable std::mutex mutex_;
    std::vector<std::function<void()>> queue_;
    std::thread::id mainThread_;
};

// Shorthand for MainThreadQueue::getInstance().post(fn).
void runOnMainThread(std::function<void()> fn);

}  // namespace engine
