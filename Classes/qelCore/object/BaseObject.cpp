/*
 * Fills a scene node from one actor's numbered values and then keeps its direction, properties,
 * dead flag and animation player. initWithActorID supplies the position and box that the getters
 * return, so it has to run before they are used. setObjectDir reaches the animation through the
 * player given to setAniPlayer.
 */
#include "qelCore/object/BaseObject.h"

#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/camera/GameCameraManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"

namespace fw {

BaseObject::BaseObject() = default;
BaseObject::~BaseObject() = default;

engine::Vec2 BaseObject::getObjectScreenPosition() {
    return getPosition() - GameCameraManager::getInstance().getCameraOffset();
}

void BaseObject::changeObjectProperty(int key, float delta) {
    auto it = properties_.find(key);
    if (it != properties_.end()) it->second += delta;
}

float BaseObject::getObjectProperty(int key) const {
    auto it = properties_.find(key);
    return it == properties_.end() ? 0.f : it->second;
}

void BaseObject::setDead(bool dead) {
    dead_ = dead;
    setVisible(!dead);
}

int BaseObject::getBaseValue(int field) const {
    switch (field) {
    case 2: return value2_;
    case 4: return value4_;
    case 5: return value5_;
    case 6: return value6_;
    default: return 0;
    }
}

void BaseObject::initWithActorID(int actorId) {
    actorId_ = actorId;
    if (actorId < 0) return;
    const SceneDataManager& sd = SceneDataManager::getInstance();
    auto v = [&](int field) { return sd.getObjectBaseInfo(actorId, field); };
    classId_ = v(1);
    value5_ = value5Initial_ = v(5);
    value6_ = value6Initial_ = v(6);
    value4_ = v(4);
    value2_ = v(2);
    dataType_ = int8_t(sd.getObjectDataTypeByActorID(actorId));
    value13_ = v(13);
    className_ = sd.getObjectClassName(classId_);
    cameraPosition_ = engine::Vec2(float(v(7)), float(v(8)));
    // The box is stored relative to the object's position: with value 7 at 100, value 9 at 80 and
    // value 11 at 130, x is 80 - 100 = -20 and the width is 130 - 80 = 50.
    boxRect_ = engine::Rect(float(v(9) - v(7)), float(v(10) - v(8)), float(v(11) - v(9)), float(v(12) - v(10)));
    positionOffset_ += cameraPosition_;
    setPosition(positionOffset_);
}

void BaseObject::setObjectDir(Dir d) {
    dir_ = d;
    if (!aniPlayer_ || !aniPlayer_->getPlayer()) return;
    if (d == DIR_LEFT) aniPlayer_->getPlayer()->setFlippedX(true);
    else if (d == DIR_RIGHT) aniPlayer_->getPlayer()->setFlippedX(false);
}

// The old player is removed only if this object is its parent, while aniPlayer_ still holds it. A
// new player that already has a parent stays there.
void BaseObject::setAniPlayer(AniPlayer* player) {
    if (aniPlayer_.get() == player) return;
    if (aniPlayer_ && aniPlayer_->getParent() == this) removeChild(aniPlayer_.get());
    aniPlayer_ = player;
    if (player && !player->getParent()) addChild(player);
}

}  // namespace fw
