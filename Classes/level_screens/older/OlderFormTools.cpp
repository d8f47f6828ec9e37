/*
 * Raises two stored failure counters of a level, and moves the running level's target forms into a
 * result form's holder with labels for their progress. Both functions return quietly when the
 * store, the holder or the level is absent.
 */
#include "level_screens/older/OlderFormTools.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "board/play/LevelController.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/results/ResultTools.h"
#include "qelCore/ui/UIBase.h"

namespace qel {

void countLevelLoss(int level) {
    RDBehaviorData* s = UserBehaviorAnalyze::getInstance().getBehaviorData();
    if (!s) return;
    // Each counter needs load, add and save in this order: without the load, the 1 would not be
    // added to this level's stored count.
    s->loadEveryLevel<RDGameTrait::LevelFailures>(level, EVERY_LEVEL_FAIL);
    s->addTrait(RDGameTrait::LevelFailures, 1);
    s->saveEveryLevel<RDGameTrait::LevelFailures>(level, EVERY_LEVEL_FAIL);
    s->loadEveryLevel<RDGameTrait::LevelFailures2>(level, EVERY_LEVEL_FAIL_2);
    s->addTrait(RDGameTrait::LevelFailures2, 1);
    s->saveEveryLevel<RDGameTrait::LevelFailures2>(level, EVERY_LEVEL_FAIL_2);
}

void fillRemainingTargets(fw::UIBase* holder) {
    GamePlayLayer* layer = runningLayer();
    if (!holder || !layer || !layer->levelController) return;
    const std::vector<LevelTarget>& targets = layer->levelController->targets;
    const std::vector<fw::UIBase*> forms = layer->getTargetItemForms();
    for (size_t i = 0; i < forms.size(); ++i) {
        fw::UIBase* f = forms[i];
        if (!f) continue;
        // A node has one parent at a time, so the form leaves its old one first.
        f->removeFromParent();
        holder->addChild(f, 0, static_cast<int>(i));
        setShown(f, f->getFormName(), "or3", false);
        if (forms.size() == 2) f->setPositionX(f->getPositionX() + (i == 0 ? -60.f : 60.f));
        // A form without a matching target still moves into the holder but gets no label.
        if (i >= targets.size()) continue;
        const LevelTarget& t = targets[i];
        // Caps a surplus: 23 collected of 20 counts as 20, so 0 is missing and not -3. With 12 of
        // 20 the label reads "12/20" for type 131 and "8" otherwise.
        const int reached = std::min(t.required, t.collected);
        char text[32];
        if (t.type == 131) std::snprintf(text, sizeof text, "%d/%d", reached, t.required);
        else std::snprintf(text, sizeof text, "%d", t.required - reached);
        setLabel(f, f->getFormName(), "tb2", text);
        if (t.isDone()) {
            setShown(f, f->getFormName(), "or3", true);
            setShown(f, f->getFormName(), "tb2", false);
        }
    }
}

}  // namespace qel
