/*
 * Turns action records into runnable engine actions through a table with one builder per type
 * number. A builder gets the record and its children, already built, and returns null when it
 * lacks what it needs. Slot values are read while building and captured by value, whereas the UI
 * host, the sound manager and the installable hooks are looked up when the action runs. An action
 * can therefore be built before those are installed. init() hands the table to the data manager,
 * which the builders also read their slots from.
 */
#include "qelCore/action/TavoActionCreater.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/core/Node.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/action/ShaderUniformActions.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"

namespace fw {

namespace {

using engine::FiniteTimeAction;
using engine::Node;
using Children = engine::RefVector<FiniteTimeAction>;
using Builder = FiniteTimeAction* (*)(const ActionData&, const Children&);

// The layer passed to the host when a form is opened, found or removed by name; pop-ups go through
// separate calls that take no layer.
constexpr int kMainLayer = 0;

TavoActionDataManager& data() { return TavoActionDataManager::getInstance(); }

// The UI host, or null with a warning naming the action type that needed it.
UIActionHost* uiHost(int type) {
    TavoActionCreater& creater = TavoActionCreater::getInstance();
    UIActionHost* host = creater.getUIHost();
    // The hook check is made only when the host is null, so a successful call never touches it.
    if (!host && creater.firstMissingHook(type))
        engine::logWarning("gameaction: action type %d needs the UI manager, which is not installed", type);
    return host;
}

// Accepts null for both arguments and then answers false. Callers rely on this: once it has
// returned true, host and node can be used without another test.
bool isWidget(UIActionHost* host, Node* node) { return host && node && host->isWidget(node); }

// The newest open pop-up whose form name is `name`, or null.
Node* newestPopUpNamed(UIActionHost* host, const std::string& name) {
    // The list is searched from its back, so of two pop-ups with the same name the later entry
    // wins. The host must not be null here; callers test it first.
    const std::vector<Node*> popUps = host->getPopUpForms();
    for (auto it = popUps.rbegin(); it != popUps.rend(); ++it)
        if (*it && host->getFormName(*it) == name) return *it;
    return nullptr;
}

// A call with the target, built from a function object that captures the values read at build time.
template <class F>
FiniteTimeAction* call(F&& f) {
    // The function object runs long after the builder has returned, so it must own what it
    // captures. Capturing the record or a slot by reference would leave it dangling.
    return engine::CallFuncN::create(std::forward<F>(f));
}

// Used by the types that wrap one timed action; children after the first are ignored. On null the
// caller returns null too, so the wrapper is dropped along with the unusable child.
engine::ActionInterval* firstInterval(const Children& children, int type) {
    auto* a = dynamic_cast<engine::ActionInterval*>(children.front());
    if (!a)
        engine::logWarning("gameaction: action type %d needs a timed first child and has %s", type,
                           children.empty() ? "none" : "an instant one");
    return a;
}

// ---- composites and timed actions (0..27) ----

// A repeat of an action that takes no time makes all its runs at once, in one frame. Their number (with
// the runs of such repeats inside it) is kept to this many, so that a count from the file cannot stall a
// frame for minutes.
constexpr uint64_t kMaxRunsAtOnce = 10000;

// How many instant updates the action makes at the moment it runs when it takes no time (1 otherwise).
uint64_t runsAtOnce(FiniteTimeAction* a) {
    // Anything that takes time spreads its updates over frames and counts as one. Otherwise the
    // count multiplies through nested repeats and adds up over parts: 50 repeats of a sequence of
    // three instant calls make 150.
    if (!a || a->getDuration() > 0.f) return 1;
    if (auto* r = dynamic_cast<engine::Repeat*>(a)) return uint64_t(r->getTimes()) * runsAtOnce(r->getInnerAction());
    auto sum = [](const auto& parts) {
        uint64_t n = 0;
        // The sum is capped at 10^8 so that later products stay in range: b3 multiplies it by a
        // 32-bit count, and 4.3e9 * 10^8 = 4.3e17 still fits in 64 bits.
        for (FiniteTimeAction* c : parts) n = std::min(n + runsAtOnce(c), kMaxRunsAtOnce * kMaxRunsAtOnce);
        return n;
    };
    if (auto* s = dynamic_cast<engine::Sequence*>(a)) return sum(s->getActions());
    if (auto* s = dynamic_cast<engine::Spawn*>(a)) return sum(s->getActions());
    return 1;
}

// Runs the children one after another, where b1 runs them together. With no children there is no
// action at all, not an empty one.
FiniteTimeAction* b0(const ActionData&, const Children& c) {
    return c.empty() ? nullptr : engine::Sequence::create(c);
}
FiniteTimeAction* b1(const ActionData&, const Children& c) { return c.empty() ? nullptr : engine::Spawn::create(c); }
// An endless repeat needs a child with a duration to step through, so an instant first child is
// refused with a warning.
FiniteTimeAction* b2(const ActionData&, const Children& c) {
    engine::ActionInterval* a = firstInterval(c, 2);
    return a ? engine::RepeatForever::create(a) : nullptr;
}
FiniteTimeAction* b3(const ActionData& n, const Children& c) {
    if (c.empty()) return nullptr;
    // The count becomes unsigned, so -1 turns into 4294967295; with a child that takes no time,
    // the limit below then cuts it.
    unsigned times = static_cast<unsigned>(data().getIntSlot(n, 0));
    // An inner repeat of 0 times counts 0 runs; raising that to 1 keeps the division below from
    // dividing by zero.
    const uint64_t each = std::max<uint64_t>(1, runsAtOnce(c.front()));
    if (c.front()->getDuration() <= 0.f && uint64_t(times) * each > kMaxRunsAtOnce) {
        // With 3 runs per round, 5000 rounds would make 15000, so the count is cut to 10000 / 3 =
        // 3333. If one round alone exceeds the limit, it still runs once.
        const unsigned cut = static_cast<unsigned>(std::max<uint64_t>(1, kMaxRunsAtOnce / each));
        engine::logWarning("gameaction: a repeat of %u runs of an action that takes no time is cut to %u", times, cut);
        times = cut;
    }
    return engine::Repeat::create(c.front(), times);
}
// Slot 0 is the duration for this and the other timed builders up to b27. The slot getter must
// match the pool the schema put the value in, otherwise the builder gets the default. The "To"
// types end at the given value; the "By" types add it to where the node starts.
FiniteTimeAction* b4(const ActionData& n, const Children&) {
    return engine::MoveTo::create(data().getFloatSlot(n, 0), data().getVec2Slot(n, 1));
}
FiniteTimeAction* b5(const ActionData& n, const Children&) {
    return engine::MoveBy::create(data().getFloatSlot(n, 0), data().getVec2Slot(n, 1));
}
FiniteTimeAction* b6(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::ScaleTo::create(m.getFloatSlot(n, 0), m.getFloatSlot(n, 1), m.getFloatSlot(n, 2));
}
FiniteTimeAction* b7(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::ScaleBy::create(m.getFloatSlot(n, 0), m.getFloatSlot(n, 1), m.getFloatSlot(n, 2));
}
// The angles come from a 3-D vector slot, so one action turns the node about all three axes.
FiniteTimeAction* b8(const ActionData& n, const Children&) {
    return engine::RotateTo::create(data().getFloatSlot(n, 0), data().getVec3Slot(n, 1));
}
FiniteTimeAction* b9(const ActionData& n, const Children&) {
    return engine::RotateBy::create(data().getFloatSlot(n, 0), data().getVec3Slot(n, 1));
}
FiniteTimeAction* b10(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::SkewTo::create(m.getFloatSlot(n, 0), m.getFloatSlot(n, 1), m.getFloatSlot(n, 2));
}
FiniteTimeAction* b11(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::SkewBy::create(m.getFloatSlot(n, 0), m.getFloatSlot(n, 1), m.getFloatSlot(n, 2));
}
// Slot 3, the number of jumps, comes from the integer pool while the duration and height come from
// the float pool; a schema that stored it as a float would yield the default.
FiniteTimeAction* b12(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::JumpTo::create(m.getFloatSlot(n, 0), m.getVec2Slot(n, 1), m.getFloatSlot(n, 2), m.getIntSlot(n, 3));
}
FiniteTimeAction* b13(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::JumpBy::create(m.getFloatSlot(n, 0), m.getVec2Slot(n, 1), m.getFloatSlot(n, 2), m.getIntSlot(n, 3));
}
// Slot 0 is taken by the duration, so the two control points and the end start at slot 1. The
// absolute and the relative curve share this layout.
engine::BezierConfig bezierOf(const ActionData& n) {
    auto& m = data();
    engine::BezierConfig b;
    b.controlPoint1 = m.getVec2Slot(n, 1);
    b.controlPoint2 = m.getVec2Slot(n, 2);
    b.endPosition = m.getVec2Slot(n, 3);
    return b;
}
FiniteTimeAction* b14(const ActionData& n, const Children&) {
    return engine::BezierTo::create(data().getFloatSlot(n, 0), bezierOf(n));
}
FiniteTimeAction* b15(const ActionData& n, const Children&) {
    return engine::BezierBy::create(data().getFloatSlot(n, 0), bezierOf(n));
}
FiniteTimeAction* b16(const ActionData& n, const Children&) { return engine::FadeIn::create(data().getFloatSlot(n, 0)); }
FiniteTimeAction* b17(const ActionData& n, const Children&) { return engine::FadeOut::create(data().getFloatSlot(n, 0)); }
// The cast keeps the low 8 bits: 255 stays 255, but 256 becomes 0 and -1 becomes 255.
FiniteTimeAction* b18(const ActionData& n, const Children&) {
    return engine::FadeTo::create(data().getFloatSlot(n, 0), static_cast<uint8_t>(data().getIntSlot(n, 1)));
}
FiniteTimeAction* b19(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::TintTo::create(m.getFloatSlot(n, 0), static_cast<uint8_t>(m.getIntSlot(n, 1)),
                                  static_cast<uint8_t>(m.getIntSlot(n, 2)), static_cast<uint8_t>(m.getIntSlot(n, 3)));
}
// These are changes to the colour, not colours, so they are cast to signed 16 bits and -100 keeps
// its sign. An 8-bit cast as in b19 would turn it into 156.
FiniteTimeAction* b20(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::TintBy::create(m.getFloatSlot(n, 0), static_cast<int16_t>(m.getIntSlot(n, 1)),
                                  static_cast<int16_t>(m.getIntSlot(n, 2)), static_cast<int16_t>(m.getIntSlot(n, 3)));
}
FiniteTimeAction* b21(const ActionData& n, const Children&) {
    return engine::Blink::create(data().getFloatSlot(n, 0), data().getIntSlot(n, 1));
}
FiniteTimeAction* b22(const ActionData& n, const Children&) { return engine::DelayTime::create(data().getFloatSlot(n, 0)); }
FiniteTimeAction* b23(const ActionData& n, const Children&) {
    auto& m = data();
    return engine::OrbitCamera::create(m.getFloatSlot(n, 0), m.getFloatSlot(n, 1), m.getFloatSlot(n, 2),
                                       m.getFloatSlot(n, 3), m.getFloatSlot(n, 4), m.getFloatSlot(n, 5),
                                       m.getFloatSlot(n, 6));
}
// The points of ten slots from `first`; a point with x or y equal to -1 marks an empty slot.
std::vector<engine::Vec2> splinePoints(const ActionData& n, size_t first) {
    std::vector<engine::Vec2> points;
    for (size_t k = first; k < first + 10; ++k) {
        const engine::Vec2& p = data().getVec2Slot(n, k);
        // One coordinate of -1 is enough to drop the point, so (-1, 50) cannot be used as a spline
        // point. Gaps close up: a point, an empty slot and another point give a list of two.
        if (p.x != -1.f && p.y != -1.f) points.push_back(p);
    }
    return points;
}
// Slot 1 holds the tension, so the ten points fill slots 2 to 11. The Catmull-Rom builders take no
// tension and read slots 1 to 10.
FiniteTimeAction* b24(const ActionData& n, const Children&) {
    const auto points = splinePoints(n, 2);
    // If all ten slots are marked empty there is no curve to follow, and the spline is not
    // created.
    if (points.empty()) return nullptr;
    return engine::CardinalSplineTo::create(data().getFloatSlot(n, 0), points, data().getFloatSlot(n, 1));
}
FiniteTimeAction* b25(const ActionData& n, const Children&) {
    const auto points = splinePoints(n, 2);
    if (points.empty()) return nullptr;
    return engine::CardinalSplineBy::create(data().getFloatSlot(n, 0), points, data().getFloatSlot(n, 1));
}
FiniteTimeAction* b26(const ActionData& n, const Children&) {
    const auto points = splinePoints(n, 1);
    if (points.empty()) return nullptr;
    return engine::CatmullRomTo::create(data().getFloatSlot(n, 0), points);
}
FiniteTimeAction* b27(const ActionData& n, const Children&) {
    const auto points = splinePoints(n, 1);
    if (points.empty()) return nullptr;
    return engine::CatmullRomBy::create(data().getFloatSlot(n, 0), points);
}

// ---- eases (28..42) ----

template <int Type>
FiniteTimeAction* ease(const ActionData&, const Children& c) {
    using Curve = engine::ActionEase::Curve;
    // Indexed by type number minus 28, in groups of three: in, out, in-out. The order is fixed by
    // the numbers in the data, so moving an entry changes the curve of existing actions.
    static const Curve kCurves[15] = {
        Curve::BounceIn,  Curve::BounceOut,  Curve::BounceInOut,  Curve::BackIn,  Curve::BackOut,
        Curve::BackInOut, Curve::ElasticIn,  Curve::ElasticOut,   Curve::ElasticInOut, Curve::ExpoIn,
        Curve::ExpoOut,   Curve::ExpoInOut,  Curve::SineIn,       Curve::SineOut, Curve::SineInOut,
    };
    engine::ActionInterval* inner = firstInterval(c, Type);
    if (!inner) return nullptr;
    // Whole-number division gives the group: types 34 to 36 give 2, the elastic curves, which
    // alone take the parameter 0.3. Type 37 gives 3 and passes 0.
    const int family = (Type - 28) / 3;
    return engine::ActionEase::make(kCurves[Type - 28], inner, family == 2 ? 0.3f : 0.f);
}

// ---- instant calls (43..61) ----

// The animation player of type 60: plays `action` once and holds (sequence 0, updating itself, forward).
Node* makeAniPlayer(const std::string& name, int action, const std::function<void(Node*)>& onPlayOver) {
    AniPlayer* player = AniPlayer::create(name, action, 0, true, ANI_PLAY_ONCE, ANI_PLAY_FORWARD);
    // The callback is stored in the player itself, so it holds a plain pointer; a counted
    // reference there would keep the player alive forever. If the player could not be created,
    // null goes back to b60, which checks for it.
    if (player) player->setPlayOverFunction([player, onPlayOver](void*) { onPlayOver(player); });
    return player;
}

// The handler is fetched when the action fires, so one installed or replaced after building is the
// one called. Without a handler the step does nothing.
FiniteTimeAction* b43(const ActionData& n, const Children&) {
    const int value = data().getIntSlot(n, 0);
    return engine::CallFunc::create([value] {
        const auto& handler = TavoActionCreater::getInstance().callFuncHandler;
        if (handler) handler(value);
    });
}
// The other action is looked up by number when this step runs, not while building. Two actions
// that name each other therefore do not recurse during the build.
FiniteTimeAction* b44(const ActionData& n, const Children&) {
    const int number = data().getIntSlot(n, 0);
    return call([number](Node* target) { TavoActionDataManager::getInstance().runActionByNode(target, number, -1); });
}
FiniteTimeAction* b45(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node*) {
        UIActionHost* host = uiHost(45);
        if (!host) return;
        // The reference is taken before the form leaves the host's map, since the map may hold the
        // last one and the form is still needed below. The map entry is removed even when no form
        // was found.
        engine::RefPtr<Node> form(host->getFormByName(name, kMainLayer));
        host->removeExistFormFromMapByName(name, kMainLayer);
        if (!form) return;
        host->clearCurrentForm(form.get(), kMainLayer);
        form->removeFromParent();
    });
}
FiniteTimeAction* b46(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node*) {
        if (UIActionHost* host = uiHost(46)) host->runWithFormByName(name, kMainLayer);
    });
}
// A widget target closes the pop-up that carries its own form name. For other targets the host is
// asked to remove a pop-up without a name.
FiniteTimeAction* b47(const ActionData&, const Children&) {
    return call([](Node* target) {
        UIActionHost* host = uiHost(47);
        if (!host) return;
        if (isWidget(host, target)) host->removePopUpFormByName(host->getFormName(target));
        else host->removePopUpForm();
    });
}
// Starts the pop-up's closing action where b47 removes it outright. A widget target picks the
// newest pop-up with its form name; otherwise the top one is taken. If none is found, nothing
// happens.
FiniteTimeAction* b48(const ActionData&, const Children&) {
    return call([](Node* target) {
        UIActionHost* host = uiHost(48);
        if (!host) return;
        Node* popUp = isWidget(host, target) ? newestPopUpNamed(host, host->getFormName(target)) : host->getTopPopUpForm();
        if (popUp) host->runOutAction(popUp);
    });
}
FiniteTimeAction* b49(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node*) {
        if (UIActionHost* host = uiHost(49)) host->popUpFormByName(name, false);
    });
}
FiniteTimeAction* b50(const ActionData&, const Children&) {
    return call([](Node* target) {
        if (target) target->setVisible(false);
    });
}
FiniteTimeAction* b51(const ActionData&, const Children&) {
    return call([](Node* target) {
        if (target) target->setVisible(true);
    });
}
// Visibility is tested when the step runs, so a node hidden earlier in the same sequence stays
// silent.
FiniteTimeAction* b52(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node* target) {
        if (target && target->isVisible()) SoundManager::getInstance().playSound(name, false, 1.0f, nullptr);
    });
}
FiniteTimeAction* b53(const ActionData&, const Children&) { return engine::RemoveSelf::create(true); }
FiniteTimeAction* b54(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node*) {
        if (UIActionHost* host = uiHost(54)) host->removePopUpFormByName(name);
    });
}
// The counterpart of b54 for a named pop-up: it plays the closing action instead of removing the
// form directly.
FiniteTimeAction* b55(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node*) {
        UIActionHost* host = uiHost(55);
        if (!host) return;
        if (Node* popUp = newestPopUpNamed(host, name)) host->runOutAction(popUp);
    });
}
// An empty name is the way to stop the music from the data. Both the stop and the start are
// skipped when the target is hidden or null.
FiniteTimeAction* b56(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node* target) {
        if (!target || !target->isVisible()) return;
        if (name.empty()) SoundManager::getInstance().setMusicStop();
        else SoundManager::getInstance().playMusic(name, true, 1.0f, nullptr, false);
    });
}
// 1 enables touch and 0 disables it; other values leave it as it is. The host is fetched directly
// and not through uiHost, so a missing one is passed over without a warning.
FiniteTimeAction* b57(const ActionData& n, const Children&) {
    const int value = data().getIntSlot(n, 0);
    return call([value](Node* target) {
        if (value != 0 && value != 1) return;
        UIActionHost* host = TavoActionCreater::getInstance().getUIHost();
        if (isWidget(host, target)) host->setEnableUserTouch(target, value == 1);
    });
}
// Runs an action on an element of another form, found by name. Slot 0 picks where to look: 1 for
// the newest pop-up of that name, 0 for the main layer. Another value is dropped before the host
// is asked for, so it causes no missing-host warning. A form or element that is not found ends the
// step quietly.
FiniteTimeAction* b58(const ActionData& n, const Children&) {
    auto& m = data();
    const int where = m.getIntSlot(n, 0);
    const std::string formName = m.getStringSlot(n, 1);
    const std::string elementName = m.getStringSlot(n, 2);
    const int number = m.getIntSlot(n, 3);
    return call([where, formName, elementName, number](Node*) {
        if (where != 0 && where != 1) return;
        UIActionHost* host = uiHost(58);
        if (!host) return;
        Node* form = where == 1 ? newestPopUpNamed(host, formName) : host->getFormByName(formName, kMainLayer);
        if (!form) return;
        if (Node* element = host->findChildByName(form, host->getFormName(form), elementName))
            TavoActionDataManager::getInstance().runActionByNode(element, number, -1);
    });
}
FiniteTimeAction* b59(const ActionData& n, const Children&) {
    const int z = data().getIntSlot(n, 0);
    return call([z](Node* target) {
        if (target) target->setLocalZOrder(z);
    });
}
FiniteTimeAction* b60(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    const int action = data().getIntSlot(n, 1);
    return call([name, action](Node* target) {
        // When the play-once action ends, the player leaves its parent on the next frame (not inside the
        // player's own callback).
        auto removeLater = [](Node* p) {
            // The queued function owns a reference, so the player still exists when it runs even
            // if its parent has let go of it in the meantime.
            engine::RefPtr<Node> keep(p);
            Tools::pushFunctionToTavoThread([keep] { keep->removeFromParent(); });
        };
        // An installed creator replaces the built-in player completely. It receives the same
        // removal callback and has to call it when the animation ends, or the node stays on the
        // target.
        const auto& creator = TavoActionCreater::getInstance().getAniPlayerCreator();
        Node* player = creator ? creator(name, action, removeLater) : makeAniPlayer(name, action, removeLater);
        if (target && player) target->addChild(player);
    });
}
// The particle group becomes a child of the target at the target's own origin, so it moves along
// with it. The creator hook, if set, takes the place of the particle manager.
FiniteTimeAction* b61(const ActionData& n, const Children&) {
    const std::string name = data().getStringSlot(n, 0);
    return call([name](Node* target) {
        const auto& creator = TavoActionCreater::getInstance().getParticleGroupCreator();
        Node* group = creator ? creator(name) : ExtendParticleDataManager::getInstance().createParticleGroupByName(name);
        if (target && group) {
            group->setPosition(engine::Vec2(0.f, 0.f));
            target->addChild(group);
        }
    });
}

// ---- shader uniforms (62, 63) ----

FiniteTimeAction* b62(const ActionData& n, const Children&) {
    auto& m = data();
    return ShaderUniformFloatChangeTo::create(m.getFloatSlot(n, 0), m.getFloatSlot(n, 1), m.getFloatSlot(n, 2),
                                              m.getStringSlot(n, 3));
}
// Slot 0 is the uniform's name and slot 1 its value as text: "0.5|1|0|1" gives (0.5, 1, 0, 1).
// With more or fewer than four parts the text is ignored and a default-constructed vector is
// written instead.
FiniteTimeAction* b63(const ActionData& n, const Children&) {
    auto& m = data();
    const std::vector<std::string> parts = Tools::split(m.getStringSlot(n, 1), "|");
    engine::Vec4 v;
    if (parts.size() == 4)
        v = engine::Vec4(Tools::toFloat(parts[0]), Tools::toFloat(parts[1]), Tools::toFloat(parts[2]),
                         Tools::toFloat(parts[3]));
    return ShaderUniformVec4Change::create(m.getStringSlot(n, 0), v);
}

// The position is the type number stored in the data, so entries must not be reordered. If the
// list were shorter than kTypeCount, the remaining entries would be null pointers.
const Builder kBuilders[TavoActionCreater::kTypeCount] = {
    b0,  b1,  b2,  b3,  b4,  b5,  b6,  b7,  b8,  b9,  b10, b11, b12, b13, b14, b15,
    b16, b17, b18, b19, b20, b21, b22, b23, b24, b25, b26, b27,
    ease<28>, ease<29>, ease<30>, ease<31>, ease<32>, ease<33>, ease<34>, ease<35>,
    ease<36>, ease<37>, ease<38>, ease<39>, ease<40>, ease<41>, ease<42>,
    b43, b44, b45, b46, b47, b48, b49, b50, b51, b52, b53, b54, b55, b56, b57, b58, b59, b60, b61, b62, b63,
};

}  // namespace

TavoActionCreater& TavoActionCreater::getInstance() {
    static TavoActionCreater instance;
    return instance;
}

// The builders are private to this unit, so this call is how the data manager gets them. It has to
// run before trees that use these types are built.
void TavoActionCreater::init() {
    TavoActionDataManager& m = TavoActionDataManager::getInstance();
    for (int type = 0; type < kTypeCount; ++type) m.registActionCreaterFunc(type, kBuilders[type]);
}

// The host is asked first, so a node it treats as a widget gets its base state even if it is also
// a sprite. With no host installed only the two sprite classes are recognised, and other nodes
// give null.
engine::GLProgramState* actionProgramStateOf(engine::Node* node) {
    if (!node) return nullptr;
    UIActionHost* host = TavoActionCreater::getInstance().getUIHost();
    if (isWidget(host, node)) return host->getBaseGLProgramState(node);
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) return sprite->getGLProgramState();
    if (auto* nine = dynamic_cast<engine::Scale9Sprite*>(node)) return nine->getGLProgramState();
    return nullptr;
}

}  // namespace fw
