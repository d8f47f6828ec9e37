#pragma once
// fw::TeachManager: the tutorial state the UI reads. Its current teach index is -1 (any negative value)
// while no tutorial runs; one end-of-tutorial callback slot runs (and is cleared) when a tutorial ends.
// The tutorials themselves set the index.
#include <functional>

namespace fw {

class TeachManager {
public:
    static TeachManager& getInstance();
    int getCurrentTeachIndex() const { return current_; }
    bool isTeaching() const { return current_ >= 0; }
    void setCurrentTeachIndex(int index) { current_ = index; }
    void setTeachOverCallback(std::function<void()> fn) { over_ = std::move(fn); }
    // Ends the running tutorial: the index becomes -1 and the callback slot runs once.
    void finishTeach();

private:
    int current_ = -1;
    std::function<void()> over_;
};

}  // namespace fw
