/*
 * Builds a prize wheel from a shuffled table, draws a slot by weight and turns the disc until that
 * slot is at the top. The result is fixed before the disc moves; the animation only shows it.
 * turnOn starts runTurntable, whose last action calls stopStep, which marks the slot, counts the
 * spin and reports back. A slot is a place on the disc and an entry a row of the table; _slotOrder
 * leads from the first to the second, and the two must not be mixed up.
 */
#include "level_screens/older/Turntable.h"

#include <cmath>
#include <cstdio>

#include "common/GameRandom.h"
#include "common/Tools.h"
#include "data/player/GameData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace qel {

namespace {

constexpr float kPi = 3.14159265358979f;

// The wheel table: the registered one, else built once from the editor data and registered.
const RDTurntableData* wheelTable() {
    RunDataManager& data = RunDataManager::getInstance();
    if (auto* table = data.getTable<RDTurntableData>(RunDataManager::TURNTABLE)) return table;
    auto* table = new RDTurntableData();
    if (!table->init()) {
        delete table;
        return nullptr;
    }
    data.setData(RunDataManager::TURNTABLE, table);
    return table;
}

// Whole degrees of a rotation, in 0..359.
int wholeDegrees(float rotation) {
    // The remainder keeps the sign of a negative rotation, so -30 becomes 330 in the next line;
    // 725 becomes 5.
    int d = static_cast<int>(rotation) % 360;
    return d < 0 ? d + 360 : d;
}

}  // namespace

Turntable::Turntable() = default;
Turntable::~Turntable() = default;

Turntable* Turntable::create() {
    auto* t = new Turntable();
    // Has to be in place before init, which looks up the disc and the light in it.
    t->_wheelControl = fw::UIManager::getInstance().createUIControlByName(kLayout, "or41", true);
    if (t->_wheelControl) {
        t->_wheelControl->setVisible(true);
        t->_wheelControl->setPosition(0, 0);
        t->addChild(t->_wheelControl);
        t->_wheelControl->runEnterAction();
    } else {
        engine::logError("wheel: \"or41\" of \"%s\" cannot be built", kLayout);
    }
    if (!t->init()) {
        delete t;
        return nullptr;
    }
    t->autorelease();
    return t;
}

bool Turntable::init() {
    if (!Node::init()) return false;
    if (_wheelControl) {
        _disc = _wheelControl->findChildByName(kLayout, "or43");
        _light = _wheelControl->findChildByName(kLayout, "or42");
    }
    initTurntable();
    return true;
}

void Turntable::initTurntable() {
    if (_light) CommonTools::changeAniAction(_light, 2);
    const RDTurntableData* table = wheelTable();
    _entries = table ? table->getItems() : std::vector<WinCoinTurntableItem>();
    if (_entries.empty()) engine::logError("wheel: the wheel table holds no entry; the wheel draws nothing");
    // Capped at 127, the largest value the 8-bit count can hold.
    _slotCount = static_cast<int8_t>(std::min<size_t>(_entries.size(), 127));
    // Whole degrees: 8 entries give 45 each. A count that divides 360 fills the circle exactly.
    _slotAngle = _slotCount > 0 ? 360 / _slotCount : 0;
    _slotOrder.clear();
    // Starts as 0, 1, 2 and so on, then is shuffled: with the order 2, 0, 1 the first slot shows
    // entry 2.
    for (int i = 0; i < _slotCount; ++i) _slotOrder.push_back(i);
    gamerand::shuffle(_slotOrder);
    // Holds each slot as often as its entry's value says, so an even pick from the list is a
    // weighted draw: values 3 and 1 give four items, three of them the first slot. A value of 0 or
    // less adds none.
    _weightedSlots.clear();
    for (int i = 0; i < _slotCount; ++i)
        for (int w = 0; w < _entries[static_cast<size_t>(_slotOrder[static_cast<size_t>(i)])].value; ++w)
            _weightedSlots.push_back(i);
    gamerand::shuffle(_weightedSlots);

    _slotShadows.clear();
    // The draw lists are already filled at this point, so a spin without a disc still yields an
    // entry.
    if (!_disc) {
        engine::logError("wheel: \"or43\" (the disc) is missing; the slots are not shown");
        return;
    }
    _disc->setRotation(0);
    fw::UIManager& ui = fw::UIManager::getInstance();
    // The slots turn with the disc around its middle: r = 0.875 of the disc's width from there.
    const engine::Size discSize = _disc->getContentSize();
    const engine::Vec2 middle(discSize.width / 2, discSize.height / 2);
    const float radius = 0.875f * discSize.width;
    for (int i = 0; i < _slotCount; ++i) {
        const WinCoinTurntableItem& entry = _entries[static_cast<size_t>(_slotOrder[static_cast<size_t>(i)])];
        engine::Sprite* shadow = engine::Sprite::create("img/yinying2.png");
        if (shadow) {
            shadow->setPosition(middle);
            // The shadow turns to where the slot begins, while picture and label sit at its
            // middle: with 45 degrees each, slot 2 has them at 90 and 112.5.
            shadow->setRotation(static_cast<float>(_slotAngle * i));
            shadow->setVisible(false);
            shadow->setScale(1.2f);
            _disc->addChild(shadow, 1);
        }
        // Added even when null, so that the index stays the slot number.
        _slotShadows.push_back(shadow);
        fw::UIBase* slot = ui.createFormByName("tblist", true);
        if (!slot) continue;
        CommonTools::centreOnOrigin(slot);
        // A plain node around the slot's form takes position and rotation, so the form, centred on
        // its origin, turns about its own middle.
        engine::Node* place = engine::Node::create();
        place->addChild(slot);
        if (fw::UIBase* holder = slot->findChildByName("tblist", "or1")) {
            if (fw::AniPlayer* icon = fw::AniPlayer::create(entry.icon)) {
                icon->setScale(0.7f);
                holder->addChild(icon);
            }
        }
        if (auto* label = slot->findChildByName<fw::UILabelBase>("tblist", "tb1")) {
            char text[24];
            // The number printed is the entry's slot field; the place on the disc is i.
            std::snprintf(text, sizeof text, "x%d", entry.slot);
            label->setString(std::string(text));
        }
        // Half a slot further is its middle, 22.5 degrees for the first of 45. Sine for x and
        // cosine for y make the angle run clockwise from the top, in step with the node's
        // rotation.
        const float a = (static_cast<float>(i) + 0.5f) * static_cast<float>(_slotAngle);
        const float rad = a * kPi / 180.f;
        place->setPosition(middle + engine::Vec2(radius * std::sin(rad), radius * std::cos(rad)));
        place->setRotation(a);
        _disc->addChild(place, 0);
    }
    if (engine::FiniteTimeAction* idle = fw::TavoActionDataManager::getInstance().getGameActionBy(kIdleAction))
        _disc->runAction(idle);
}

engine::Sprite* Turntable::slotShadow(int slot) const {
    if (slot < 0 || static_cast<size_t>(slot) >= _slotShadows.size()) return nullptr;
    return _slotShadows[static_cast<size_t>(slot)];
}

// The reverse of _slotOrder, or -1 when no slot holds that entry.
int Turntable::slotOfEntry(int entry) const {
    for (size_t i = 0; i < _slotOrder.size(); ++i)
        if (_slotOrder[i] == entry) return static_cast<int>(i);
    return -1;
}

int Turntable::getLoc() const {
    const int spins = GameData::getInstance()->winCoinTurntableTurnOnTimes;
    int forced = -1;
    // A spin count of 0 forces entry 3 and a count of 1 entry 5, wherever the shuffle put them. If
    // the table is too short for that entry, the weighted draw below decides.
    if (spins == 0) forced = slotOfEntry(3);
    if (spins == 1) forced = slotOfEntry(5);
    if (forced >= 0) return forced;
    // No positive weight: nothing to draw (and no division by an empty list).
    if (_weightedSlots.empty()) return -1;
    return _weightedSlots[static_cast<size_t>(gamerand::crand()) % _weightedSlots.size()];
}

bool Turntable::runTurntable(std::function<void()> done) {
    // A false return means that nothing was started and done will not be called.
    if (_spinning) return false;
    const int target = getLoc();
    if (target < 0 || _slotAngle <= 0) {
        engine::logError("wheel: no slot can be drawn (no entry or no positive weight); the wheel stays");
        return false;
    }
    _targetSlot = target;
    const int turns = Tools::RandNum(_minTurns, _maxTurns);
    // The stop point lies inside the slot, a margin away from both edges: slot 2 of 45 degrees
    // gives 90 plus the margin to 135 less the margin.
    const int offset =
        Tools::RandNum(_edgeMargin + _targetSlot * _slotAngle, _slotAngle * (_targetSlot + 1) - _edgeMargin);
    // Turning by a full circle less the offset brings that point to the top: 5 turns and offset
    // 100 give 2060, which leaves the disc at 260, and 260 + 100 is a full circle.
    _spinAngle = turns * 360 - offset + 360;
    if (_light) CommonTools::changeAniAction(_light, 0);
    if (!_disc) {
        engine::logError("wheel: no disc to turn; the spin ends at once");
        // Here done runs before this function returns, and _spinning was never set.
        stopStep(done);
        return true;
    }
    // Ends the idle action from initTurntable, which would otherwise go on moving the disc during
    // the spin.
    _disc->stopAllActions();
    const int current = wholeDegrees(_disc->getRotation());
    _disc->setRotation(static_cast<float>(current));
    // The turn is relative, so the present rotation is taken off; the disc then ends at the same
    // angle wherever it started.
    _spinAngle -= current;
    _spinning = true;
    fw::SoundManager::getInstance().playSound("sounds/ui_lucky_spin.mp3");
    // Half for speeding up, the rest for slowing down. Taking the rest as a difference keeps the
    // sum exact: 2059 splits into 1029 and 1030.
    const int first = static_cast<int>(std::floor(_spinAngle / 2.0));
    const int rest = _spinAngle - first;
    _disc->runAction(engine::Sequence::create(
        {engine::EaseSineIn::create(engine::RotateBy::create(2.f, static_cast<float>(first))),
         engine::EaseSineOut::create(engine::RotateBy::create(3.f, static_cast<float>(rest))),
         engine::CallFunc::create([this, done] { stopStep(done); })}));
    return true;
}

void Turntable::stopStep(const std::function<void()>& done) {
    // Cleared before done is called, so the callback may start the next spin.
    _spinning = false;
    // Drops the full turns, so the rotation does not grow from spin to spin.
    if (_disc) _disc->setRotation(static_cast<float>(wholeDegrees(_disc->getRotation())));
    if (engine::Sprite* shadow = slotShadow(_targetSlot)) {
        shadow->setOpacity(255);
        shadow->setVisible(true);
    }
    if (_light) CommonTools::changeAniAction(_light, 1);
    GameData::getInstance()->addWinTurntableTurntableTimes();
    if (done) done();
}

bool Turntable::turnOn(std::function<void(const WinCoinTurntableItem&)> done) {
    // Reports the entry 0.1 seconds after the stop. The drawn slot is turned into its table row
    // only here, and a false return means done will not come.
    return runTurntable([this, done] {
        runAction(engine::Sequence::create({engine::DelayTime::create(0.1f), engine::CallFunc::create([this, done] {
            const size_t entry = static_cast<size_t>(_slotOrder[static_cast<size_t>(_targetSlot)]);
            if (done && entry < _entries.size()) done(_entries[entry]);
        })}));
    });
}

}  // namespace qel
