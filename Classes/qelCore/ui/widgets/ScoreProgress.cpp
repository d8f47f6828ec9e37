/*
 * Drives a chain of bars from one score: handlerMessage hands it to walk, which lets each piece
 * draw itself in responseScore and stops at the piece whose range holds it. The initWith methods
 * build a bar through makeTimer and store its range and full callback, so they have to run before
 * the first score arrives. The reported flag and the marker pointer carry state from one score to
 * the next.
 */
#include "qelCore/ui/widgets/ScoreProgress.h"

#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/tools/Tools.h"

namespace fw {

IProgress::~IProgress() = default;
BarProgress::~BarProgress() = default;
RadialProgress::~RadialProgress() = default;

// Ranges are closed at both ends and the first match wins: with pieces 0-100 and 100-200, a score
// of 100 stops at the first and leaves the second alone. A piece without a bar owns no score, so
// the walk passes through it.
void IProgress::walk(IProgress* piece, int score) {
    while (piece) {
        piece->responseScore(score);
        if (piece->isMyHandlerScope(score)) return;
        piece = piece->nextHandler;
    }
}

void IProgress::handlerMessage(int score) { walk(this, score); }

bool IProgress::isMyHandlerScope(int score) {
    return progressTimer != nullptr && score >= minScore && score <= maxScore;
}

void IProgress::responseScore(int score) {
    if (marker && !marker->isVisible()) marker->setVisible(true);
    // An empty range (both ends equal) is full from its upper end on, empty below it.
    float percent;
    if (maxScore > minScore)
        percent = float(score - minScore) / float(maxScore - minScore) * 100.f;
    else
        percent = score >= maxScore ? 100.f : 0.f;
    // A bar that has reached 100 is no longer redrawn, so a later, lower score does not shrink it.
    // For a range of 100 to 300, a score of 150 gives 50 / 200 = 25 percent and puts the marker a
    // quarter of the way along the width.
    if (progressTimer && progressTimer->getPercentage() < 100.f) {
        progressTimer->setPercentage(percent);
        if (marker)
            marker->setPositionX(progressTimer->getPercentage() / 100.f * progressTimer->getContentSize().width);
    }
    // reported is set before the call so that a score fed in from inside onFull cannot fire it
    // again.
    if (percent >= 100.f && !reported && onFull) {
        reported = true;
        onFull();
        if (marker) {
            marker->setVisible(false);
            // Removed on a later frame: the callback may still be walking the chain.
            engine::RefPtr<engine::Node> held(marker);
            marker = nullptr;
            Tools::pushFunctionToTavoThread([held] { held->removeFromParent(); });
        }
    }
}

void IProgress::initWithType(int mid, int unfold) {
    if (!progressTimer) return;
    if (mid == PROGRESS_MID_ORIGIN) progressTimer->setMidpoint(engine::Vec2(0, 0));
    else if (mid == PROGRESS_MID_FAR) progressTimer->setMidpoint(engine::Vec2(1, 1));
    if (unfold == PROGRESS_UNFOLD_X) progressTimer->setBarChangeRate(engine::Vec2(1, 0));
    else if (unfold == PROGRESS_UNFOLD_Y) progressTimer->setBarChangeRate(engine::Vec2(0, 1));
    else if (unfold == PROGRESS_UNFOLD_XY) progressTimer->setBarChangeRate(engine::Vec2(1, 1));
    if (mid == 0 && unfold == 0 && marker)
        marker->setPosition(0, progressTimer->getContentSize().height / 2.f);
}

bool IProgress::makeTimer(const std::string& image) {
    engine::Sprite* sprite = engine::Sprite::create(image);
    if (!sprite) {
        engine::logError("IProgress: the bar picture \"%s\" cannot be loaded; the piece shows nothing", image.c_str());
        return false;
    }
    progressTimer = engine::ProgressTimer::create(sprite);
    return progressTimer != nullptr;
}

void BarProgress::initWith(const std::string& image, int minS, int maxS, std::function<void()> full,
                           engine::Node* mark) {
    if (makeTimer(image)) {
        progressTimer->setType(engine::ProgressTimer::Type::Bar);
        marker = mark;
        if (marker) {
            progressTimer->addChild(marker, 1);
            marker->setVisible(false);
        }
        progressTimer->setMidpoint(engine::Vec2(0, 0));
        progressTimer->setBarChangeRate(engine::Vec2(1, 0));
        if (marker) marker->setPosition(0, progressTimer->getContentSize().height / 2.f);
    }
    // Stored even when the picture failed, so the piece can still report when its range is full.
    minScore = minS;
    maxScore = maxS;
    onFull = std::move(full);
    if (progressTimer) addChild(progressTimer);
}

void RadialProgress::initWith(const std::string& image, int minS, int maxS, std::function<void()> full) {
    if (makeTimer(image)) {
        progressTimer->setType(engine::ProgressTimer::Type::Radial);
        progressTimer->setReverseDirection(true);
        progressTimer->setMidpoint(engine::Vec2(0, 0));
        progressTimer->setBarChangeRate(engine::Vec2(1, 0));
    }
    minScore = minS;
    maxScore = maxS;
    onFull = std::move(full);
    if (progressTimer) addChild(progressTimer);
}

}  // namespace fw
