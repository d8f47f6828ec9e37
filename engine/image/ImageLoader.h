#pragma once
// Pictures decoded off the main thread. One loader thread takes requests in order: it reads the file
// (through FileUtils, so the search paths and the file delegate apply), decodes it and premultiplies
// its colours, and hands the finished picture to the request's callback, on the loader thread; the
// texture cache (TextureCache::addImageAsync) takes it from there to the main thread. A picture that
// cannot be read or decoded comes back as null, with the reason logged.
//
// The search paths and the file delegate must not change while requests are in flight (wait() first).
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/image/Image.h"

namespace engine {

class ImageLoader {
public:
    // The picture (premultiplied; null on failure) and the file's full path ("" when not found).
    using Done = std::function<void(std::unique_ptr<Image> image, const std::string& fullPath)>;
    // Reads and decodes the picture of a path into `out`, on the loader thread; false (logged) when it
    // cannot. For pictures stored in a wrapper of their own (the default reads a picture file). It must
    // not touch what the main thread changes.
    using Decode = std::function<bool(const std::string& path, Image& out)>;

    static ImageLoader& getInstance();

    void load(const std::string& path, Done done);
    // The same with a decoder of the caller's (null: the default).
    void load(const std::string& path, Decode decode, Done done);
    // Waits until the thread has finished every request made so far (their callbacks have run).
    void wait();
    // Requests whose callback has not run yet.
    size_t inFlight() const;

    ~ImageLoader();

private:
    ImageLoader() = default;
    void run();

    struct Request {
        std::string path;
        Decode decode;
        Done done;
    };
    mutable std::mutex m_;
    std::condition_variable wake_, idle_;
    std::deque<Request> queue_;
    size_t busy_ = 0;
    bool stop_ = false;
    std::thread thread_;  // started with the first request
};

}  // namespace engine
