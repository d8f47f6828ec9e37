#pragma once
// What the older result forms share with the ones in use: the loss counters of a failed level and the
// row of the level's remaining targets.
namespace fw {
class UIBase;
}

namespace qel {

// The behaviour store's two per-level loss counters of a level, one up each, stored.
void countLevelLoss(int level);
// Moves one target form per target of the running level into holder (tagged by index; with two targets
// 60 points left and right) and labels each: the score goal "%d/%d" of what was reached, every other
// target the count still missing; a finished target shows its tick ("or3") instead. Nothing outside a
// level.
void fillRemainingTargets(fw::UIBase* holder);

}  // namespace qel
