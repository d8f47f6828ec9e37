/*
 * Runs picture requests one after another on a single background thread that starts with the first
 * request. load() queues under the mutex and wakes the thread; run() takes the oldest request,
 * decodes with the mutex released and calls the callback before counting the request as finished.
 * The same mutex guards the queue, the busy count and the stop flag.
 */
#include "engine/image/ImageLoader.h"

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>
#endif

#include "engine/platform/FileUtils.h"

namespace engine {

ImageLoader& ImageLoader::getInstance() {
    static ImageLoader loader;
    return loader;
}

ImageLoader::~ImageLoader() {
    {
        std::lock_guard<std::mutex> l(m_);
        stop_ = true;
        // Requests still queued are dropped without their callback; one being decoded finishes
        // first. The lock is released before join(), since run() needs it to end.
        queue_.clear();
    }
    wake_.notify_all();
    if (thread_.joinable()) thread_.join();
}

void ImageLoader::load(const std::string& path, Done done) {
    load(path, nullptr, std::move(done));
}

void ImageLoader::load(const std::string& path, Decode decode, Done done) {
    {
        std::lock_guard<std::mutex> l(m_);
        queue_.push_back({path, std::move(decode), std::move(done)});
        if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    }
    wake_.notify_one();
}

void ImageLoader::wait() {
    std::unique_lock<std::mutex> l(m_);
    // A callback must not call this: its own request still counts in busy_, so the wait would not
    // end.
    idle_.wait(l, [this] { return queue_.empty() && busy_ == 0; });
}

size_t ImageLoader::inFlight() const {
    std::lock_guard<std::mutex> l(m_);
    return queue_.size() + busy_;
}

void ImageLoader::run() {
    // A background thread: it decodes in the time the main thread leaves, never pre-empting a frame on a
    // core they share.
#ifdef __linux__
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
#endif
    std::unique_lock<std::mutex> l(m_);
    for (;;) {
        wake_.wait(l, [this] { return stop_ || !queue_.empty(); });
        if (stop_) return;
        Request r = std::move(queue_.front());
        queue_.pop_front();
        // Counted under the same lock as the pop, so wait() cannot see the request in neither
        // place.
        ++busy_;
        l.unlock();
        auto image = std::make_unique<Image>();
        std::string full = FileUtils::getInstance().fullPathForFilename(r.path);
        const bool decoded = r.decode ? r.decode(r.path, *image) : image->initWithImageFile(r.path);
        if (decoded)  // logged when it fails
            image->premultiplyAlpha();
        else
            image.reset();
        if (r.done) r.done(std::move(image), full);
        l.lock();
        --busy_;
        if (queue_.empty() && busy_ == 0) idle_.notify_all();
    }
}

}  // namespace engine
