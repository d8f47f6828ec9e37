#include "qelCore/teach/TeachManager.h"

namespace fw {

TeachManager& TeachManager::getInstance() {
    static TeachManager instance;
    return instance;
}

void TeachManager::finishTeach() {
    current_ = -1;
    std::function<void()> fn = std::move(over_);
    over_ = nullptr;
    if (fn) fn();
}

}  // namespace fw
