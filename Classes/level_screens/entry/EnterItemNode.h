#pragma once
// EnterItemNode: one pre-level booster slot (a line piece, a bomb or a colour bomb) on the level entry
// screen and on the level-failed form's retry panel. It is the control "or34" of the layout "standby_b":
//   "bt3"  the slot button        "tb16" the price           "tb15" the bag stock
//   "or35" the lock look          "or36" the stock badge     "or38" the price tag    "or37" picked mark
// A pick is only marked and previewed (the displayed second currency drops by the price); at play the
// slot queues a random special piece of its kind in LevelManager, and when the level starts the battle
// layer places the queued pieces and calls balanceEnterItem, which pays them from the bag, else from the
// second currency. Pieces a rewarded video granted share the queue and are never paid.
#include <functional>
#include <memory>

#include "data/types/RewardTypes.h"
#include "engine/core/Node.h"
#include "level/CandyAndTargetID.h"

namespace fw {
class UIBase;
}

class EnterItemNode : public engine::Node {
public:
    static constexpr const char* kLayout = "standby_b";
    static constexpr const char* kControl = "or34";

    // A slot of kind 6, 7 or 8 (autoreleased), or null when the engine node cannot be made. The shown
    // price is int(priceFactor x the booster's pre-level price). Without the layout's control the node
    // stands empty (and can still be picked through toggle, as the tests do).
    static EnterItemNode* create(GamePropsType kind, float priceFactor);
    ~EnterItemNode() override;

    bool init(GamePropsType kind, float priceFactor);
    void setLocked(bool locked);
    bool isLocked() const { return _locked; }
    bool isPicked() const { return _picked; }
    GamePropsType getKind() const { return _kind; }
    int getPrice() const;
    fw::UIBase* getControl() const { return _control; }

    // The slot button's action: a free toggle while the bag holds the kind, else a pick that previews the
    // price (or "tips_4" when the second currency is short) or a cancel that gives the preview back.
    void onTap();
    // Queues a random piece of the slot's kind when it is picked (at play).
    void addEnterItemType();

    void initEnterItemGroup();
    void refreshEnterItemGroup();

    // ---- the queue in LevelManager ----
    // Settles the queue once the level started: each piece not granted by a video is paid (bag first,
    // then second currency), counted and reported; the queue is emptied.
    static void balanceEnterItem();
    // Pays for one booster of the kind: one from the bag, else the price in second currency (half of it
    // by whole division while the half-price flag is set).
    static void reduceItemOrSecondaryCoin(GamePropsType kind);
    // A random pre-level piece for the level being played; kNoPiece when its colours are unknown.
    static CandyAndTargetID randEnterItem();
    // Queues a piece granted by a rewarded video (only line pieces, bombs and the colour bomb).
    static void addEnterItemTypeByAD(CandyAndTargetID piece);
    // The pre-level price of a booster kind (editor table 3, column 2); 0 when it has no row.
    static int basePrice(GamePropsType kind);
    // The colour count of the level being played (its file read once); 0 without a readable file.
    static int playingLevelColours();
    // Where the colour count comes from (tests; an empty function restores the level file).
    static void setColourSource(std::function<int(int level)> source);
    // The colour count of a level whose file a screen has read already, so play reads no file again.
    static void rememberLevelColours(int level, int colours);
    // The booster kind a queued piece is paid as, or GAME_PROPS_NONE for another id.
    static GamePropsType kindOfPiece(CandyAndTargetID piece);

    static constexpr CandyAndTargetID kNoPiece = candy::kEmpty;

private:
    fw::UIBase* _control = nullptr;  // a child of this node: lives as long as the node
    GamePropsType _kind = GAME_PROPS_PRE_LINE;
    bool _picked = false;
    bool _locked = false;
    float _priceFactor = 1.f;
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};
