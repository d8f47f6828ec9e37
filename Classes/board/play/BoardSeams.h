// What the board asks of the subsystems that plug into it, each behind one small interface whose
// default does nothing, so a level plays headless and without them:
//  - BoardFx: the framework's animation players, skeletons and particle groups (a missing animation,
//    skeleton or particle group is skipped and its completion called at once, as when the data name
//    none);
//  - SpecialEffects: what a fired special piece and a swapped pair of specials do to the board (line,
//    bomb and colour-bomb effects and their combinations, the butterfly's carried special);
//  - ObstacleTurns: the obstacles' own turn after a move (infection and rock growth, ice, elves,
//    dyeing and collect floors, conveyors, charge boxes) and their set-up when a board is built.
// The level run's context (LevelContext) holds one of each.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "level/CandyAndTargetID.h"
#include "engine/base/Geometry.h"
#include "qelCore/component/editorData/AnimationID.h"

namespace engine {
class Node;
}
class Board;
class BoxSprite;

class BoardFx {
public:
    virtual ~BoardFx() = default;
    // A node that plays the framework animation, or null when it cannot be built.
    virtual engine::Node* createAnimation(const fw::AnimationID& id) {
        (void)id;
        return nullptr;
    }
    // The same by animation name.
    virtual engine::Node* createAnimation(const std::string& name, int action, int sequence, bool selfUpdate,
                                          fw::AniPlayState state, fw::AniPlayType type) {
        (void)name, (void)action, (void)sequence, (void)selfUpdate, (void)state, (void)type;
        return nullptr;
    }
    // Changes the play state of an animation node made by createAnimation.
    virtual void setPlayState(engine::Node* animation, fw::AniPlayState state) { (void)animation, (void)state; }
    // Switches an animation node to another animation.
    virtual void resetAnimation(engine::Node* animation, const fw::AnimationID& id) { (void)animation, (void)id; }
    // The function the node calls once when an action played once reaches its end.
    virtual void setPlayOverFunction(engine::Node* animation, std::function<void()> fn) { (void)animation, (void)fn; }
    // A particle group of the named effect, or null for a name the particle data do not hold.
    virtual engine::Node* createParticle(const std::string& name) {
        (void)name;
        return nullptr;
    }
    // Starts loading the pictures of the board's effects (its particle effects and the named skeletons)
    // off the main thread, so that no effect decodes a picture in the frame it starts.
    virtual void preloadPictures(const std::vector<std::string>& skeletons) { (void)skeletons; }
    // Loads the data of one named skeleton now, once its pictures are made; false while they are still
    // on their way (ask again next frame).
    virtual bool preloadSkeleton(const std::string& name) {
        (void)name;
        return true;
    }
    // A node of the named skeleton, or null when it cannot be built.
    virtual engine::Node* createSpine(const std::string& name) {
        (void)name;
        return nullptr;
    }
    // Plays an animation of a skeleton node made by createSpine on a track and shows its first pose;
    // false when the skeleton has no such animation (then no completion ever comes).
    virtual bool setSpineAnimation(engine::Node* spine, int track, const std::string& name, bool loop) {
        (void)spine, (void)track, (void)name, (void)loop;
        return false;
    }
    // The function called when a track of the skeleton node completes.
    virtual void setSpineCompleteListener(engine::Node* spine, std::function<void()> fn) { (void)spine, (void)fn; }
    // The world position of a bone in the skeleton node's space; false when the skeleton has no such bone.
    virtual bool findBone(engine::Node* spine, const std::string& bone, engine::Vec2& position) {
        (void)spine, (void)bone, (void)position;
        return false;
    }
};

class SpecialEffects {
public:
    virtual ~SpecialEffects() = default;
    // A fired colour bomb at a cell, striking every piece of the colour of `kind` (0: a random colour).
    virtual void doFiveItemLogicWithCloud(Board& board, int row, int col, CandyAndTargetID kind) {
        (void)board, (void)row, (void)col, (void)kind;
    }
    // A single fired line piece or bomb of `kind`.
    virtual void doVerticalLineLogic(Board& board, int row, int col, CandyAndTargetID kind) {
        (void)board, (void)row, (void)col, (void)kind;
    }
    virtual void doHorizontalLineLogic(Board& board, int row, int col, CandyAndTargetID kind) {
        (void)board, (void)row, (void)col, (void)kind;
    }
    virtual void doBombLogic(Board& board, int row, int col, int radius, CandyAndTargetID kind) {
        (void)board, (void)row, (void)col, (void)radius, (void)kind;
    }
    // Swapped pairs of specials.
    virtual void doLineAndLineLogicWithEffect(Board& board, int row, int col, CandyAndTargetID horizontal,
                                              CandyAndTargetID vertical) {
        (void)board, (void)row, (void)col, (void)horizontal, (void)vertical;
    }
    virtual void doLineAndBombLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a, CandyAndTargetID b) {
        (void)board, (void)row, (void)col, (void)a, (void)b;
    }
    virtual void doBombAndBombLogicWithEffect(Board& board, int row, int col, CandyAndTargetID a, CandyAndTargetID b) {
        (void)board, (void)row, (void)col, (void)a, (void)b;
    }
    virtual void doFiveAndFiveLogic(Board& board, int row, int col) { (void)board, (void)row, (void)col; }
    // A butterfly swapped with a special takes it along (1 horizontal line, 2 vertical line, 3 bomb).
    virtual void setButterflyCarried(BoxSprite& butterfly, int special) { (void)butterfly, (void)special; }
};

class ObstacleTurns {
public:
    virtual ~ObstacleTurns() = default;
    // Board set-up after the pieces are placed: butterfly target lists, elf creation data, charge boxes.
    virtual void initBoard(Board& board) { (void)board; }
    virtual void makeNewRock(Board& board) { (void)board; }
    virtual void makeIceNeighbour(Board& board) { (void)board; }
    virtual void elfRun(Board& board) { (void)board; }
    // Runs every dyeing floor; true when there was at least one.
    virtual bool runDyeingFloors(Board& board) {
        (void)board;
        return false;
    }
    // Runs the collect floors; true while one is still working.
    virtual bool collectFloorRun(Board& board) {
        (void)board;
        return false;
    }
    // Runs every conveyor; true when there was at least one.
    virtual bool runConveyors(Board& board) {
        (void)board;
        return false;
    }
    // Releases the charged charge boxes; true when one released.
    virtual bool chargerBoxsRun(Board& board) {
        (void)board;
        return false;
    }
    // True while a charge box is releasing.
    virtual bool hasChargerBoxsRun(const Board& board) const {
        (void)board;
        return false;
    }
};
