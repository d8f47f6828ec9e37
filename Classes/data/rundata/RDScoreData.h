#pragma once
// A per-stage counter; holds no table data.
#include "qelCore/component/editorData/EditorDataManager.h"

namespace qel {

class RDScoreData {
public:
    bool init() {
        fw::EditorDataManager::getInstance();
        return true;
    }
    void initWhenStageStart() { counter_ = 0; }
    int getCounter() const { return counter_; }
    void addCounter(int n) { counter_ += n; }

private:
    int counter_ = 0;
};

}  // namespace qel
