/*
 * Shows a stage of four level buttons with a bar and plays the win animation as a chain in which
 * each step starts the next: level button, light, chest and bar, then for a full stage the gift
 * box and its rewards. Delayed steps can run after the group or the form is gone, so they check
 * the group's _life token and liveForm() before they go on. The form's next button is off during
 * the chain; a bar below 100 or a failed flight turns it on again, while after a full stage the
 * caller's done takes over. The steps read the highest level afresh, so it must not change while
 * they run.
 */
#include "level_screens/older/PassGiftGroup.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Scene.h"
#include "level_screens/older/UIFormWin_New.h"
#include "level_screens/results/ResultServices.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

// init places the content with it and inForm adds it to positions, so both have to use the same
// value.
const engine::Vec2 kContentOffset(0, -160);

int topLevel() { return LevelManager::getInstance()->currentLevel; }

void fire(const char* event) { fw::UIManager::getInstance().callUIRefreshFunctionsWithName(event, true); }

engine::Node* particle(const char* name) {
    return fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(name);
}

}  // namespace

PassGiftGroup* PassGiftGroup::create(int startLevel) {
    auto* g = new PassGiftGroup();
    if (!g->init(startLevel)) {
        delete g;
        return nullptr;
    }
    g->autorelease();
    return g;
}

PassGiftGroup::~PassGiftGroup() = default;

bool PassGiftGroup::init(int startLevel) {
    if (!Node::init()) return false;
    _stageSize = kStageSize;
    _startLevel = startLevel;
    _content = fw::UIManager::getInstance().createUIControlByName("node_list", "or1", true);
    if (_content) {
        _content->setVisible(true);
        _content->setPosition(kContentOffset);
        addChild(_content);
    } else {
        engine::logError("pass gift: \"or1\" of \"node_list\" cannot be built; the strip stays empty");
    }
    initGroup();
    return true;
}

// Anything up to 4, even 0, counts as the first stage. The 0 returned from 13 on means there is no
// stage, which stagePercent reads as full.
int PassGiftGroup::stageStartOf(int level) {
    if (level <= 4) return 1;
    if (level <= 8) return 5;
    if (level <= 12) return 9;
    return 0;
}

int PassGiftGroup::stagePercent(int top, int start) {
    if (top > 13 || start == 0) return 100;
    // Multiplies before dividing, as whole numbers would lose the fraction: top 7 in the stage
    // from 5 gives 2 x 100 / 4 = 50, while 2 / 4 alone would be 0.
    return std::min((top - start) * 100 / 4, 100);
}

// Previous matters right after a stage is completed: at highest level 5 the plain call gives 5 and
// so 0 percent, the previous one gives 1 and so 100 percent.
int PassGiftGroup::countStartLv(bool previous) { return stageStartOf(topLevel() - (previous ? 1 : 0)); }

int PassGiftGroup::countPer(bool previous) { return stagePercent(topLevel(), countStartLv(previous)); }

fw::UIBase* PassGiftGroup::element(const std::string& name) const {
    return _content ? _content->findChildByName("node_list", name) : nullptr;
}

void PassGiftGroup::initGroup() {
    // A start level of 0, as stageStartOf gives from 13 on, leaves the strip without buttons.
    if (!_content || _startLevel <= 0) return;
    UIHost& host = CommonTools::get().host();
    const int top = topLevel();
    for (int i = 0; i < _stageSize; ++i) {
        // Slots 0 to 3 sit in "or3" to "or6"; updateBtnState builds the holder's name by the same
        // rule.
        fw::UIBase* holder = element("or" + std::to_string(i + 3));
        if (!holder) continue;
        engine::Node* button = host.createLevelButton(_startLevel + i, "fol_list");
        if (!button) continue;
        // A level below the highest one counts as passed: with start 5 and top 7, levels 5 and 6
        // show as passed, 7 and 8 do not.
        host.showLevelButtonPassGift(button, _startLevel + i < top, nullptr);
        holder->addChild(button);
        _levelButtons.emplace_back(button);
    }
    if (auto* bar = dynamic_cast<fw::UIProgressBar*>(element("tb2")))
        bar->setPercent(static_cast<float>(stagePercent(top, stageStartOf(top))), true);
}

engine::Vec2 PassGiftGroup::inForm(fw::UIBase* form, const std::string& name) const {
    fw::UIBase* e = element(name);
    // A missing form or element gives the origin, so a flight still runs, only from or to there.
    if (!form || !e) return engine::Vec2(0, 0);
    // The element's position taken as the group's (the content's offset added), into the form's space.
    return form->convertToNodeSpace(convertToWorldSpace(e->getPosition())) + kContentOffset;
}

RewardList PassGiftGroup::giftRewards() {
    RewardList rewards{RewardInfo(ITEM_GOLD, kGiftGold, false)};
    // The gift comes after the next level was unlocked, so 13 means that level 12, the end of the
    // third stage, was just won.
    if (topLevel() == 13) rewards.emplace_back(ITEM_BOUNDLESS_POWER, kLastStageEnergyMinutes, false);
    return rewards;
}

// _form is a bare pointer and is given out only while the form's token lives. Before a form is
// set, the empty token counts as expired too.
fw::UIBase* PassGiftGroup::liveForm() const { return _formAlive.expired() ? nullptr : _form; }

void PassGiftGroup::updateBtnState(fw::UIBase* form, const std::string& button, bool newestWon,
                                   std::function<void()> done) {
    // For an older level neither the next button nor done is touched.
    if (!newestWon) return;
    const int top = topLevel();
    int idx = -1;
    // Runs on to the last passed level without a break: with start 5 and top 7 it ends at index 1,
    // level 6, the one just won.
    for (size_t i = 0; i < _levelButtons.size(); ++i)
        if (_startLevel + static_cast<int>(i) < top) idx = static_cast<int>(i);
    if (idx < 0 || !form) {
        // No button of the stage was passed (the strip from level 13 on): nothing to animate, and the
        // form's next button stays on.
        return;
    }
    _form = form;
    _formAlive = form->lifeToken();
    // Comes after the early returns, because those would never turn the button on again.
    fire(kNextOff);
    // _life dies with the group, so a weak copy tells a callback whether its bare this still
    // points to a living group.
    std::weak_ptr<char> alive = _life;
    // The steps run from actions of the group and its descendants; none holds the form.
    runAction(engine::Sequence::create({engine::DelayTime::create(2.f), engine::CallFunc::create([this, alive, idx, button, done] {
        if (alive.expired() || !liveForm()) return;
        const std::string holderName = "or" + std::to_string(idx + 3);
        engine::Vec2 p(0, 0);
        if (fw::UIBase* holder = element(holderName)) {
            if (engine::Node* fx = particle("get_key")) {
                fx->setPosition(engine::Vec2(0, 0));
                holder->addChild(fx, 1);
            }
            p = inForm(liveForm(), holderName);
        }
        // The light waits for the button's own callback, not for a fixed time. The start point is
        // worked out before and passed along.
        CommonTools::get().host().showLevelButtonPassGift(
            _levelButtons[static_cast<size_t>(idx)].get(), true, [this, alive, p, button, done] {
                if (!alive.expired() && liveForm()) lightStep(p, button, done);
            });
    })}));
}

void PassGiftGroup::lightStep(engine::Vec2 from, const std::string& button, std::function<void()> done) {
    fw::UIBase* form = liveForm();
    const engine::Vec2 to = inForm(form, "or8");
    engine::Node* light = particle("item_effect");
    // Without the light the chain goes straight to the chest; stopping here would leave the next
    // button off.
    if (!light) {
        chestStep(button, std::move(done));
        return;
    }
    light->setPosition(from);
    // The light hangs on the form because both end points are in the form's space. The qualified
    // call picks the plain node's addChild, not an override of the form class.
    form->engine::Node::addChild(light, 1000);
    // The curve's one bend lies 100 above the middle: from (0, 0) to (200, 300) it is (100, 250).
    const engine::Vec2 mid((from.x + to.x) / 2, (from.y + to.y) / 2 + 100);
    std::weak_ptr<char> alive = _life;
    light->runAction(engine::Sequence::create(
        {engine::BezierTo::create(0.5f, engine::BezierConfig{mid, mid, to}),
         engine::CallFunc::create([this, alive, light, button, done] {
             // Removing the light inside its own action could destroy that action while it runs.
             // The removal is queued, and the counted pointer keeps the light alive until then.
             engine::RefPtr<engine::Node> held(light);
             engine::Scheduler::runOnMainThread([held] { held->removeFromParent(); });
             if (!alive.expired() && liveForm()) chestStep(button, done);
         })}));
}

void PassGiftGroup::chestStep(const std::string& button, std::function<void()> done) {
    if (fw::UIBase* chest = element("or7")) {
        if (fw::AniPlayer* player = CommonTools::changeAniAction(chest, 0)) {
            if (fw::BaseAniPlayer* p = player->getPlayer()) p->setPlayState(fw::ANI_PLAY_ONCE, true);
            std::weak_ptr<char> alive = _life;
            // The change to the looping action is queued, so the player is not switched from
            // inside its own end callback.
            player->setPlayOverFunction([this, alive](void*) {
                engine::Scheduler::runOnMainThread([this, alive] {
                    if (alive.expired()) return;
                    // Looked up again, since the chest's animation may have been replaced before
                    // the queue runs.
                    fw::AniPlayer* now = CommonTools::getAnimation(element("or7"));
                    if (fw::BaseAniPlayer* p = now ? now->getPlayer() : nullptr) {
                        p->setActionID(3, true, 0);
                        p->setPlayState(fw::ANI_PLAY_LOOP, true);
                    }
                });
            });
        }
    }
    fw::SoundManager::getInstance().playSound("sounds/ui_gift_hit.mp3");
    const int top = topLevel();
    // Takes the stage of the level just won, not of the new one: after level 4 the top is 5, and
    // the stage from 1 gives 100, where the stage from 5 would give 0.
    const int target = stagePercent(top, stageStartOf(top - 1));
    auto* bar = dynamic_cast<fw::UIProgressBar*>(element("tb2"));
    if (!bar) {
        // Without the bar the strip goes on as if it had filled.
        engine::logError("pass gift: \"tb2\" is missing; the bar is skipped");
        barFilled(target, button, std::move(done));
        return;
    }
    if (engine::Node* fx = particle("stars")) {
        fx->setPosition(engine::Vec2(0, 0));
        bar->addChild(fx);
    }
    const int current = static_cast<int>(bar->getTargetPercent());
    const int steps = target - current;
    // A bar already at its target goes on at once; below, a step count of 0 less 1 would wrap to a
    // huge unsigned number.
    if (steps <= 0) {
        barFilled(target, button, std::move(done));
        return;
    }
    // The bar gains one percent per run, 30 runs a second: from 75 to 100 takes 25 runs, a little
    // under a second.
    std::weak_ptr<char> alive = _life;
    // The schedule runs on the bar itself, so the bar is alive whenever it runs.
    bar->schedule(
        [this, alive, bar, target, button, done](float) {
            const float next = bar->getTargetPercent() + 1;
            bar->setPercent(next, true);
            if (next < static_cast<float>(target)) return;
            bar->unschedule("updatebar");
            if (!alive.expired() && liveForm()) barFilled(target, button, done);
        },
        1.f / 30.f, static_cast<unsigned>(steps - 1), 0.f, "updatebar");
}

void PassGiftGroup::barFilled(int target, const std::string& button, std::function<void()> done) {
    // Only a full stage passes done on; a partly filled bar drops it and just frees the next
    // button.
    if (target >= 100) flyAni(liveForm(), button, std::move(done));
    else fire(kNextOn);
}

void PassGiftGroup::flyAni(fw::UIBase* form, const std::string& button, std::function<void()> done) {
    if (!form || !_content) return;
    // Set here too, since flyAni is public and may be called without updateBtnState before it.
    _form = form;
    _formAlive = form->lifeToken();
    // Hiding the group does not hide the dark layer and the box, as both are children of the form:
    // the layer at 999, the box above it at 1000.
    setVisible(false);
    _dark = engine::LayerColor::create(engine::Color4B(0, 0, 0, 200), 2000, 2000);
    if (_dark) form->engine::Node::addChild(_dark.get(), 999);
    _box = fw::AniPlayer::create("xbs_lb_01_z", 3, 0, true, fw::ANI_PLAY_LOOP);
    if (!_box || !_box->getPlayer()) {
        // No gift box to fly: the screen is not left dark, and the form's next button comes back.
        engine::logError("pass gift: the gift box \"xbs_lb_01_z\" cannot be shown; no gift flies");
        if (_dark) _dark->removeFromParent();
        _dark = nullptr;
        _box = nullptr;
        fire(kNextOn);
        return;
    }
    if (engine::Node* fx = particle("bk_guangxz_1")) {
        fx->setPosition(engine::Vec2(0, 0));
        _box->addChild(fx, -1);
    }
    const engine::Vec2 start = inForm(form, "or7");
    // Stays at the origin when the form has no element of that name.
    engine::Vec2 end(0, 0);
    if (fw::UIBase* target = form->findChildByName(form->getFormName(), button))
        end = form->convertToNodeSpace(target->convertToWorldSpace(engine::Vec2(0, 0)));
    _box->setPosition(start);
    form->engine::Node::addChild(_box.get(), 1000);
    std::weak_ptr<char> alive = _life;
    // The curve takes 1 second and the scaling 0.6, and a spawn lasts as long as its longest part,
    // so with the delay the landing step comes after 1.5 seconds.
    _box->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.5f),
         engine::Spawn::create({engine::EaseSineInOut::create(engine::BezierTo::create(1.f, CommonTools::giftBoxPath(start, end))),
                                engine::ScaleTo::create(0.6f, 1.2f)}),
         engine::CallFunc::create([this, alive, done] {
             if (alive.expired() || !liveForm()) return;
             fw::SoundManager::getInstance().playSound("sounds/ui_item_get.mp3");
             _hand = fw::AniPlayer::create("shouzhiyidong", 0, 0, true, fw::ANI_PLAY_LOOP);
             if (_hand) {
                 _hand->setPosition(engine::Vec2(0, 0));
                 _box->addChild(_hand.get());
             }
             // The gift button takes taps only once the box has landed on it; its tap opens the
             // box.
             if (auto* win = dynamic_cast<UIFormWin_New*>(liveForm())) {
                 win->setPassGiftBtnTouchEnable(true, [this, alive, done] {
                     if (!alive.expired()) openBox(done);
                 });
             }
         })}));
}

void PassGiftGroup::openBox(std::function<void()> done) {
    std::weak_ptr<char> alive = _life;
    // Runs when the opening animation ends, or at once without one, so that the rewards and done
    // are reached either way.
    auto opened = [this, alive, done] {
        if (alive.expired()) return;
        if (_hand) _hand->setVisible(false);
        if (_dark) _dark->setVisible(false);
        const RewardList rewards = giftRewards();
        const int top = topLevel();
        // Each stage owns three statistics numbers in a row: after level 8 the top is 9, the base
        // 3 and the numbers 3, 4 and 5. With any other top the base is -1 and nothing is recorded.
        const int base = top == 5 ? 0 : top == 9 ? 3 : top == 13 ? 6 : -1;
        auto stat = [base](int k) {
            return [base, k] {
                if (base >= 0) UserBehaviorAnalyze::getInstance().userBehaviorStats(base + k);
            };
        };
        // The rewards are booked only if the pop-up opened. It then takes over done, so done is
        // called here only when it did not open.
        if (resultServices().showRewards(rewards, true, stat(0), stat(1), stat(2), done)) {
            GameData::getInstance()->setHaving(rewards);
        } else {
            // No reward pop-up: nothing is granted, and the form still goes on.
            engine::logError("pass gift: \"mail_get\" cannot be opened for the stage gift; nothing granted");
            if (done) done();
        }
    };
    fw::BaseAniPlayer* player = _box ? _box->getPlayer() : nullptr;
    if (!player) {
        opened();
        return;
    }
    player->setActionID(2, true, 0);
    player->setPlayState(fw::ANI_PLAY_ONCE, true);
    // The end callback may come more than once, and a second run would grant the gift twice. The
    // flag is shared because a copied function must see the same one.
    auto once = std::make_shared<bool>(false);
    _box->setPlayOverFunction([opened, once](void*) {
        if (*once) return;
        *once = true;
        engine::Scheduler::runOnMainThread(opened);
    });
}

}  // namespace qel
