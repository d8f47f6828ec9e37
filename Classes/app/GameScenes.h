#pragma once
// The scenes of the game states: each shows one root form of the UI framework; the world map, the tower
// and the level hand the back key to the common handler.
#include <functional>

#include "qelCore/base/CreateT.h"
#include "qelCore/scene/BaseScene.h"

namespace qel {

// State 2: the title ("cover"). The back key does nothing here.
class CoverScene : public fw::CreateT<CoverScene, fw::BaseScene> {
public:
    // The title's form.
    static constexpr const char* kFormName = "cover";
    bool init() override;
};

// State 3: the world map ("map_b"). Back: the common handler, else the platform quits.
class MainScene : public fw::CreateT<MainScene, fw::BaseScene> {
public:
    bool init() override;
};

// State 6: the tower ("tower"). Back: the common handler, else the platform quits.
class TowerScene : public fw::CreateT<TowerScene, fw::BaseScene> {
public:
    bool init() override;
};

// State 4: a level (StartupConfig's levelFormName). Back: the common handler only.
class GameScene : public fw::CreateT<GameScene, fw::BaseScene> {
public:
    bool init() override;
};

// State 5: the loading transition ("zhuanchang") with one of its pictures picked at random; one second
// after it appears it runs nextSceneCallback (when set).
class LoadingScene : public fw::CreateT<LoadingScene, fw::BaseScene> {
public:
    bool init() override;
    void onEnter() override;

    std::function<void()> nextSceneCallback;
    // The picture names, in the order the random index picks them.
    static const char* const kPictureNames[9];
    // The picture shown by init (empty when the form or the picture was missing).
    const std::string& getShownPicture() const { return shownPicture_; }

private:
    std::string shownPicture_;
};

}  // namespace qel
