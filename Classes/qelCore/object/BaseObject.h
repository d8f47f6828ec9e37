#pragma once
// A scene object of the framework's game-object model: an engine node initialised from an actor of the
// scene data (fw::SceneDataManager). Derived object classes give the AI and key-frame operations content;
// here they do nothing (or answer false).
#include <cstdint>
#include <string>
#include <unordered_map>

#include "engine/base/Geometry.h"
#include "engine/base/Ref.h"
#include "engine/core/Node.h"
#include "qelCore/base/CreateT.h"

namespace fw {

class AniPlayer;

class BaseObject : public CreateT<BaseObject, engine::Node> {
public:
    enum Dir : int8_t { DIR_LEFT = 0, DIR_RIGHT = 1 };
    BaseObject();
    ~BaseObject() override;

    virtual int GetObjectType() { return 0; }
    virtual void initAfterCreate() {}
    // The node position minus the game camera's offset.
    virtual engine::Vec2 getObjectScreenPosition();
    virtual engine::Vec2 getObjectCameraPosition() { return cameraPosition_; }
    virtual void setObjectProperty(int key, float value) { properties_[key] = value; }
    // Adds delta to a property that exists; a key never set is left alone.
    virtual void changeObjectProperty(int key, float delta);
    virtual void refreshAI() {}
    virtual void initAI() {}
    virtual void doAILogic() {}
    virtual void doScriptLogic() {}
    virtual bool isKeyFrameDataNeedToDeal() { return false; }
    virtual void doKeyFrameLogicWithOutCheckSamePlaneTo() {}
    virtual void doKeyFrameLogicWithOnlyCheckSamePlaneTo() {}
    virtual bool doKeyFrameLogicTo() { return false; }
    virtual bool doDodgeBackTo() { return false; }
    virtual bool checkSamePlane() { return false; }
    virtual std::string getObjectTypeString() { return "baseObject"; }
    // Stores the flag; a dead object is hidden.
    virtual void setDead(bool dead);
    virtual const std::string& getSmallMapIcon() { return smallMapIcon_; }

    // Stores the id; a non-negative one reads the actor's values from the scene data.
    void initWithActorID(int actorId);
    // Stores the direction; with an animation player, DIR_LEFT mirrors it and DIR_RIGHT does not.
    void setObjectDir(Dir d);
    Dir getObjectDir() const { return dir_; }

    int getActorID() const { return actorId_; }
    int getClassID() const { return classId_; }
    const std::string& getClassName() const { return className_; }
    int getCloneIndex() const { return cloneIndex_; }
    void setCloneIndex(int i) { cloneIndex_ = i; }
    int getDataType() const { return dataType_; }
    void setDataType(int t) { dataType_ = int8_t(t); }
    int getValue13() const { return value13_; }
    void setValue13(int v) { value13_ = v; }
    // Base values 2, 4, 5 (current and initial) and 6 (current and initial) of the actor.
    int getBaseValue(int field) const;
    const engine::Rect& getBoxRect() const { return boxRect_; }
    const engine::Vec2& getPositionOffset() const { return positionOffset_; }
    bool isDead() const { return dead_; }
    bool hasObjectProperty(int key) const { return properties_.count(key) != 0; }
    float getObjectProperty(int key) const;
    void setSmallMapIcon(const std::string& icon) { smallMapIcon_ = icon; }
    // The node that shows the object's animation (a child of it); null for none.
    void setAniPlayer(AniPlayer* player);
    AniPlayer* getAniPlayer() const { return aniPlayer_.get(); }

private:
    int actorId_ = -1;
    int classId_ = 0;
    int value5_ = 0, value5Initial_ = 0, value6_ = 0, value6Initial_ = 0, value4_ = 0, value2_ = 0;
    int8_t dataType_ = 0;
    int value13_ = 0;
    Dir dir_ = DIR_RIGHT;
    std::string className_;
    engine::Vec2 cameraPosition_;
    engine::Rect boxRect_;
    engine::Vec2 positionOffset_;
    std::unordered_map<int, float> properties_;
    bool dead_ = false;
    std::string smallMapIcon_;
    engine::RefPtr<AniPlayer> aniPlayer_;
    int cloneIndex_ = -1;
};

}  // namespace fw
