/*
 * Holds the helpers the game's forms share: reward icons that fly between elements, the back key,
 * digit and element animations, and fades of the HUD under pop-ups. A flight builds its icons,
 * hangs them on the form and runs the caller's callbacks as they arrive or leave, as long as the
 * form lives. The back key enters at funcForBack, which drops the press while something blocks it,
 * then closes the deepest open form its lists lead to, or turns to the pause form. Those lists
 * must be loaded before it can find a form. The curtain and the closing code block further presses
 * through backKeyBlocked and lastBackTime.
 */
#include "ui/CommonTools.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "board/play/LevelController.h"
#include "data/rundata/RDItemData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/shader/SpriteBlur.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "rapidjson/document.h"
#include "common/TimeSystem.h"

namespace qel {

using engine::Vec2;

namespace {

const char* const kCoinAnimation = "jinbi_xuanzhuan";
const char* const kFlySound = "sounds/ui_mark_fly.mp3";
const char* const kBuyCoinSound = "sounds/ui_shop_buycoin.mp3";
const char* const kCurtainSound = "sounds/ui_curtain.mp3";
// Both opened by the back key and recognised by it as the one pop-up it may close from
// popOrClosePauseForm.
const char* const kPauseForm = "option_2";

// Parent-space position of an element's origin.
Vec2 positionIn(fw::UIBase* parent, fw::UIBase* element) {
    // Going through world space lets the element sit at any depth below the parent, or outside it.
    const Vec2 world = element->convertToWorldSpace(Vec2(0, 0));
    return parent->convertToNodeSpace(world);
}

void addParticles(engine::Node* node, const std::string& name, int z) {
    if (!node) return;
    if (auto* p = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(name)) {
        p->setPosition(Vec2(0, 0));
        node->addChild(p, z);
    }
}

const Item* itemOf(ItemType type) {
    auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
    // Null both when the item table is not there and when it has no such type.
    return items ? items->getItemByType(type) : nullptr;
}

// The icon of a reward: the spinning coin, or the item's icon animation (its second one with second).
fw::AniPlayer* buildIcon(ItemType type, bool second) {
    if (type == ITEM_GOLD) return fw::AniPlayer::create(kCoinAnimation, 0, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    const Item* item = itemOf(type);
    if (!item) return nullptr;
    const fw::AnimationID& id = second ? item->picture : item->anim1;
    // A negative id means that the item has no such animation; the flights treat the null like any
    // icon that cannot be made.
    if (id.aniID < 0) return nullptr;
    return fw::AniPlayer::create(id);
}

// Runs fn only while the form behind token lives.
CommonTools::Callback guarded(std::weak_ptr<fw::NullClass> token, CommonTools::Callback fn) {
    // An empty callback stays empty, so that callers can still test it before the call.
    if (!fn) return nullptr;
    return [token, fn = std::move(fn)] {
        if (token.expired()) return;
        fn();
    };
}

}  // namespace

// ================================================================ reward flights

Vec2 CommonTools::curveControlPoint(const Vec2& start, const Vec2& target) {
    // Bends the path away from the target first: a target above the start puts the control point
    // kCurveOffset below the start, any other target puts it as far above. From (0, 100) to (200,
    // 500) the control point is (100, 100 - kCurveOffset).
    const float y = target.y - start.y > 0 ? start.y - kCurveOffset : start.y + kCurveOffset;
    return Vec2((start.x + target.x) / 2, y);
}

// The callbacks follow the icons: c runs when the first icon arrives, a when the first icon leaves
// the scene, d when each icon leaves, b when the last one does. For the first icon c thus comes
// before a in a normal flight. When nothing can fly, only a and b run, in that order and before
// the function returns.
void CommonTools::flyItem(const RewardInfo& info, fw::UIBase* parent, fw::UIBase* from, fw::UIBase* to, Callback a,
                          Callback b, Callback c, const Vec2& offset, bool single, Callback d) {
    // Nothing can fly: the reward is still granted and the form still closes.
    auto nothingFlies = [&] {
        if (a) a();
        if (b) b();
    };
    if (!parent || !from || !to) {
        engine::logWarning("flyItem: no %s; the reward is granted without a flight",
                           !parent ? "parent" : !from ? "start element" : "target element");
        nothingFlies();
        return;
    }
    // The count sets the number of icons only up to the cap: a reward of 50 with single set flies
    // one icon, without it at most kMaxFlyIcons. Zero or less flies none but still runs a and b.
    const int n = std::min(info.count, single ? 1 : kMaxFlyIcons);
    if (n <= 0) {
        nothingFlies();
        return;
    }
    // The offset moves the start only; the icons still end exactly on the target element.
    const Vec2 start = positionIn(parent, from) + offset;
    const Vec2 target = positionIn(parent, to);
    const Vec2 control = curveControlPoint(start, target);
    // Coins arrive at full size, all other items at half size.
    const float endScale = info.type == ITEM_GOLD ? 1.0f : 0.5f;

    // All icons are made before any is launched, because first and last are decided among those
    // that exist. If one of five cannot be made, the fourth counts as the last and b still runs.
    std::vector<engine::Node*> icons;
    for (int i = 0; i < n; ++i) {
        engine::Node* icon = host().makeIcon(info.type, info.flag);
        if (icon) icons.push_back(icon);
    }
    if (icons.empty()) {
        engine::logWarning("flyItem: no icon for item type %d; the reward is granted without a flight", int(info.type));
        nothingFlies();
        return;
    }
    // The callbacks may use the form, and the icons can outlast the point where it is still valid,
    // so each callback checks the token when it is called.
    const auto token = parent->lifeToken();
    const Callback ga = guarded(token, std::move(a)), gb = guarded(token, std::move(b)),
                   gc = guarded(token, std::move(c)), gd = guarded(token, std::move(d));
    const size_t count = icons.size();
    for (size_t i = 0; i < count; ++i) {
        engine::Node* icon = icons[i];
        addParticles(icon, "item_effect", -1);
        icon->setPosition(start);
        parent->addChild(icon, kFlyZ);
        // Hidden until its turn: the later icons already sit on the start element while they wait
        // for their delay.
        icon->setOpacity(0);
        Callback onLeave;
        // A lone icon is first and last at once, so it runs all three callbacks, in the order a,
        // d, b.
        if (count == 1)
            onLeave = [ga, gd, gb] {
                if (ga) ga();
                if (gd) gd();
                if (gb) gb();
            };
        else if (i == 0)
            onLeave = [ga, gd] {
                if (ga) ga();
                if (gd) gd();
            };
        else if (i == count - 1)
            onLeave = [gd, gb] {
                if (gd) gd();
                if (gb) gb();
            };
        else
            onLeave = gd;
        // Once: the icon leaves the scene once, by its own removal or with its parent.
        auto once = std::make_shared<Callback>(std::move(onLeave));
        icon->setOnExitCallback([once] {
            if (!*once) return;
            // Taken out and emptied before the call, so that an exit triggered from inside the
            // callback finds nothing left to run.
            Callback fn = std::move(*once);
            *once = nullptr;
            fn();
        });
        const bool first = i == 0;
        // The easing covers the path only; the scale runs evenly over the same time. Both control
        // points are the same point, which gives a single bend.
        auto* fly = engine::Spawn::create({engine::EaseSineOut::create(engine::BezierTo::create(
                                               kFlyTime, engine::BezierConfig{control, control, target})),
                                           engine::ScaleTo::create(kFlyTime, endScale)});
        // The sound plays for each icon, the callback for the first alone. The icon is still in
        // the scene here; its removal, and with it the leave callbacks, comes after this step.
        auto* arrive = engine::CallFunc::create([first, gc] {
            fw::SoundManager::getInstance().playSound(kFlySound);
            if (first && gc) gc();
        });
        // Icon i starts to move at (i + 1) * kFlyStep, its delay plus its fade-in, and lands
        // kFlyTime later. The icons thus land one kFlyStep apart, in the order they were made.
        // RemoveSelf has to stay last, since the exit it causes runs the leave callbacks.
        icon->runAction(engine::Sequence::create({engine::DelayTime::create(float(i) * kFlyStep),
                                                  engine::FadeIn::create(kFlyStep), fly, arrive,
                                                  engine::RemoveSelf::create()}));
    }
}

// A missing form or element is passed on as null, so the overload above logs it and still runs a
// and b.
void CommonTools::flyItem(const RewardInfo& info, fw::UIBase* form, const std::string& fromName,
                          const std::string& toName, Callback a, Callback b, Callback c, const Vec2& offset,
                          bool single, Callback d) {
    fw::UIBase* from = form ? form->findChildByName(form->getFormName(), fromName) : nullptr;
    fw::UIBase* to = form ? form->findChildByName(form->getFormName(), toName) : nullptr;
    flyItem(info, form, from, to, std::move(a), std::move(b), std::move(c), offset, single, std::move(d));
}

// Flies one icon whatever the count is; the count is only shown as text, and for one item type
// alone. Without a form or an icon it logs and returns, and done is not called.
void CommonTools::flyItem(ItemType type, int count, fw::UIBase* form, const std::string& fromName,
                          const std::string& toName, Callback done, bool second, const Vec2& offset) {
    engine::Node* icon = form ? host().makeIcon(type, second) : nullptr;
    if (!icon) {
        engine::logWarning("flyItem: no icon for item type %d", int(type));
        return;
    }
    addParticles(icon, "item_effect", -1);
    // A name that is not found leaves its end of the path at the form's origin, and the offset is
    // then not applied either.
    Vec2 start, target;
    if (fw::UIBase* from = form->findChildByName(form->getFormName(), fromName)) start = positionIn(form, from) + offset;
    if (fw::UIBase* to = form->findChildByName(form->getFormName(), toName)) target = positionIn(form, to);
    icon->setPosition(start);
    // This type carries its count as a label, \"x 3\" for three, and flies in a straight line
    // instead of a curve.
    if (type == ITEM_NO_EFFECT_7) {
        char text[32];
        std::snprintf(text, sizeof text, "x %d", count);
        if (auto* label = engine::Label::createWithTTF(text, "fonts/san.ttf", 60)) {
            label->setTextColor(engine::Color4B(255, 0, 0, 255));
            label->setPosition(Vec2(0, -60));
            icon->addChild(label, 1);
        }
    }
    form->addChild(icon, kFlyZ);
    // Both choices are timed actions, which the cast for the easing below relies on.
    engine::FiniteTimeAction* path =
        type == ITEM_NO_EFFECT_7
            ? static_cast<engine::FiniteTimeAction*>(engine::MoveTo::create(kFlyTime, target))
            : engine::BezierTo::create(kFlyTime, engine::BezierConfig{curveControlPoint(start, target),
                                                                      curveControlPoint(start, target), target});
    auto* fly = engine::Spawn::create({engine::EaseSineOut::create(static_cast<engine::ActionInterval*>(path)),
                                       engine::ScaleTo::create(kFlyTime, 0.5f)});
    // done runs on arrival, before the icon is removed, and only if the form still lives.
    Callback g = guarded(form->lifeToken(), std::move(done));
    icon->runAction(engine::Sequence::create({fly, engine::CallFunc::create([g] {
                                                  if (g) g();
                                              }),
                                              engine::RemoveSelf::create()}));
}

void CommonTools::getCoinEffect() {
    // The sound does not depend on a scene; only the particles need one.
    fw::SoundManager::getInstance().playSound(kBuyCoinSound);
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!scene) return;
    if (auto* p = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("diamond_01")) {
        p->setPosition(Vec2(fw::GlobleConfig::getInstance().designCenter.x, 0));
        scene->addChild(p, kFlyZ);
    }
}

std::vector<Vec2> CommonTools::getPosWithCount(int n) {
    std::vector<Vec2> out;
    if (n <= 0) return out;
    if (n == 1) return {Vec2(0, 0)};
    if (n == 2) return {Vec2(-100, 0), Vec2(100, 0)};
    // From three places on they lie on a ring that grows with the number, starting at the top and
    // going clockwise. For n = 3 the radius is 100 and the step 120 degrees: about (0, 100), (87,
    // -50) and (-87, -50).
    const float r = 20.f * float(n) + 40.f;
    // Whole degrees: 7 places get steps of 51, which leaves 54 degrees between the last and the
    // first.
    const int step = 360 / n;
    for (int i = 0; i < n; ++i) {
        const double a = double(step * i) * M_PI / 180.0;
        out.emplace_back(float(std::sin(a) * r), float(std::cos(a) * r));
    }
    return out;
}

std::vector<Vec2> CommonTools::getPosWithCount(int top, int bottom) {
    std::vector<Vec2> out;
    auto row = [&](int k, float y) {
        // Places 100 apart, centred on x = 0: three give -100, 0, 100 and two give -50, 50. A row
        // of zero or fewer adds nothing.
        for (int i = 0; i < k; ++i) out.emplace_back(100.f * float(i) - 50.f * float(k - 1), y);
    };
    row(top, 100);
    row(bottom, -100);
    return out;
}

void CommonTools::showStarsSubgruop(fw::UIBase* form, const std::string& elementName,
                                    const std::string& animationName, int type) {
    if (!form) return;
    fw::UIBase* element = form->findChildByName(form->getFormName(), elementName);
    if (!element) return;
    // Each type has an action for appearing and one for idling: type 1 uses 0 and then 2, type 2
    // uses 4 and then 6, type 3 uses 8 and then 10. Any other type uses 0 for both. The first is
    // played once, the second loops after it.
    const int appear = type == 3 ? 8 : type == 2 ? 4 : 0;
    fw::AniPlayer* player =
        fw::AniPlayer::create(animationName, appear, 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
    if (!player || !player->getPlayer()) return;
    fw::BaseAniPlayer* inner = player->getPlayer();
    inner->setActionID(appear, true, 0);
    element->addChild(player, 1);
    inner->setPlayState(fw::ANI_PLAY_ONCE, true);
    const int idle = type >= 1 && type <= 3 ? 4 * type - 2 : 0;
    std::weak_ptr<fw::NullClass> alive = element->lifeToken();
    inner->setPlayOverFunction([alive, inner, idle](void*) {
        if (alive.expired()) return;
        inner->setPlayOverFunction(nullptr);
        inner->setActionID(idle, true, 0);
        inner->setPlayState(fw::ANI_PLAY_LOOP, true);
    });
}

void CommonTools::playGetPar(fw::UIBase* form, const std::string& elementName) {
    playGetPar(form ? form->findChildByName(form->getFormName(), elementName) : nullptr);
}

void CommonTools::playGetPar(fw::UIBase* node) { addParticles(node, "get_key", 0); }

// Moves a node the caller has made. The node is not added to the form here, yet its positions are
// in the form's space, so it must already be a direct child of the form. If a name is not found,
// the node is left as it was and done is not called; otherwise the node is removed at the end.
void CommonTools::flyAni(engine::Node* node, fw::UIBase* form, const std::string& fromName,
                         const std::string& toName, const std::string& particleName, Callback done) {
    if (!node || !form) return;
    fw::UIBase* from = form->findChildByName(form->getFormName(), fromName);
    fw::UIBase* to = form->findChildByName(form->getFormName(), toName);
    if (!from || !to) return;
    addParticles(node, particleName, -1);
    const Vec2 start = positionIn(form, from), target = positionIn(form, to);
    const Vec2 control = curveControlPoint(start, target);
    node->setPosition(start);
    Callback g = guarded(form->lifeToken(), std::move(done));
    node->runAction(engine::Sequence::create(
        {engine::Spawn::create({engine::BezierTo::create(1.0f, engine::BezierConfig{control, control, target}),
                                engine::ScaleTo::create(1.0f, 0.5f)}),
         engine::CallFunc::create([g] {
             if (g) g();
         }),
         engine::RemoveSelf::create()}));
}

void CommonTools::playGetAction(fw::UIBase* form, const std::string& elementName) {
    fw::UIBase* element = form ? form->findChildByName(form->getFormName(), elementName) : nullptr;
    if (!element) return;
    if (auto* a = fw::TavoActionDataManager::getInstance().getGameActionBy(242)) element->runAction(a);
}

// ================================================================ back key

void CommonTools::resetForTests() {
    fadeState = 0;
    fadeGuard = nullptr;
    backKeyBlocked = false;
    lastBackTime = 0;
    topLevelForms.clear();
    firstLevelForms.clear();
    secondLevelForms.clear();
    levelFormName = "battleui_b";
}

engine::Node* CommonTools::defaultIcon(ItemType type, bool second) { return buildIcon(type, second); }

int64_t CommonTools::nowSeconds() const {
    return host().monotonicSeconds();
}

void CommonTools::initPopFormName() {
    engine::FileUtils& f = engine::FileUtils::getInstance();
    // Having no file is not an error; the lists stay as they are.
    if (!f.isFileExist("popform.json")) return;
    loadPopFormText(f.getStringFromFile("popform.json"));
}

bool CommonTools::loadPopFormText(const std::string& text) {
    rapidjson::Document doc;
    doc.Parse(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        engine::logError("popform.json: not a JSON object; the back key keeps its lists");
        return false;
    }
    auto top = doc.FindMember("TopestLevel");
    auto first = doc.FindMember("FirstLevel");
    auto second = doc.FindMember("HasSecondLevel");
    // All three members are checked before any list is touched, so a bad text changes nothing.
    if (top == doc.MemberEnd() || !top->value.IsArray() || first == doc.MemberEnd() || !first->value.IsArray() ||
        second == doc.MemberEnd() || !second->value.IsObject()) {
        engine::logError("popform.json: \"TopestLevel\", \"FirstLevel\" (arrays) or \"HasSecondLevel\" (object) "
                         "missing or of another type");
        return false;
    }
    // Entries that are not strings are skipped without failing the load.
    auto strings = [](const rapidjson::Value& array, std::vector<std::string>& out) {
        for (const auto& v : array.GetArray())
            if (v.IsString()) out.emplace_back(v.GetString(), v.GetStringLength());
    };
    strings(top->value, topLevelForms);
    std::vector<std::string> firstNames;
    strings(first->value, firstNames);
    // Loading adds to the lists and does not replace them.
    firstLevelForms.insert(firstLevelForms.end(), firstNames.begin(), firstNames.end());
    // Only names from the first list get a second list; other keys of \"HasSecondLevel\" are
    // ignored. A chain therefore goes deeper than one step only through forms that are themselves
    // in the first list.
    for (const std::string& name : firstNames) {
        if (secondLevelForms.count(name)) continue;  // a name met twice keeps its first list
        auto m = second->value.FindMember(rapidjson::Value(name.c_str(), rapidjson::SizeType(name.size())));
        if (m == second->value.MemberEnd() || !m->value.IsArray()) continue;
        std::vector<std::string> list;
        strings(m->value, list);
        secondLevelForms.emplace(name, std::move(list));
    }
    return true;
}

// The order of the names decides, not the order in which the forms were opened. Empty when none of
// them is open.
std::string CommonTools::isPopFormExist(const std::vector<std::string>& names) const {
    fw::UIManager& m = fw::UIManager::getInstance();
    for (const std::string& n : names)
        if (m.isPopUpFormExit(n)) return n;
    return std::string();
}

bool CommonTools::isToppestFormExist() const { return !isPopFormExist(topLevelForms).empty(); }

std::string CommonTools::isFirstPopFormExist() const { return isPopFormExist(firstLevelForms); }

std::string CommonTools::isSecondPopFormExist(const std::string& name) const {
    auto it = secondLevelForms.find(name);
    // A name without a list ends the chain in funcForBack.
    if (it == secondLevelForms.end()) return std::string();
    return isPopFormExist(it->second);
}

// True means that the press is used up, also when it was only swallowed. The checks that swallow
// it come first, so that neither a form nor the pause form reacts during a teach, a curtain or a
// form of the top list.
bool CommonTools::funcForBack() {
    if (host().teachIndex() >= 0) return true;
    if (backKeyBlocked) return true;
    // The clock counts whole seconds. A press handled at 100 blocks the others until the clock
    // shows 101, which keeps a double press from closing two forms.
    if (int64_t(lastBackTime) >= nowSeconds()) return true;
    if (isToppestFormExist()) return true;
    std::string name = isFirstPopFormExist();
    // The deepest open form of the chain; a chain that comes back to a form stops there.
    for (int depth = 0; !name.empty() && depth < 64; ++depth) {
        // If \"A\" is open and its list names an open \"B\", \"B\" is closed and \"A\" waits for
        // the next press. The name check stops a form that lists itself; a longer loop ends at the
        // depth limit.
        const std::string next = isSecondPopFormExist(name);
        if (next.empty() || next == name) break;
        name = next;
    }
    if (!name.empty()) {
        runBackFunction(name);
        return true;
    }
    return popOrClosePauseForm();
}

// Searched from the end of the stack, so of two forms with the same name the one opened last is
// found. Null when there is none.
fw::UIBase* CommonTools::newestPopUp(const std::string& name) {
    auto& stack = fw::UIManager::getInstance().popUpFormStack;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it)
        if ((*it)->getFormName() == name) return it->get();
    return nullptr;
}

namespace {
// True while the widget or one of its elements still plays its out action.
bool playsOutAction(fw::UIBase* w) {
    // Goes down through all nested elements: a form may leave by the actions of its parts while it
    // runs none itself.
    if (w->getActionByTag(fw::UIBase::kOutActionTag)) return true;
    for (fw::UIBase* e : w->getElements())
        if (playsOutAction(e)) return true;
    return false;
}
}  // namespace

// Closes one form in the way its name calls for. Two groups fire a refresh event before they
// leave, \"wardrobe\" goes behind a curtain, and any other form leaves without an event and is
// reported to the host.
bool CommonTools::runBackFunction(const std::string& name) {
    fw::UIManager& m = fw::UIManager::getInstance();
    fw::UIBase* form = newestPopUp(name);
    auto leave = [&](const char* event) {
        if (!form) return;
        // Keeps the form from taking taps while it is on its way out.
        form->setTouchEnable(false);
        if (event) m.callUIRefreshFunctionsWithName(event, true);
        // The form and its elements leave through their out actions. Those that name no action, are
        // skipped or do not take the form away leave it open; it is removed once none plays any more,
        // with its touches back on.
        form->runOutAction();
        fw::UIBase* held = form;  // the schedule is the form's own: it goes with the form
        // Polls until the out actions are over, since a form without one gives no signal that it
        // has finished.
        form->schedule(
            [held](float) {
                if (playsOutAction(held)) return;
                held->unschedule(kBackRemovalKey);
                held->setTouchEnable(true);
                // The out action may have taken the form off the stack already. Looking for this
                // very form first keeps the removal by name from hitting another one with the same
                // name.
                auto& stack = fw::UIManager::getInstance().popUpFormStack;
                for (auto& c : stack)
                    if (c.get() == held) {
                        fw::UIManager::getInstance().removePopUpFormByName(held->getFormName());
                        return;
                    }
            },
            kBackRemovalKey);
    };
    if (name == "bag" || name == "item_use" || name == "standby_b") {
        leave("UpdateFuncForBack");
    } else if (name == "gift_6" || name == "lucky_shop" || name == "locky_shop") {
        leave("RefreshForGamelayer");
    } else if (name == "wardrobe") {
        closeWardrobe();
    } else {
        leave(nullptr);
        host().afterBackClose(name, true, 0.42f);
    }
    // Set whether or not the form was found; funcForBack drops further presses within this second.
    lastBackTime = int32_t(nowSeconds());
    return true;
}

// Both outfit forms stop taking touches at once but stay visible until the curtain's middle
// callback, one second in, removes them. The host is told only after both are gone.
void CommonTools::closeWardrobe() {
    for (const char* n : {"wardrobe", "war_option"})
        if (fw::UIBase* f = newestPopUp(n)) f->setTouchEnable(false);
    auto closeForms = [] {
        fw::UIManager::getInstance().removePopUpFormByName("wardrobe");
        fw::UIManager::getInstance().removePopUpFormByName("war_option");
        CommonTools::get().host().afterBackClose("wardrobe", false, 0.41f);
    };
    engine::Scene* scene = engine::Director::getInstance().getRunningScene();
    if (!runCurtain(scene, fw::GlobleConfig::getInstance().designCenter, kCurtainZ, closeForms, nullptr)) {
        // Without the curtain the forms close at once and the key is not left blocked.
        engine::logWarning("back key: curtain animation \"cldonghua\" missing; the outfit forms close without it");
        closeForms();
    }
}

// Plays the curtain over the parent: a sound at 0.3 s, middle at 1.0 s, a second sound at 1.6 s,
// and last when the animation itself has ended. Returns false without a parent or an animation;
// neither callback runs then, so the caller has to do the work of middle itself.
bool CommonTools::runCurtain(engine::Node* parent, const Vec2& position, int z, Callback middle, Callback last) {
    fw::AniPlayer* curtain =
        parent ? fw::AniPlayer::create("cldonghua", 0, 0, true, fw::ANI_PLAY_ONCE, fw::ANI_PLAY_FORWARD) : nullptr;
    if (!curtain || !curtain->getPlayer()) return false;
    // Holds the back key until the animation's end callback below lets it go; a press in between
    // would act on forms that are about to change.
    backKeyBlocked = true;
    curtain->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
    curtain->setPosition(position);
    parent->addChild(curtain, z);
    engine::RefPtr<fw::AniPlayer> keep(curtain);
    curtain->setPlayOverFunction([this, keep, last](void*) {
        backKeyBlocked = false;
        keep->setVisible(false);
        keep->setPlayOverFunction(nullptr);
        // Posted for later because this code runs inside a callback of the very player that is to
        // be removed.
        engine::MainThreadQueue::getInstance().post([keep] { keep->removeFromParent(); });
        if (last) last();
    });
    curtain->runAction(engine::Sequence::create(
        {engine::DelayTime::create(0.3f),
         engine::CallFunc::create([] { fw::SoundManager::getInstance().playSound(kCurtainSound); }),
         engine::DelayTime::create(0.7f), engine::CallFunc::create([middle] {
             if (middle) middle();
         }),
         engine::DelayTime::create(0.6f),
         engine::CallFunc::create([] { fw::SoundManager::getInstance().playSound(kCurtainSound); })}));
    return true;
}

// True only when it opens the pause form. Closing it returns false, as does each case in which
// nothing is done.
bool CommonTools::popOrClosePauseForm() {
    if (host().teachIndex() >= 0) return false;
    fw::UIManager& m = fw::UIManager::getInstance();
    if (!m.getFormContainerByName(levelFormName, -1)) return false;
    if (!m.popUpFormStack.empty()) {
        // The pause form is closed only when it is the sole pop-up; with anything else open the
        // press does nothing here.
        if (m.popUpFormStack.size() == 1 && m.popUpFormStack.front()->getFormName() == kPauseForm)
            runBackFunction(kPauseForm);
        return false;
    }
    const LevelController* level = host().currentLevel();
    // Opens only over a settled level that is not ending, has not run out its super time and has
    // not had its settling skipped.
    if (level && level->isSettled && !level->isLevelEnding && !level->isSuperTimeOver && !level->isSettleSkipped) {
        m.popUpFormByName(kPauseForm, false);
        // Without this a second press within the same second would close the form just opened.
        lastBackTime = int32_t(nowSeconds());
        return true;
    }
    return false;
}

// ================================================================ animations, digits, form tools

fw::AniPlayer* CommonTools::getAnimation(fw::UIBase* node) {
    // The element must hold its animation and nothing else. With a second child, such as particles
    // added by playGetPar, this returns null and the helpers below leave the animation alone.
    if (!node || node->getChildren().size() != 1) return nullptr;
    return dynamic_cast<fw::AniPlayer*>(node->getChildren().front());
}

fw::AniPlayer* CommonTools::changeAnimation(fw::UIBase* node, const fw::AnimationID& id) {
    // An incomplete id is refused and the old animation stays in place.
    if (id.aniID < 0 || id.actionID < 0) return nullptr;
    fw::AniPlayer* p = getAnimation(node);
    if (!p) return nullptr;
    p->resetAnimation(id);
    return p;
}

// Returns the player even if it has no inner player to change, so a result that is not null does
// not prove that the action was set.
fw::AniPlayer* CommonTools::changeAniAction(fw::UIBase* node, int action) {
    fw::AniPlayer* p = getAnimation(node);
    if (p && p->getPlayer()) p->getPlayer()->setActionID(action, true, 0);
    return p;
}

fw::AniPlayer* CommonTools::resetAniAction(fw::UIBase* node) {
    fw::AniPlayer* p = getAnimation(node);
    if (p && p->getPlayer()) p->getPlayer()->setPlayState(fw::ANI_PLAY_ONCE, true);
    return p;
}

// Shows a time on single digit animations and returns its text, which the caller passes back as
// previous on the next call. Too few digits give an empty text, which makes the next call set all
// places anew.
std::string CommonTools::clockTime(const std::vector<fw::UIBase*>& digits, const std::string& previous, int seconds,
                                   bool withHours) {
    if (digits.size() < (withHours ? 6u : 4u)) return std::string();
    const std::string text = TimeSystem::formatTime(seconds, withHours, false, true);
    auto inner = [&](size_t i) -> fw::BaseAniPlayer* {
        fw::AniPlayer* p = getAnimation(digits[i]);
        return p ? p->getPlayer() : nullptr;
    };
    if (previous.empty()) {
        // The first call sets each digit directly, with no change to animate.
        for (size_t i = 0; i < text.size() && i < digits.size(); ++i)
            if (auto* p = inner(i)) p->setActionID(text[i] - '0', true, 0);
        return text;
    }
    // Only the places all three have: the digits, the text and the previous text.
    const size_t n = std::min({digits.size(), text.size(), previous.size()});
    for (size_t i = 0; i < n; ++i) {
        // Picks the action by how the digit changed. From \"0100\" to \"0059\" the first place
        // stays, 1 to 0 plays 12, 0 to 5 plays 10 and 0 to 9 plays 11. A plain step down plays 11
        // plus the old digit, so 9 to 8 plays 20.
        const int d = previous[i] - text[i];
        if (d == 0) continue;
        int action;
        if (d == 1)
            action = 11 + (previous[i] - '0');
        else if (d == -9)
            action = 11;
        else if (d == -5)
            action = 10;
        else
            action = text[i] - '0';  // any other change shows the new digit
        if (auto* p = inner(i)) {
            p->setActionID(action, true, 0);
            p->setPlayState(fw::ANI_PLAY_ONCE, true);
        }
    }
    return text;
}

void CommonTools::runCheckNetSchedule(engine::Node* node, std::function<bool()> check, float interval,
                                      unsigned char repeat) {
    if (!node) return;
    // One check per node: a new call replaces the one still running under this key.
    node->unschedule("checknet");
    node->schedule(
        [node, check](float) {
            if (!check) return;
            // Stops at the first success; otherwise the checks go on until the repeat count is
            // used up.
            if (check()) node->unschedule("checknet");
        },
        interval, repeat, 0.f, "checknet");
}

void CommonTools::showLoadingTips(fw::UIBase* form, const std::string& buttonName, const std::string& tipsName,
                                  bool show) {
    if (!form) return;
    if (fw::UIBase* b = form->findChildByName(form->getFormName(), buttonName)) {
        // Only a real button is switched; another kind of widget with this name is left as it is.
        // Button and tip are opposites, so the button cannot be tapped while the tip shows.
        if (dynamic_cast<fw::UIButton*>(b)) {
            b->setVisible(!show);
            b->setEnableUserTouch(!show);
        }
    }
    if (fw::UIBase* t = form->findChildByName(form->getFormName(), tipsName)) {
        t->setVisible(show);
        if (show) t->runEnterAction();
    }
}

void CommonTools::runUIFunction(bool fadeIn) {
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName(fadeIn ? fadeInEventName : fadeOutEventName, true);
}

void CommonTools::registerUIFadeFunc(fw::UIBase* form, const std::vector<std::string>& names) {
    if (!form || names.empty()) return;
    fw::UIManager& m = fw::UIManager::getInstance();
    // The elements are looked up by name at each event, so one that is missing at that moment is
    // skipped.
    auto each = [form, names](bool enter) {
        for (const std::string& n : names)
            if (fw::UIBase* e = form->findChildByName(form->getFormName(), n)) {
                if (enter)
                    e->runEnterAction();
                else
                    e->runOutAction();
            }
    };
    m.registerUIRefreshFunctionWithName(fadeInEventName, form, [each] { each(true); });
    m.registerUIRefreshFunctionWithName(fadeOutEventName, form, [each] { each(false); });
}

void CommonTools::changeUIFadeState() {
    // Leaves the state untouched while the guard holds, so a later call can still catch up with
    // the change.
    if (fadeGuard && fadeGuard()) return;
    const bool open = fw::UIManager::getInstance().isPopUpFormExit();
    // State 1 means faded out. The events fire only when the first pop-up opens and when the last
    // one has closed; a second pop-up over the first changes nothing.
    if (open && fadeState == 0) {
        fadeState = 1;
        runUIFunction(false);
    } else if (!open && fadeState == 1) {
        fadeState = 0;
        runUIFunction(true);
    }
}

void CommonTools::centreOnOrigin(fw::UIBase* form) {
    if (!form) return;
    bool any = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (engine::Node* c : form->getChildren()) {
        const engine::Rect r = c->getBoundingBox();
        // Children without any size would pull the bounds towards their position, so they are left
        // out.
        if (r.size.width <= 0 && r.size.height <= 0) continue;
        // The first child sets the bounds and the others widen them. Starting from the zeros would
        // always count the origin in.
        x0 = any ? std::min(x0, r.getMinX()) : r.getMinX();
        y0 = any ? std::min(y0, r.getMinY()) : r.getMinY();
        x1 = any ? std::max(x1, r.getMaxX()) : r.getMaxX();
        y1 = any ? std::max(y1, r.getMaxY()) : r.getMaxY();
        any = true;
    }
    // Moves the form back by the centre of the bounds: children spanning 0 to 200 and 0 to 100
    // move an unscaled form at (0, 0) to (-100, -50). With nothing to measure it stays where it
    // is.
    if (any) form->setPosition(form->getPosition() - engine::Vec2((x0 + x1) / 2, (y0 + y1) / 2));
}

engine::BezierConfig CommonTools::giftBoxPath(const engine::Vec2& start, const engine::Vec2& end) {
    // A sample curve that gives the shape. Its handle lengths are scaled by the ratio of the
    // wanted distance to the sample's, about 341, while their directions stay fixed however start
    // and end lie.
    const engine::Vec2 p0(337, 364), p1(28, 267), p2(82, 114), p3(195, 54);
    const float ratio = start.distance(end) / p0.distance(p3);
    const float a = ratio * p0.distance(p1);
    const float b = ratio * p3.distance(p2);
    // The angles of the sample's handles: p0 to p1 spans 309 by 97, p2 to p3 spans 113 by 60.
    const float t1 = std::atan(97.f / 309.f), t2 = std::atan(60.f / 113.f);
    engine::BezierConfig cfg;
    // The sample's y axis points the other way, so its handles are mirrored. At twice the sample's
    // distance the first control point lies 618 left of the start and 194 above it, the second 226
    // left of the end and 120 below it.
    cfg.controlPoint1 = engine::Vec2(start.x - a * std::cos(t1), start.y + a * std::sin(t1));
    cfg.controlPoint2 = engine::Vec2(end.x - b * std::cos(t2), end.y - b * std::sin(t2));
    cfg.endPosition = end;
    return cfg;
}

void CommonTools::blurBackground(fw::UIBase* form, int z) {
    if (!form) return;
    // The screenshot is handed over through a callback, by which time the form may be gone; the
    // token is checked there before the form is used.
    std::weak_ptr<fw::NullClass> alive = form->lifeToken();
    fw::Tools::screenShot(true, [alive, form, z](engine::Texture2D*, const std::string& file) {
        // An empty file name means that there is no picture to blur; the form then simply keeps
        // its plain background.
        if (alive.expired() || file.empty()) return;
        engine::Sprite* sprite = engine::Sprite::create(file);
        if (!sprite) return;
        if (auto* blur = fw::SpriteBlur::create(sprite, 10, 8)) {
            blur->setPosition(fw::GlobleConfig::getInstance().designCenter);
            form->addChild(blur, z);
        }
    });
}

}  // namespace qel
