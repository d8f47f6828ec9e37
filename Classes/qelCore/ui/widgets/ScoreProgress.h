#pragma once
// The score bar as a chain of pieces, one per score range: each piece fills as the score moves through
// its range and calls its full-bar callback once when it is full. A score is fed to the first piece and
// walks down the chain: every piece before the one whose range holds the score is driven full, the owner
// shows its part, the pieces after it are not touched.
//
// A piece is an engine progress-timer node used as a container: its visible bar (`progressTimer`) is a
// child, and an optional marker rides on the bar's leading edge. Pieces are autoreleased nodes kept by
// their parents; the chain links are plain pointers (the pieces of one chain live under one form).
#include <cstdint>
#include <functional>
#include <string>

#include "engine/nodes/ProgressTimer.h"

namespace fw {

enum ProgressType { PROGRESS_RADIAL = 0, PROGRESS_BAR = 1 };
// The timer's midpoint: 0 -> (0, 0), 1 -> (1, 1); other values leave it.
enum ProgressMidType { PROGRESS_MID_ORIGIN = 0, PROGRESS_MID_FAR = 1 };
// The axis along which the bar grows: 0 x, 1 y, 2 both; other values leave it.
enum ProgressUnfoldType { PROGRESS_UNFOLD_X = 0, PROGRESS_UNFOLD_Y = 1, PROGRESS_UNFOLD_XY = 2 };

class IProgress : public engine::ProgressTimer {
public:
    ~IProgress() override;
    virtual void responseScore(int score);
    virtual bool isMyHandlerScope(int score);

    void setNextHandler(IProgress* next) { nextHandler = next; }
    IProgress* getNextHandler() const { return nextHandler; }
    // The walk of the chain from this piece.
    void handlerMessage(int score);
    void initWithType(int mid, int unfold);

    engine::ProgressTimer* progressTimer = nullptr;
    IProgress* nextHandler = nullptr;
    int32_t minScore = 0;
    int32_t maxScore = 0;
    bool reported = false;
    std::function<void()> onFull;
    engine::Node* marker = nullptr;

    // The walk shared by the chain's driver: each piece takes the score until one owns it.
    static void walk(IProgress* first, int score);

protected:
    IProgress() = default;
    // The bar from the picture (null and logged when it cannot be loaded).
    bool makeTimer(const std::string& image);
};

class BarProgress : public IProgress {
public:
    BarProgress() = default;
    ~BarProgress() override;
    void initWith(const std::string& image, int minScore, int maxScore, std::function<void()> onFull,
                  engine::Node* marker);
};

class RadialProgress : public IProgress {
public:
    RadialProgress() = default;
    ~RadialProgress() override;
    void initWith(const std::string& image, int minScore, int maxScore, std::function<void()> onFull);
};

}  // namespace fw
