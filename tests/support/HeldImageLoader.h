#pragma once
// Holds the image loader's thread with a request queued first, until open() (or the end of the scope):
// the requests queued after it stay "on their way" for as long as a test needs, whatever the machine's
// pace. A failed expectation never leaves the thread held.
#include <future>
#include <memory>
#include <string>

#include "engine/image/ImageLoader.h"

namespace gdtest {

class HeldImageLoader {
public:
    HeldImageLoader() {
        std::shared_future<void> opened = gate_.get_future().share();
        engine::ImageLoader::getInstance().load(
            "held-loader.png", [opened](std::unique_ptr<engine::Image>, const std::string&) { opened.wait(); });
    }
    ~HeldImageLoader() { open(); }
    HeldImageLoader(const HeldImageLoader&) = delete;
    HeldImageLoader& operator=(const HeldImageLoader&) = delete;

    void open() {
        if (!opened_) gate_.set_value();
        opened_ = true;
    }

private:
    std::promise<void> gate_;
    bool opened_ = false;
};

}  // namespace gdtest
