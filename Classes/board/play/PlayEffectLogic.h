// Short visual effects that special pieces, their combinations and a few piece kinds play on a board:
// a framework animation that removes itself when it ends, a skeleton with a particle group on one of
// its bones, a particle group at a point, a field of fading cell highlights spreading from a cell, and
// the screen shakes. None of them touches the game rules: they make nodes, run actions and call back.
//
// Every helper that a caller waits on calls its completion even when its node cannot be built (at once,
// or on the next frame), so a missing asset never leaves a board paused.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Geometry.h"
#include "qelCore/component/editorData/AnimationID.h"

namespace engine {
class Node;
}
class Board;
class BoardFx;

// The shape of a highlight field.
enum LogicType : int32_t {
    LOGIC_CELL_LIST = 0,
    LOGIC_ROW = 1,
    LOGIC_COLUMN = 2,
    LOGIC_SQUARE = 3,
    LOGIC_WHOLE_BOARD = 4,
};

// One cell of a highlight list.
struct BackgroundPos {
    int8_t row = 0;
    int8_t col = 0;
};

// One highlight tile: its cell and its fade time in seconds. `flagged`: the tile tests and sets the
// cell's highlight flag (every shape but the list).
struct BackgroundTile {
    int row = 0, col = 0;
    float seconds = 0.f;
    bool flagged = true;
};

// A source of draws 0..32767 for the shakes; empty: the C library's generator.
using ShakeDraw = std::function<int()>;

class PlayEffectLogic {
public:
    // Plays the animation once (or looping) at the position; a one-shot removes itself at its end and
    // then calls done. Without a player done is called at once.
    static void showAnimatonEffect(BoardFx& fx, engine::Node* parent, const fw::AnimationID& animation,
                                   const engine::Vec2& position, int z, bool loop, std::function<void()> done);
    // Plays the animation once with a particle group at the same place; done runs when the animation
    // ends (on the next frame without a player).
    static void showAnimatonEffectWithParticle(BoardFx& fx, engine::Node* parent, const fw::AnimationID& animation,
                                               const engine::Vec2& position, int z, std::function<void()> done,
                                               const std::string& particleName);
    // Plays one skeleton animation once with a particle group placed on a bone; at the end onComplete
    // runs and the node removes itself (which runs onExit). Returns the node, or null when the skeleton
    // cannot be built (then neither function runs). A skeleton without that animation ends at once.
    static engine::Node* showSpineEffectWithParticle(BoardFx& fx, engine::Node* parent, const std::string& spineName,
                                                     const std::string& animationName, const std::string& boneName,
                                                     const std::string& particleName, const engine::Vec2& position,
                                                     int z, std::function<void()> onComplete,
                                                     std::function<void()> onExit);
    static void showParticleEffect(BoardFx& fx, engine::Node* parent, const char* particleName,
                                   const engine::Vec2& position, int z);
    // Fading highlight tiles from a cell (see backgroundTiles); they clear their cells' flags when done.
    static void showBackgroundEffect(Board* board, int row, int col, LogicType shape, int radius,
                                     std::vector<BackgroundPos> cells);
    // The tiles a highlight field would start on an empty board, in starting order (no flag or cell test).
    static std::vector<BackgroundTile> backgroundTiles(int row, int col, LogicType shape, int radius,
                                                       const std::vector<BackgroundPos>& cells);
    // The draws of a board's level run that only vary the look (the C generator without a level).
    static ShakeDraw lookDraws(Board* board);
};

// Shakes a node by whole units around the origin for the given seconds, then puts back its position
// and scale. A shake that starts while one runs on the node keeps the first one's saved position and
// scale and lasts until the later end. `strength` has no effect.
void shakeNode(engine::Node* node, float seconds, float strength = 0.f, ShakeDraw draw = {});
// The same by one or two units around the node's own position.
void shakeNodeEx(engine::Node* node, float seconds, float strength = 0.f, ShakeDraw draw = {});
