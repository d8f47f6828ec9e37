/*
 * Builds an initialised score piece, as a bar or a radial one, and hands each score to the piece
 * stored as the chain's start, from which the walk goes on.
 */
#include "level_screens/battle/ProgressManager.h"

#include "engine/base/Ref.h"

fw::IProgress* ProgressManager::create(int type, const std::string& image, int minScore, int maxScore,
                                       std::function<void()> onFull, engine::Node* marker) {
    if (type == fw::PROGRESS_BAR) {
        auto* p = engine::autoreleased(new fw::BarProgress());
        p->init();
        p->initWith(image, minScore, maxScore, std::move(onFull), marker);
        return p;
    }
    if (type == fw::PROGRESS_RADIAL) {
        auto* p = engine::autoreleased(new fw::RadialProgress());
        p->init();
        p->initWith(image, minScore, maxScore, std::move(onFull));
        return p;
    }
    return nullptr;
}

void ProgressManager::setStartProgress(fw::IProgress* first) {
    startProgress = first;
    // Only the new first piece's marker is switched on; a previous start's marker keeps its state.
    if (first && first->marker) first->marker->setVisible(true);
}

void ProgressManager::Run(int score) { fw::IProgress::walk(startProgress, score); }
