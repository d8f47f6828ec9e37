/*
 * Shows the system-guide form and turns its animation and its button into steps of the guide. The
 * presenter only wires callbacks and returns; later, the end of an animation pass asks the guide's
 * onGuideFormPlayOver what to do, and the answer leaves the form or opens the button. The guide is
 * captured by pointer, so it must outlive the form.
 */
#include "tutorial/GuideForm.h"

#include "data/player/GameData.h"
#include "engine/actions/ActionCompose.h"
#include "engine/actions/ActionInstant.h"
#include "engine/base/Log.h"
#include "ui/CommonTools.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"
#include "tutorial/GuideManager.h"

namespace qel {

void presentGuideForm(GuideManager& guide, int action) {
    const char* form = GuideManager::kGuideForm;
    fw::UIBase* popUp = fw::UIManager::getInstance().popUpFormByName(form, false);
    if (!popUp) {
        engine::logError("guide: the guide form \"%s\" cannot be opened", form);
        return;
    }
    fw::UIBase* button = popUp->findChildByName(form, "bt1");
    fw::UIBase* glass = popUp->findChildByName(form, "or3");
    fw::UIBase* tip = popUp->findChildByName(form, "or4");
    fw::UIBase* cover = popUp->findChildByName(form, "or5");
    // The callbacks below run after this function has returned; this reference keeps the form
    // alive for them.
    engine::RefPtr<fw::UIBase> keep(popUp);
    if (button) {
        // Locked until the OpenButton step, so that a tap cannot claim the gold before the
        // animation has got there.
        button->setTouchEnable(false);
        button->setTouchEndCallback([keep, tip](fw::UIBase* self) {
            // Locked again before the grant: a second tap during the leave animation would
            // otherwise pay the 50 gold twice.
            self->setTouchEnable(false);
            if (tip) tip->setVisible(false);
            const RewardInfo gold(ITEM_GOLD, 50, false);
            GameData::getInstance()->setHaving(gold);
            CommonTools::get().sharedUI().showRewards({gold}, nullptr);
            keep->runOutAction();
        });
    }
    if (!glass) return;
    fw::AniPlayer* ani =
        fw::AniPlayer::create("jingzidonghua", action, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    if (ani) {
        glass->addChild(ani, 1);
        GuideManager* g = &guide;
        fw::AniPlayer* player = ani;
        ani->setPlayOverFunction([g, keep, player, button, tip, cover](void*) {
            // The play state is read when the pass ends, not when the player is made, so a change
            // of state in between counts.
            const bool looping =
                player->getPlayer() && player->getPlayer()->getPlayState() == fw::ANI_PLAY_LOOP;
            switch (g->onGuideFormPlayOver(looping)) {
                case GuideManager::GuideFormStep::Nothing:
                    break;
                case GuideManager::GuideFormStep::Leave:
                    keep->runOutAction();
                    break;
                case GuideManager::GuideFormStep::OpenButton:
                    if (cover) cover->setVisible(false);
                    if (button) button->setTouchEnable(true);
                    if (tip) tip->setVisible(true);
                    break;
            }
        });
    } else {
        engine::logWarning("guide: the guide animation \"jingzidonghua\" cannot be played");
    }
    // Runs on the glass itself, so the sound comes even when the animation could not be made.
    glass->runAction(engine::Sequence::create({engine::DelayTime::create(0.66f), engine::CallFunc::create([] {
                                                   fw::SoundManager::getInstance().playSound(
                                                       "sounds/ui_guide_glasshit.mp3");
                                               })}));
}

}  // namespace qel
