#pragma once
// The driver of the level's score bar: it keeps the first piece of the chain and feeds each score into it.
// The battle layer sets a new first piece for every level (null when none was made), so a score never
// walks the pieces of an earlier level.
#include <functional>
#include <string>

#include "qelCore/base/SingletonT.h"
#include "qelCore/ui/widgets/ScoreProgress.h"

// Reached through fw::SingletonT<ProgressManager>::getInstance().
class ProgressManager {
public:

    // A new piece (autoreleased): type 1 a bar, 0 a radial piece (no marker); null for any other type.
    fw::IProgress* create(int type, const std::string& image, int minScore, int maxScore,
                          std::function<void()> onFull, engine::Node* marker);
    void setStartProgress(fw::IProgress* first);
    fw::IProgress* getStartProgress() const { return startProgress; }
    void Run(int score);

    fw::IProgress* startProgress = nullptr;
};
