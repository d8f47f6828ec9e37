/*
 * Shows how far a level lies along a bar of stage chests and hands over the chest of a stage just
 * passed. init draws the state for the node's own level; barMove then fills the bar up to the
 * highest unlocked level and, if a stage was passed, lets flyAni send its chest to the form's gift
 * button. The flight leaves a step in _openStep, which openChest runs once to grant and show the
 * rewards. A touch blocker set by barMove stays until that sequence reports its end, and weak
 * tokens guard the delayed callbacks against a node or form that is gone.
 */
#include "level_screens/entry/StageGiftNode.h"

#include <cmath>
#include <utility>

#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/core/Scheduler.h"
#include "level_screens/entry/EntryControl.h"
#include "level_screens/entry/EntryServices.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIProgressBar.h"
#include "ui/CommonTools.h"

namespace {

// Indexed by stage, in step with kTips and the cases of stageRewards, so the three must keep the
// same order.
const char* const kChests[StageGiftNode::kStageCount] = {"or3", "or4", "or5"};
const char* const kTips[StageGiftNode::kStageCount] = {"or18", "or19", "or20"};
constexpr int kTipActionTag = 4107;

int highestUnlocked() { return LevelManager::getInstance()->currentLevel; }

// A layer of 2000 x 2000 that swallows every touch that reaches it.
engine::LayerColor* touchBlocker(uint8_t opacity) {
    engine::LayerColor* layer = engine::LayerColor::create(engine::Color4B(0, 0, 0, opacity), 2000, 2000);
    if (!layer) return nullptr;
    // Moved back by half its size, which centres the layer on its parent's origin.
    layer->setPosition(engine::Vec2(-1000, -1000));
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    listener->onTouchBegan = [](engine::Touch*, engine::Event* event) {
        if (event) event->stopPropagation();
        // Returning true claims the touch, which the swallowing set above depends on.
        return true;
    };
    if (engine::EventDispatcher* d = engine::Director::getInstance().getEventDispatcher())
        d->addEventListenerWithSceneGraphPriority(listener, layer);
    return layer;
}

engine::Vec2 inSpaceOf(engine::Node* space, engine::Node* of) {
    if (!space || !of || !of->getParent()) return engine::Vec2(0, 0);
    // A node's position is given in its parent's space, so the way to another branch of the scene
    // leads from that parent through world space.
    return space->convertToNodeSpace(of->getParent()->convertToWorldSpace(of->getPosition()));
}

}  // namespace

std::string StageGiftNode::chestAnimation = "xxbs_jixingbaoxiang";

StageGiftNode* StageGiftNode::create(int level) {
    // Past the end of the span there is no chest left to reach, so no node is made.
    if (level >= kStageSpan + 1) return nullptr;
    return engine::createNode<StageGiftNode>(level);
}

StageGiftNode::~StageGiftNode() = default;

// Level 1 gives 0 and level kStageSpan + 1 gives 100, with even steps between. Numbers outside
// that range give 100, including those below 1.
float StageGiftNode::countPer(int level) {
    if (level < 1 || level > kStageSpan + 1) return 100.f;
    return static_cast<float>(level - 1) * 100.f / static_cast<float>(kStageSpan);
}

int StageGiftNode::stageOfLevel(int level) {
    for (int g = 0; g < kStageCount; ++g)
        if (stageLevel(g) == level) return g;
    // barMove takes -1 as a level without a chest and ends without a flight.
    return -1;
}

RewardList StageGiftNode::stageRewards(int g) {
    switch (g) {
        case 0: return {RewardInfo(ITEM_GOLD, 20)};
        case 1: return {RewardInfo(ITEM_GOLD, 30)};
        case 2: return {RewardInfo(ITEM_GOLD, 50), RewardInfo(ITEM_POWER, 5)};
        default: return {};
    }
}

fw::UIBase* StageGiftNode::chestButton(int g) const {
    if (!_control || g < 0 || g >= kStageCount) return nullptr;
    return _control->findChildByName(_control->getFormName(), kChests[g]);
}

fw::UIProgressBar* StageGiftNode::getBar() const {
    return _control ? _control->findChildByName<fw::UIProgressBar>(_control->getFormName(), "or17") : nullptr;
}

bool StageGiftNode::init(int level) {
    if (!engine::Node::init()) return false;
    _level = level;
    _control = entryui::attachControl(this, kLayout, kControl);
    // A missing control is no failure: the node stays empty, and chestButton and getBar return
    // null for the other methods to test.
    if (!_control) return true;
    const int highest = highestUnlocked();
    std::weak_ptr<int> alive = _life;
    for (int g = 0; g < kStageCount; ++g) {
        fw::UIBase* b = chestButton(g);
        if (!b) continue;
        const int s = stageLevel(g);
        // Chests of passed stages get their opened look, except the one at this node's own level,
        // which barMove has yet to send off. With level 7 shown, level 8 unlocked and a stage at
        // 7, that chest still looks closed but takes no touch. The action number is 3, 8 or 13 for
        // stages 0, 1 and 2.
        if (s < highest && s != _level) qel::CommonTools::changeAniAction(b, 3 + 5 * g);
        b->setEnableUserTouch(s >= highest);
        b->setTouchEndCallback([this, alive, g](fw::UIBase*) {
            if (!alive.expired()) onChestTap(g);
        });
    }
    const float percent = countPer(_level);
    if (fw::UIProgressBar* bar = getBar()) {
        bar->setPercent(percent, false);
        if (fw::ParticleGroup* fx = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("followgift")) {
            fx->setName("par");
            bar->addChild(fx, 1);
            _barParticle = fx;
        }
        // Has to follow the assignment of _barParticle, without which placeParticle does nothing.
        placeParticle(percent);
    }
    return true;
}

void StageGiftNode::placeParticle(float percent) {
    fw::UIProgressBar* bar = getBar();
    if (!bar || !_barParticle) return;
    // Measured from the middle of the bar: with a width of 200, 0 percent gives -100, 75 percent
    // gives 50 and 100 percent gives 100.
    _barParticle->setPosition(engine::Vec2((percent / 100.f - 0.5f) * bar->getContentSize().width, 0));
}

void StageGiftNode::onChestTap(int g) {
    if (!_control) return;
    const std::string& form = _control->getFormName();
    for (int o = 0; o < kStageCount; ++o) {
        if (o == g) continue;
        fw::UIBase* other = _control->findChildByName(form, kTips[o]);
        if (other && other->isVisible()) {
            // Hiding alone would leave the rest of the tip's sequence running, and its late fade
            // and hide could cut short a new showing of the same tip.
            other->stopAllActions();
            other->setVisible(false);
        }
    }
    fw::UIBase* tip = _control->findChildByName(form, kTips[g]);
    // A tip already on screen runs on undisturbed, so repeated taps do not restart its time.
    if (!tip || tip->isVisible()) return;
    _openTip = g;
    auto* seq = engine::Sequence::create({engine::Show::create(), engine::FadeIn::create(0.1f),
                                          engine::DelayTime::create(3.f), engine::FadeOut::create(0.3f),
                                          engine::Hide::create()});
    seq->setTag(kTipActionTag);
    tip->runAction(seq);
}

void StageGiftNode::setAllBtnEnable(bool on, int g) {
    // Starts after stage g, as the chests up to it are already passed. For the last stage the loop
    // does nothing.
    for (int o = g + 1; o < kStageCount; ++o)
        if (fw::UIBase* b = chestButton(o)) b->setEnableUserTouch(on);
}

void StageGiftNode::removeBlocker() {
    // The counted reference keeps the layer alive until the next tick. The member is cleared at
    // once, so a second call does nothing and barMove may set up a new blocker.
    engine::RefPtr<engine::LayerColor> layer(_blocker);
    _blocker = nullptr;
    if (!layer) return;
    // On the next tick, so that a touch being dispatched to it ends first.
    std::weak_ptr<fw::NullClass> owner = _blockerOwner;
    engine::Scheduler::runOnMainThread([owner, layer] {
        if (!owner.expired()) layer->removeFromParent();
    });
}

void StageGiftNode::barMove(fw::UIBase* form) {
    if (!form) return;
    fw::UIBase* button = form->findChildByName(form->getFormName(), "bt11");
    // A blocker still in place is kept, so calling barMove again does not stack a second one.
    if (button && !_blocker) {
        _blocker = touchBlocker(0);
        if (_blocker) {
            button->addChild(_blocker, -1);
            _blockerOwner = button->lifeToken();
        }
    }
    fw::UIProgressBar* bar = getBar();
    if (!bar) {
        removeBlocker();
        return;
    }
    std::weak_ptr<int> alive = _life;
    // The form owns this bar (through the holder it was added to): plain pointers, checked by its token.
    std::weak_ptr<fw::NullClass> formAlive = form->lifeToken();
    bar->scheduleOnce(
        [this, alive, form, formAlive](float) {
            if (alive.expired() || formAlive.expired()) return;
            // Read after the delay rather than when barMove is called, so the bar aims at the
            // level unlocked by then.
            _target = countPer(highestUnlocked());
            fw::SoundManager::getInstance().playSound("sounds/ui_progress_up.mp3");
            fw::UIBase* f = form;
            if (fw::UIProgressBar* b = getBar()) {
                b->schedule(
                    [this, alive, f](float) {
                        if (alive.expired()) return;
                        fw::UIProgressBar* b2 = getBar();
                        if (!b2) return;
                        // Adds one percent per tick, at 30 ticks a second. From 20 with a target
                        // of 22.5 it goes 21, 22, 23, so it may end less than one percent above
                        // the target. A bar already at its target goes straight on to the chest.
                        if (b2->getTargetPercent() < _target) {
                            const float p = b2->getTargetPercent() + 1.f;
                            b2->setPercent(p, true);
                            placeParticle(p);
                            return;
                        }
                        b2->unschedule("updatebar");
                        const int g = stageOfLevel(_level);
                        // A chest flies only if this level is a stage and a higher level is
                        // unlocked; otherwise the blocker goes at once.
                        if (g >= 0 && _level != highestUnlocked()) {
                            if (fw::UIBase* chest = chestButton(g)) {
                                if (auto* fx = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("stars"))
                                    chest->addChild(fx, 1);
                            }
                            b2->scheduleOnce(
                                [this, alive, f, g](float) {
                                    if (alive.expired()) return;
                                    // The later chests take no touch until flyAni calls back,
                                    // which also removes the blocker. Each path through flyAni has
                                    // to reach that callback, or the form stays blocked.
                                    setAllBtnEnable(false, g);
                                    flyAni(f, kChests[g], "bt11", g, [this, alive, g] {
                                        if (alive.expired()) return;
                                        setAllBtnEnable(true, g);
                                        removeBlocker();
                                    });
                                },
                                kFlyDelay, "flydelay");
                        } else {
                            removeBlocker();
                        }
                    },
                    1.f / 30.f, "updatebar");
            }
        },
        kBarDelay, "bardelay");
}

void StageGiftNode::flyAni(fw::UIBase* form, const std::string& from, const std::string& to, int g,
                           std::function<void()> done) {
    fw::UIBase* start = _control ? _control->findChildByName(_control->getFormName(), from) : nullptr;
    fw::UIBase* end = form ? form->findChildByName(form->getFormName(), to) : nullptr;
    std::weak_ptr<int> alive = _life;
    // Shared because several callbacks hold a copy of finish, and the first one to call it uses up
    // the function for all of them.
    auto doneOnce = std::make_shared<std::function<void()>>(std::move(done));
    auto finish = [doneOnce] {
        if (!*doneOnce) return;
        // Taken out before the call, so a call to finish from inside it finds nothing left to run.
        auto fn = std::move(*doneOnce);
        *doneOnce = nullptr;
        fn();
    };
    // The opening: the chest's rewards granted and shown; done runs when their pop-up closes.
    auto grantAndShow = [this, alive, g, finish] {
        const RewardList rewards = stageRewards(g);
        // The rewards are booked before the pop-up opens, so they do not depend on its being shown
        // or closed.
        GameData::getInstance()->setHaving(rewards);
        // A result of false means the closing callback will not come, so finish is called here
        // instead. The doubling offer is asked for with the last stage only.
        if (!entryServices().showStageRewards(rewards, g == 2, finish)) finish();
    };
    // Each stage uses its own block of five action numbers. Stage 1 flies with 9, waits in a loop
    // with 5, opens with 6 and leaves its button on 8.
    fw::AniPlayer* chest =
        form && start && end ? fw::AniPlayer::create(chestAnimation, 4 + 5 * g, 0, true, fw::ANI_PLAY_ONCE) : nullptr;
    if (!chest || !chest->getPlayer()) {
        // Without the chest's animation there is no flight: the gift button opens the chest directly and
        // the form is free at once.
        engine::logError("StageGiftNode: the stage chest cannot be shown; it waits on the gift button unanimated");
        _chestOut = true;
        _openStep = [this, alive, g, grantAndShow] {
            if (alive.expired()) return;
            _chestOut = false;
            if (fw::UIBase* b = chestButton(g)) {
                qel::CommonTools::changeAniAction(b, 3 + 5 * g);
                b->setEnableUserTouch(false);
            }
            grantAndShow();
        };
        // A form that is a StageGiftButtonHolder switches its gift button itself; on another form
        // the callback goes straight on the button. With a null form both branches are skipped.
        if (auto* holder = dynamic_cast<StageGiftButtonHolder*>(form)) {
            holder->setPassGiftBtnTouchEnable(true, [this, alive] { if (!alive.expired()) openChest(); });
        } else if (end) {
            end->setEnableUserTouch(true);
            end->setTouchEndCallback([this, alive](fw::UIBase*) { if (!alive.expired()) openChest(); });
        }
        // Uses up the callback now, so the finish passed to the reward pop-up later has no further
        // effect.
        finish();
        return;
    }
    _chestOut = true;
    engine::LayerColor* dark = touchBlocker(200);
    // The qualified call goes straight to the base node's addChild, past an override in the form's
    // class. Order 999 keeps the dark layer just below the chest at 1000.
    if (dark) form->engine::Node::addChild(dark, 999);
    if (auto* fx = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("bk_guangxz_1"))
        chest->addChild(fx, -1);
    const engine::Vec2 a = inSpaceOf(form, start);
    const engine::Vec2 b = inSpaceOf(form, end);
    chest->setPosition(a);
    form->engine::Node::addChild(chest, 1000);

    // Four points of a model curve give the flight its shape. Its ends are about 341 apart and its
    // control points about 324 and 128 from their ends. These lengths scale with the real
    // distance: 682 gives about 648 and 256.
    const engine::Vec2 p0(337, 364), p1(28, 267), p2(82, 114), p3(195, 54);
    const float h = a.distance(b);
    const float l = p0.distance(p3);
    const float d1 = h / l * p0.distance(p1);
    const float d2 = h / l * p3.distance(p2);
    engine::BezierConfig cfg;
    // The factors are the unit directions from p0 to p1 and, on the next line, from p3 to p2, with
    // y turned over. They stay fixed, so only the length of the bend follows the real distance,
    // not its direction.
    cfg.controlPoint1 = engine::Vec2(a.x - 0.9540946f * d1, a.y + 0.29950544f * d1);
    cfg.controlPoint2 = engine::Vec2(b.x - 0.8832169f * d2, b.y - 0.4689647f * d2);
    cfg.endPosition = b;
    engine::RefPtr<engine::LayerColor> darkRef(dark);
    std::weak_ptr<fw::NullClass> formAlive = form->lifeToken();
    // What runs on the chest itself holds it by a plain pointer: the chest owns those actions and its
    // player's callback, so they cannot outlive it (a reference there would keep it alive for ever).
    auto arrive = [this, alive, g, chest, darkRef, form, formAlive, grantAndShow] {
        if (alive.expired() || formAlive.expired()) return;
        if (chest->getPlayer()) {
            chest->getPlayer()->setActionID(5 * g, true, 0);
            chest->getPlayer()->setPlayState(fw::ANI_PLAY_LOOP, true);
        }
        fw::SoundManager::getInstance().playSound("sounds/ui_item_get.mp3");
        if (fw::AniPlayer* finger = fw::AniPlayer::create("shouzhiyidong", 0)) {
            finger->setName("finger");
            chest->addChild(finger);
        }
        // The stored step may wait long for a tap, so it holds a counted reference. It belongs to
        // this node and not to the chest, so the chest does not keep itself alive through it.
        engine::RefPtr<fw::AniPlayer> chestRef(chest);
        _openStep = [this, alive, g, chestRef, darkRef, formAlive, grantAndShow] {
            if (alive.expired()) return;
            fw::AniPlayer* c = chestRef.get();
            if (engine::Node* f = c->getChildByName("finger")) f->setVisible(false);
            if (fw::UIBase* btn = chestButton(g)) {
                qel::CommonTools::changeAniAction(btn, 3 + 5 * g);
                btn->setEnableUserTouch(false);
            }
            // Runs on this node, not on the chest, so it is the stage widget that fades while the
            // chest opens.
            runAction(engine::Sequence::create({engine::DelayTime::create(0.3f), engine::FadeOut::create(0.1f)}));
            auto opened = [this, alive, c, darkRef, formAlive, grantAndShow] {
                // The step and its reference may be gone by now, leaving a plain pointer to the
                // chest. The form holds the chest as a child, so the form's token has to be
                // checked before the pointer is used.
                if (alive.expired() || formAlive.expired()) return;
                _chestOut = false;
                for (engine::Node* ch : c->getChildren()) ch->setVisible(false);
                if (darkRef) darkRef->setVisible(false);
                grantAndShow();
            };
            fw::BaseAniPlayer* player = c->getPlayer();
            // Without a player no end of the animation would be reported, so the rewards are given
            // at once.
            if (!player) {
                opened();
                return;
            }
            player->setActionID(1 + 5 * g, true, 0);
            player->setPlayState(fw::ANI_PLAY_ONCE, true);
            // Shared by the copies of the callback, so a repeated report of the end does not grant
            // the rewards twice.
            auto once = std::make_shared<bool>(false);
            std::weak_ptr<int> life = alive;
            c->setPlayOverFunction([opened, once, life](void*) {
                if (*once || life.expired()) return;
                *once = true;
                // After the player's own pass, so the chest is not changed inside its update.
                engine::Scheduler::runOnMainThread(opened);
            });
        };
        // The button is wired up only on arrival, when _openStep has been filled for openChest to
        // run.
        if (auto* holder = dynamic_cast<StageGiftButtonHolder*>(form)) {
            holder->setPassGiftBtnTouchEnable(true, [this, alive] { if (!alive.expired()) openChest(); });
        } else if (fw::UIBase* e = form->findChildByName(form->getFormName(), "bt11")) {
            e->setEnableUserTouch(true);
            e->setTouchEndCallback([this, alive](fw::UIBase*) { if (!alive.expired()) openChest(); });
        }
    };
    chest->runAction(engine::Sequence::create(
        {engine::EaseSineInOut::create(engine::BezierTo::create(kFlyTime, cfg)), engine::CallFunc::create(arrive)}));
}

void StageGiftNode::openChest() {
    if (!_openStep) return;
    auto step = std::move(_openStep);
    // Emptied before the step runs, so a second tap, even one during the step, opens nothing and
    // grants nothing.
    _openStep = nullptr;
    step();
}
