#pragma once
// Warms up the resources of ResourceManager behind a progress bar: fill the two callbacks, then start().
// The processor deletes itself after its completion callback ran (or, without it, when the run is
// dropped unfinished at an engine reset); do not use it after that.
#include <functional>

class LoadResourceProcessor {
public:
    LoadResourceProcessor() = default;
    LoadResourceProcessor(const LoadResourceProcessor&) = delete;
    LoadResourceProcessor& operator=(const LoadResourceProcessor&) = delete;

    // Progress after each resource: loaded index x 100 / count (0 after the first).
    std::function<void(float percent)> progressCallback;
    std::function<void()> completionCallback;

    void start();

private:
    ~LoadResourceProcessor() = default;
};
