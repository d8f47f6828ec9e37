// Every object that stands on a board is a piece node: an engine sprite that knows its kind, its cell
// and its board. The base class carries what all kinds share: the picture and idle animation of the
// kind's element record, the moves (fall along queued path steps, swap, bump, landing bounce), the
// removal (dead animation, particles, sound, mission and goal counts, score) and the rule questions
// the board asks (movable, breakable, droppable, destroyable). The kinds override them (class table in
// PieceKinds.h).
//
// Piece states: 0 idle, 1 moving, 2 transformed, 3 being removed, 4 falling, 5 claimed by an effect.
#pragma once

#include <functional>
#include <list>
#include <memory>

#include "level/CandyAndTargetID.h"
#include "engine/nodes/Sprite.h"

namespace qel {
struct Element;
}
class Board;
class LevelContext;
class LevelController;

enum PieceState : int32_t {
    PIECE_IDLE = 0,
    PIECE_MOVING = 1,
    PIECE_TRANSFORMED = 2,
    PIECE_REMOVED = 3,
    PIECE_FALLING = 4,
    PIECE_CLAIMED = 5,
};

// Direction of a swap from A to B (the bump of a refused swap).
enum SlideDirection : int32_t { SLIDE_NONE = -1, SLIDE_UP = 0, SLIDE_DOWN = 1, SLIDE_LEFT = 2, SLIDE_RIGHT = 3 };

// One step of a fall path. A plain step names only its target cell; a portal step also names the
// cell upstream of the exit (where the piece enters) and the slot of the board that owns it after.
struct PathPos {
    int32_t entryRow = 0, entryCol = 0, ownerSlot = 0;
    int32_t row = 0, col = 0, slot = 0;
    bool portal = false;
    bool operator==(const PathPos& o) const {
        return row == o.row && col == o.col && slot == o.slot && portal == o.portal;
    }
};

constexpr float kCellPitch = 76.f;
constexpr float kCellHalf = 38.f;
inline engine::Vec2 cellCenter(int row, int col) {
    return engine::Vec2(float(col) * kCellPitch + kCellHalf, float(row) * kCellPitch + kCellHalf);
}

class BoxSprite : public engine::Sprite {
public:
    // The rule questions.
    virtual bool isMovable() { return movable; }
    virtual bool isBreakable() { return false; }
    virtual bool isDropable() { return true; }
    virtual bool isDestroyable() { return true; }
    // Starts the removal.
    virtual void destroy();
    // The appear effect of an object that grows onto the board.
    virtual void playOpenEffect() {}
    // The effect of a piece chosen as the target of a path-finding effect.
    virtual void showPathFindingEffect() {}
    // Sets the node up for a kind; false when the kind has no element record.
    virtual bool initWithType(CandyAndTargetID kind);
    // The second initialiser some kinds have (the flag is not used).
    virtual bool initWithType(CandyAndTargetID kind, bool flag) {
        (void)flag;
        return initWithType(kind);
    }

    // Stores the cell and places the node on the cell centre.
    void setPos(int row, int col);
    // Queues a fall step; false (nothing changed) when an equal step is queued already.
    bool addNextPt(const PathPos& step);
    // Runs the queued steps.
    void goNextPt();
    // The landing bounce against the direction of the fall.
    void upspring();
    // Swap move to a cell.
    void go(int row, int col);
    // Bump of a refused swap.
    void collideStick(int direction);
    // Stops a running landing bounce and puts the piece on its cell centre.
    void endBounce();
    // Star flash of a swap.
    void showSwapEffect();
    // A copy of the new kind pops on the piece.
    void showChangeEffect(CandyAndTargetID kind);
    // Removal steps.
    void showDeadSound();
    void showDeadEffect(std::function<void()> done);
    void _clean();
    // The flight of `copy` (a child of the level screen's form) from this piece to the icon of target
    // `targetIndex`; the target was counted when the piece went.
    void _fly(engine::Node* form, BoxSprite* copy, CandyAndTargetID kind, int targetIndex);
    void setFloorCollectWithCandyType(CandyAndTargetID kind);
    // The idle animation node ("element_ani"), or null.
    engine::Node* getAnimation() const;
    // The element record of `kind`, or of the piece's own kind for 0.
    const qel::Element* getAnimationElement(CandyAndTargetID kind) const;

    // Expires when the node is deleted: what keeps a piece without owning it holds this.
    std::weak_ptr<void> lifeToken() const { return life_; }

    Board* getBoard() const { return board; }
    void setBoard(Board* b) { board = b; }
    LevelContext* context() const;
    LevelController* levelController() const;

    int32_t state = PIECE_IDLE;
    std::list<PathPos> pathQueue;
    CandyAndTargetID type = 0;
    int32_t score = 10;
    int32_t row = 0, col = 0;
    engine::Vec2 pathStartPosition;
    int32_t fallRuns = 0;
    bool movable = false;
    bool hasFallen = false;
    bool countsForGoal = true;
    bool floorCollectMark = false;
    bool randomDeadVariant = true;
    const qel::Element* element = nullptr;
    Board* board = nullptr;
    float removeDelay = 0.f;
    float hideDelay = 0.f;
    bool destroyed = false;
    bool playDeadEffect = true;
    bool removedByMatch = false;
    // The match that removed the piece (numbered by its board), 0 for none.
    int32_t matchId = 0;
    bool hitsNeighbours = true;
    bool playDeadSound = true;
    std::function<void()> cleanCallback;

    // The action tag of the landing bounce.
    static constexpr int kBounceTag = 888;
    // Size of a piece whose picture frame is missing (so it still has a cell-sized touch box at 0.8).
    static constexpr float kBareSize = 95.f;

    BoxSprite() = default;

protected:
    // The base removal without the charge-box test (kinds that did that test themselves).
    void removeAndCount();
    void finalRemoval();
    // A copy of `kind` flies to the icon of target i on the level screen's form (when there is one).
    void startGoalFlight(CandyAndTargetID kind, int targetIndex);
    void flyFrom(engine::Node* form, BoxSprite* copy, CandyAndTargetID kind, int targetIndex,
                 const engine::Vec2& worldStart);

private:
    std::shared_ptr<void> life_ = std::make_shared<char>(0);
};

// A piece kept by a board without owning it (the pieces of the player's last swap): it reads null once
// the piece is deleted, so no build type ever reaches a freed node or a new one made at its address.
// The board also clears it when the piece is removed from play (Board::forgetPiece).
class PieceRef {
public:
    PieceRef() = default;
    PieceRef(BoxSprite* p) { *this = p; }  // NOLINT: implicit by design
    PieceRef& operator=(BoxSprite* p) {
        piece_ = p;
        token_ = p ? p->lifeToken() : std::weak_ptr<void>();
        return *this;
    }
    BoxSprite* get() const { return piece_ && !token_.expired() ? piece_ : nullptr; }
    operator BoxSprite*() const { return get(); }  // NOLINT: implicit by design
    BoxSprite* operator->() const { return get(); }

private:
    BoxSprite* piece_ = nullptr;
    std::weak_ptr<void> token_;
};

// A new node of a piece class, autoreleased (its initWithType is called by the board's factories).
template <class T>
T* createPiece() {
    return engine::createInit(new T(), [](T& p) { return p.engine::Sprite::init(); });
}
