/*
 * Builds and runs one nine-by-nine board of a level: its cells, draw layers, pieces, rim and touch
 * input. createFromRecord copies the level data, then initBoard turns the kinds stored in the
 * cells into nodes through the create functions, which enter a node in the list and the draw layer
 * it belongs to. The cells keep kinds, while candies, bottoms and tops keep the nodes, which
 * lookups find by their own row and col. The obstacle lists, such as conveyors, hold bare pointers
 * to the same nodes, so forgetPiece has to run when a piece leaves play. Touches are passed on to
 * the interaction controller's current interaction.
 */
#include "board/play/Board.h"

#include <algorithm>
#include <memory>

#include "common/StartupConfig.h"
#include "board/play/InteractionController.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "board/pieces/PieceKinds.h"
#include "board/play/PlayEffectLogic.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/render/TextureCache.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

Board* Board::create() { return createNode<Board>(); }

// The cells are copied whole, so links in them would still point at cells of the record and not of
// this board; they are cleared here. initBoard works out pathPrev again, but the portal links have
// to be set before initBoard, which draws the portal effects from portalFrom.
Board* Board::createFromRecord(const LevelBoard& record) {
    Board* b = create();
    if (!b) return nullptr;
    b->cells = record.cells;
    b->slot_ = record.slot;
    b->boardId_ = record.boardId;
    for (CellInfo& c : b->cells) {
        c.portalFrom = nullptr;
        c.portalTo = nullptr;
        c.pathPrev = nullptr;
    }
    return b;
}

bool Board::init() {
    if (!Layer::init()) return false;
    // The field covers 0..684 on both axes and scales about its lower-left corner.
    setContentSize(Size(kBoardSize * kCellPitch, kBoardSize * kCellPitch));
    setAnchorPoint(Vec2(0.f, 0.f));
    // Gives the cells their row and column. The rest of the board reads c.row and c.col instead of
    // deriving them from the index, so cells copied over these must carry matching values.
    for (int r = 0; r < kBoardSize; ++r)
        for (int c = 0; c < kBoardSize; ++c) cell(r, c).initCellInfo(1, r, c, false, 0, 0, 0, 0);
    return true;
}

// The listener's callbacks capture this board, so it leaves the dispatcher before the board is
// gone; a later touch would otherwise run on a freed object.
Board::~Board() {
    if (touchListener_ && touchListener_->isRegistered() && getEventDispatcher())
        getEventDispatcher()->removeEventListener(touchListener_.get());
}

// Compares by address and leaves candies, bottoms and tops as they are. The obstacle lists do not
// keep a piece alive, so a pointer left in one would dangle once the node is freed. A null piece,
// or one that is in none of these places, changes nothing.
void Board::forgetPiece(const BoxSprite* piece) {
    if (!piece) return;
    if (swapFirst.get() == piece) swapFirst = nullptr;
    if (swapSecond.get() == piece) swapSecond = nullptr;
    // The obstacle lists keep only pieces in play.
    for (std::vector<BoxSprite*>* list : {&infectionBlocks, &conveyors, &dyeingFloors, &collectFloors, &chargeBoxes})
        list->erase(std::remove(list->begin(), list->end(), piece), list->end());
}

// Has to run while the node is still in tops or bottoms and still has its row and col, because
// membership decides which of the two kinds is cleared. A node of type 21 clears a stored 21 but
// leaves a stored 20.
void Board::clearLayerKind(const BoxSprite* node) {
    if (!node || !inBoard(node->row, node->col)) return;
    CellInfo& c = cell(node->row, node->col);
    // Only the node that stands for the cell's kind clears it (a floor that already changed into
    // another kind keeps the new one).
    if (tops.contains(node) && c.topType == node->type) c.topType = 0;
    if (bottoms.contains(node) && c.bottomType == node->type) c.bottomType = 0;
}

// Value 3 stays free for the cell tiles, which initBoard adds straight to the board beneath these
// layers. The portal effects are also added straight to the board, at 7 and 11, so renumbering the
// layers would move them relative to the pieces.
void Board::buildLayers() {
    auto layer = [this](int z) {
        Layer* l = Layer::create();
        addChild(l, z);
        return l;
    };
    exitMarkLayer = layer(4);
    bottomLayer = layer(5);
    candyLayer = layer(6);
    topLayer = layer(7);
    coverLayer = layer(8);
    rimLayer = layer(9);
    aimLayer = layer(10);
    effectLayer = layer(11);
}

// Layers come first because the create functions draw a node only if its layer exists. Elves and
// charge boxes are set up after the cell loop, since they need the pieces in their places.
void Board::initBoard(LevelController* controller, InteractionController* interaction) {
    levelController = controller;
    interactionController = interaction;
    if (controller) context_ = &controller->context();
    if (!built_) buildLayers();
    built_ = true;

    int holes = 0;
    // Flips for holes too, so the pattern does not shift behind a hole. A row has nine cells, an
    // odd number, so the next row starts with the other shade and the tiles form a checkerboard.
    bool light = true;
    for (int i = 0; i < kBoardCells; ++i) {
        CellInfo& c = cells[static_cast<size_t>(i)];
        const Vec2 centre = cellCenter(c.row, c.col);
        if (!c.isHole) {
            if (Sprite* tile = Sprite::create(light ? "img/tile_center.png" : "img/tile_center_02.png")) {
                tile->setPosition(centre);
                addChild(tile, 3);
            }
            // The create functions do not place the node; setPos gives it the row and col that
            // lookups compare. A kind below 1 means nothing on that layer, and a kind that yields
            // no node leaves the stored kind in the cell.
            if (c.candyType >= 1)
                if (BoxSprite* p = createBoxSprite(c.candyType)) p->setPos(c.row, c.col);
            if (c.bottomType >= 1)
                if (BoxSprite* p = createBottomSprite(c.bottomType)) p->setPos(c.row, c.col);
            if (c.topType >= 1)
                if (BoxSprite* p = createTopSprite(c.topType)) p->setPos(c.row, c.col);
            if (c.portalFrom) createHolePartical(c);
        } else {
            ++holes;
        }
        if (c.isTreasureExit)
            if (Sprite* mark = Sprite::create("img/blocks.png")) {
                mark->setScale(0.8f);
                mark->setPosition(centre);
                exitMarkLayer->addChild(mark);
            }
        light = !light;
    }
    // At least three usable cells are needed: 79 holes leave 2 and give false, 78 holes leave 3
    // and give true.
    hasEnoughCells = (kBoardCells - holes) > 2;

    // The upstream cell of every cell: a later cell in index order overwrites an earlier write.
    for (int i = 0; i < kBoardCells; ++i) {
        CellInfo& c = cells[static_cast<size_t>(i)];
        int r = c.row, col = c.col;
        // The path code names the direction in which a cell passes pieces on, so the cell writes
        // itself into the neighbour on that side. Rows count upward: cell (4,3) with kPathDown
        // becomes the pathPrev of (3,3). A cell with no direction is its own upstream cell unless
        // a later one overwrites that.
        switch (c.pathCode) {
            case kPathLeft: --col; break;
            case kPathRight: ++col; break;
            case kPathUp: ++r; break;
            case kPathDown: --r; break;
            default:
                c.pathPrev = &c;
                continue;
        }
        // A path that leads off the board writes nothing. A directed cell that no other cell leads
        // to keeps its null pathPrev, so users of the link must expect null.
        if (inBoard(r, col)) cell(r, col).pathPrev = &c;
    }

    // The elves' home cells and the charge boxes' copy kinds, from the pieces as placed.
    for (BoxSprite* p : candies)
        if (auto* elf = dynamic_cast<ElfBoxSprite*>(p)) elf->initCreateCellData();
    for (BoxSprite* p : chargeBoxes)
        if (auto* box = dynamic_cast<ChargeBoxSprite*>(p)) {
            // Reads the node and not candyType, because createBoxSprite replaces kRandomColor with
            // a real colour without writing it back to the cell. A box with nothing under it gets
            // kind 0.
            BoxSprite* under = getCandy(box->row, box->col);
            box->initWithCopyType(under ? under->type : 0);
        }
    initWithButterflyData();
    drawNewRim();
    preloadEffectPictures();

    swapFirst = nullptr;
    swapSecond = nullptr;
    // Created once, so a second initBoard does not register another listener and handle a touch
    // twice.
    if (!touchListener_) {
        touchListener_ = EventListenerTouchOneByOne::create();
        touchListener_->setSwallowTouches(true);
        touchListener_->onTouchBegan = [this](Touch* t, Event*) {
            // Returning false leaves the touch unclaimed: this listener gets no move or end for
            // it, and it goes on to listeners below. A claimed touch is swallowed.
            if (!touchEnabled_) return false;
            return onTouchBegan(convertTouchToNodeSpace(t));
        };
        touchListener_->onTouchMoved = [this](Touch* t, Event*) { onTouchMoved(convertTouchToNodeSpace(t)); };
        touchListener_->onTouchEnded = [this](Touch* t, Event*) { onTouchEnded(convertTouchToNodeSpace(t)); };
        // A touch cancelled by the system ends like a lifted finger, so an interaction that saw
        // the begin also sees an end.
        touchListener_->onTouchCancelled = [this](Touch* t, Event*) { onTouchEnded(convertTouchToNodeSpace(t)); };
        if (getEventDispatcher()) getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_.get(), this);
    }
    backgroundFlags.assign(kBoardSize, std::vector<bool>(kBoardSize, false));
}

// ---- Factories ----

BoxSprite* Board::createBoxSprite(CandyAndTargetID kind) {
    // The random kind is settled before the node is made, because the class and the checks below
    // depend on the final kind. Without a loaded level the colour is 1.
    if (kind == candy::kRandomColor) {
        LevelController* lc = levelController;
        kind = lc && lc->level ? lc->level->getRandNormalColorId() : 1;
    }
    BoxSprite* p = createPieceOfKind(kind, 0);
    if (!p) return nullptr;
    p->setBoard(this);
    const bool flagged = kind == candy::kRock || kind == candy::kAddMoves || kind == candy::kInfectionBlock;
    // A piece that fails to initialise returns before it enters a list or layer, so lookups never
    // meet it. The caller must handle null.
    if (!(flagged ? p->initWithType(kind, true) : p->initWithType(kind))) return nullptr;
    if (candy::isColorBall(kind)) changeColorBallFlag = true;
    if (kind == candy::kInfectionBlock) infectionBlocks.push_back(p);
    if (candy::isButterfly(kind)) isDesignButterflyLevel = true;
    candies.pushBack(p);
    // An elf is drawn above the other pieces in the layer, so it stays visible while it trades
    // places with one.
    if (candyLayer) candyLayer->addChild(p, candy::isElf(kind) ? 9999 : 0);
    return p;
}

BoxSprite* Board::createBottomSprite(CandyAndTargetID kind) {
    BoxSprite* p = createPieceOfKind(kind, 1);
    if (!p) return nullptr;
    p->setBoard(this);
    // A golden floor is reported to the level as soon as it is created, whether it comes from the
    // level layout or from play, and the target display is refreshed at once. This happens before
    // initialisation, so creating one has an effect beyond the board.
    if (kind == candy::kGoldenFloor && levelController) {
        levelController->onCandyAcquired(kind);
        if (context_) context_->presenter().updateTargetInfo(*levelController);
    }
    if (!(candy::isConveyorKind(kind) ? p->initWithType(kind, true) : p->initWithType(kind))) return nullptr;
    if (candy::isDyeingFloor(kind)) dyeingFloors.push_back(p);
    if (candy::isCollectFloor(kind)) collectFloors.push_back(p);
    if (candy::isConveyorKind(kind)) conveyors.push_back(p);
    bottoms.pushBack(p);
    if (bottomLayer) bottomLayer->addChild(p);
    return p;
}

BoxSprite* Board::createTopSprite(CandyAndTargetID kind) {
    BoxSprite* p = createPieceOfKind(kind, 2);
    if (!p) return nullptr;
    p->setBoard(this);
    if (!p->initWithType(kind)) return nullptr;
    // initBoard goes through this list once to set the kinds to copy; a box created after that
    // gets none from that pass.
    if (kind == candy::kChargeBox) chargeBoxes.push_back(p);
    tops.pushBack(p);
    if (topLayer) topLayer->addChild(p);
    return p;
}

// Makes a node for display: it enters no list and no layer, so lookups and getBoardState do not
// see it, and the caller has to give it a parent. A golden floor is still reported to the level,
// as in createBottomSprite.
BoxSprite* Board::createAllTargetCopySprite(CandyAndTargetID kind) {
    if (kind == candy::kRandomColor) {
        LevelController* lc = levelController;
        kind = lc && lc->level ? lc->level->getRandNormalColorId() : 1;
    }
    BoxSprite* p = createPieceOfKind(kind, 3);
    if (!p) return nullptr;
    p->setBoard(this);
    if (kind == candy::kGoldenFloor && levelController) {
        levelController->onCandyAcquired(kind);
        if (context_) context_->presenter().updateTargetInfo(*levelController);
    }
    // A rock copy is initialised with false, where a rock on the board gets true; the add-moves
    // piece gets true in both.
    const bool ok = kind == candy::kRock ? p->initWithType(kind, false)
                    : kind == candy::kAddMoves ? p->initWithType(kind, true)
                                               : p->initWithType(kind);
    return ok ? p : nullptr;
}

// ---- Lookups ----

namespace {
// Walks the list in order and returns the first node on the cell, so when two share a cell the one
// added earlier hides the other. A null entry ends the search.
BoxSprite* findOn(const RefVector<BoxSprite>& array, int row, int col) {
    for (BoxSprite* p : array) {
        if (!p) return nullptr;
        if (p->row == row && p->col == col) return p;
    }
    return nullptr;
}
}  // namespace

BoxSprite* Board::getCandy(int row, int col) const { return findOn(candies, row, col); }
BoxSprite* Board::getTop(int row, int col) const { return findOn(tops, row, col); }
BoxSprite* Board::getBottom(int row, int col) const { return findOn(bottoms, row, col); }

BoxSprite* Board::getTouchBoxSprite(const RefVector<BoxSprite>& array, const Vec2& point) const {
    // On a board that is not the current one, the first piece already fails the check below and
    // the touch finds nothing. Without a controller this board counts as current.
    const Board* current = levelController ? levelController->currentBoard() : this;
    for (BoxSprite* p : array) {
        if (!p || p->board != current) return nullptr;
        if (p->getBoundingBox().containsPoint(point)) return p;
    }
    return nullptr;
}

// The highest state among the pieces that lookups can find, 0 for an empty board. If a cell holds
// two pieces with states 0 and 2 in that order, the 2 does not count. Pieces outside the grid are
// ignored.
int Board::getBoardState() const {
    int highest = 0;
    bool seen[kBoardCells] = {};
    for (BoxSprite* p : candies) {
        if (!inBoard(p->row, p->col)) continue;
        const int i = cellIndex(p->row, p->col);
        if (seen[i]) continue;  // the first piece of a cell is the one a lookup finds
        seen[i] = true;
        highest = std::max(highest, int(p->state));
    }
    return highest;
}

bool Board::anyPieceBusy() const { return getBoardState() != 0; }

// The shift that centres the used cells in the field, where 38 is half a cell. With columns 0 to 6
// in use, x is (8 - 0 - 6) * 38 = 76, one cell to the right; columns 0 to 8 give 0. A board of
// holes gives no shift.
Vec2 Board::getBoardOffsetPos() const {
    int minRow = 8, maxRow = 0, minCol = 8, maxCol = 0;
    bool any = false;
    for (const CellInfo& c : cells) {
        if (c.isHole) continue;
        any = true;
        minRow = std::min(minRow, int(c.row));
        maxRow = std::max(maxRow, int(c.row));
        minCol = std::min(minCol, int(c.col));
        maxCol = std::max(maxCol, int(c.col));
    }
    if (!any) return Vec2();
    return Vec2(float(8 - minCol - maxCol) * 38.f, float(8 - minRow - maxRow) * 38.f);
}

// ---- Drawing ----

void Board::closePropUseRect() {
    if (aimLayer) aimLayer->removeAllChildren();
}

// An exit effect sits on the edge where pieces come into the cell, an entrance effect on the edge
// where they leave it. With kPathDown the exit is 30 above the centre and the entrance 30 below.
// The unrotated picture suits downward flow, so that case sets no rotation; a cell without a
// direction leaves the node untouched.
void Board::setHoleParticalPosAndAngel(Node* node, bool isExit, const CellInfo& c) {
    if (!node) return;
    const Vec2 p = cellCenter(c.row, c.col);
    switch (c.pathCode) {
        case kPathLeft:
            node->setRotation(90);
            node->setPosition(isExit ? Vec2(p.x + 28, p.y) : Vec2(p.x - 28, p.y));
            break;
        case kPathRight:
            node->setRotation(270);
            node->setPosition(isExit ? Vec2(p.x - 28, p.y) : Vec2(p.x + 28, p.y));
            break;
        case kPathUp:
            node->setRotation(180);
            node->setPosition(isExit ? Vec2(p.x, p.y - 30) : Vec2(p.x, p.y + 30));
            break;
        case kPathDown:
            node->setPosition(isExit ? Vec2(p.x, p.y + 30) : Vec2(p.x, p.y - 30));
            break;
        default: break;
    }
}

// Called for the exit cell of a portal and draws both ends, so a pair is drawn once. The entrance
// may lie on another board, and its effects are then added to that board.
void Board::createHolePartical(const CellInfo& exitCell) {
    if (!exitCell.portalFrom || !context_) return;
    BoardFx& fx = context_->fx();
    auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
    auto animationOf = [elements](int kind) -> const fw::AnimationID* {
        const qel::Element* e = elements ? elements->getElementByType(kind) : nullptr;
        // An aniID of -1 means the element has no animation; that end then shows its particle
        // alone.
        return e && e->animation.aniID != -1 ? &e->animation : nullptr;
    };
    if (Node* p = fx.createParticle("get_out")) {
        addChild(p, 7);
        setHoleParticalPosAndAngel(p, true, exitCell);
    }
    if (const fw::AnimationID* id = animationOf(231))
        if (Node* a = fx.createAnimation(*id)) {
            fx.setPlayState(a, fw::ANI_PLAY_LOOP);
            addChild(a, 7);
            setHoleParticalPosAndAngel(a, true, exitCell);
        }
    const CellInfo& entrance = *exitCell.portalFrom;
    // The other board must already be in its slot when this one is initialised; if it is not, the
    // exit is drawn without its entrance.
    Board* other = levelController ? levelController->boardInSlot(entrance.boardSlot) : nullptr;
    if (!other) return;
    if (Node* p = fx.createParticle("get_in")) {
        other->addChild(p, 11);
        setHoleParticalPosAndAngel(p, false, entrance);
    }
    if (const fw::AnimationID* id = animationOf(230))
        if (Node* a = fx.createAnimation(*id)) {
            fx.setPlayState(a, fw::ANI_PLAY_LOOP);
            other->addChild(a, 7);
            setHoleParticalPosAndAngel(a, false, entrance);
        }
}

void Board::preloadEffectPictures() {
    // The pictures of the swap flash and the wave behind fired specials, of every particle effect and of
    // the special pieces' skeletons come with the level: decoded on the image loader's thread while the
    // board comes in; then the skeletons' data, one a frame. So no effect decodes a picture (or reads its
    // skeleton) in the frame it starts.
    static const char* const kBoardEffectPictures[] = {"img/star.png", "img/tx.png"};
    engine::TextureCache& textures = engine::TextureCache::getInstance();
    for (const char* name : kBoardEffectPictures) textures.addImageAsync(name);
    std::vector<std::string> skeletons;
    if (auto* effects = qel::RunDataManager::getInstance().getTable<qel::RDEffectData>(qel::RunDataManager::EFFECT)) {
        for (size_t g = 0; g < effects->getGroupCount(); ++g)
            for (const qel::NewEffect& e : effects->getGroup(int(g)))
                if (!e.skeleton.empty() && std::find(skeletons.begin(), skeletons.end(), e.skeleton) == skeletons.end())
                    skeletons.push_back(e.skeleton);
    }
    BoardFx& fx = context_ ? context_->fx() : LevelContext::nullFx();
    // Must read the names before they are moved into pending below.
    fx.preloadPictures(skeletons);
    if (skeletons.empty()) return;
    // Shared, because the timer's callback may be copied and its copies must shorten the same
    // list.
    auto pending = std::make_shared<std::vector<std::string>>(std::move(skeletons));
    // The board's own timer: it ends with the board.
    schedule(
        [this, pending](float) {
            BoardFx& f = context_ ? context_->fx() : LevelContext::nullFx();
            // A name is removed once preloadSkeleton reports success; otherwise the same name is
            // tried again at the next tick. The timer stops itself when the list is empty.
            if (!pending->empty() && f.preloadSkeleton(pending->front())) pending->erase(pending->begin());
            if (pending->empty()) unschedule("preload_effects");
        },
        "preload_effects");
}

// Draws the border between cells and holes from seven pictures, choosing them for a cell by its
// eight neighbours. The sprites are added without clearing the layer. A single cell among holes
// gets three pieces at each of its four corners, twelve in all.
void Board::drawNewRim() {
    if (!rimLayer) return;
    auto tileTexture = [](int n) {
        Texture2D* t = TextureCache::getInstance().addImage("img/" + std::to_string(n) + ".png");
        // Nearest-pixel sampling keeps the edges of adjoining rim pieces from blending into a
        // visible seam.
        if (t) t->setAliasTexParameters();
        return t;
    };
    // Slot 0 stays unused so that an index equals the number in the picture's file name.
    Texture2D* tex[8] = {nullptr};
    for (int n = 1; n <= 7; ++n) tex[n] = tileTexture(n);
    // Outside the board counts as a hole, so the field's outer edge gets a rim by the same rules
    // as an inner hole.
    auto gone = [this](int r, int c) { return !inBoard(r, c) || cell(r, c).isHole; };
    auto put = [&](int n, bool mirrored, float x, float y) {
        if (!tex[n]) return;
        Sprite* s = Sprite::createWithTexture(tex[n]);
        if (!s) return;
        s->setFlippedX(mirrored);
        s->setPosition(x, y);
        rimLayer->addChild(s, 1);
    };
    auto size = [&](int n) { return tex[n] ? Size(tex[n]->getContentWidth(), tex[n]->getContentHeight()) : Size(); };
    for (int i = 0; i < kBoardCells; ++i) {
        const int r = cellIndexRow(i), c = cellIndexCol(i);
        const Vec2 p = cellCenter(r, c);
        const float x = p.x, y = p.y;
        const bool E = !cell(r, c).isHole;
        const bool D = gone(r - 1, c), U = gone(r + 1, c), L = gone(r, c - 1), R = gone(r, c + 1);
        const bool DL = gone(r - 1, c - 1), DR = gone(r - 1, c + 1), UL = gone(r + 1, c - 1), UR = gone(r + 1, c + 1);
        if (E) {
            {
                const Size s = size(3);
                const float w = s.width, h = s.height;
                // A straight edge is laid in two halves, each decided by the neighbours on its own
                // side. The diagonal must be gone too: if it is a cell, the border turns inward
                // there and the hole's branch draws that corner.
                if (D && !L && DL) put(3, false, x - w / 2, y - 38 - h / 2);
                if (D && !R && DR) put(3, false, x + w / 2, y - 38 - h / 2);
            }
            {
                const Size s = size(1);
                const float w = s.width;
                if (U && !L && UL) put(1, false, x - w / 2, y + 76 - w / 2);
                if (U && !R && UR) put(1, false, x + w / 2, y + 76 - w / 2);
            }
            {
                const Size s = size(2);
                const float w = s.width, h = s.height;
                if (L && !D && DL) put(2, false, x - 38 - w / 2, y - h / 2);
                if (L && !U && UL) put(2, false, x - 38 - w / 2, y + h / 2);
                if (R && !D && DR) put(2, true, x + 38 + w / 2, y - h / 2);
                if (R && !U && UR) put(2, true, x + 38 + w / 2, y + h / 2);
            }
            // An outer corner: both sides and the diagonal are gone, so one side piece, one edge
            // piece and the corner piece meet. The right-hand corners mirror the side and corner
            // pictures instead of using their own.
            if (D && L && DL) {
                const Size s2 = size(2), s3 = size(3), s5 = size(5);
                put(2, false, x - 38 - s2.width / 2, y - s2.height / 2);
                put(3, false, x - s3.width / 2, y - 38 - s3.width / 2);
                put(5, false, x - 38 - s5.width / 2, y - 38 - s5.width / 2);
            }
            if (D && R && DR) {
                const Size s2 = size(2), s3 = size(3), s5 = size(5);
                put(2, true, x + 38 + s2.width / 2, y - s2.height / 2);
                put(3, false, x + s3.width / 2, y - 38 - s3.height / 2);
                put(5, true, x + 38 + s5.width / 2, y - 38 - s5.height / 2);
            }
            if (U && L && UL) {
                const Size s2 = size(2), s1 = size(1), s4 = size(4);
                put(2, false, x - 38 - s2.width / 2, y + 38 - s2.height / 2);
                put(1, false, x - 38 + s1.width / 2, y + 76 - s1.width / 2);
                put(4, false, x - 38 - s4.width / 2, y + 76 - s4.width / 2);
            }
            if (U && R && UR) {
                const Size s2 = size(2), s1 = size(1), s4 = size(4);
                put(2, true, x + 38 + s2.width / 2, y + 38 - s2.height / 2);
                put(1, false, x + 38 - s1.width / 2, y + 76 - s1.width / 2);
                put(4, true, x + 38 + s4.width / 2, y + 76 - s4.width / 2);
            }
        } else {
            const Size s7 = size(7), s6 = size(6);
            // Inner corners belong to the hole and are drawn where two adjoining sides are cells.
            // If (3,3) is a hole while (2,3) and (3,2) are cells, picture 7 goes into its lower
            // left. The range checks agree with gone(), which already rules out neighbours off the
            // board.
            if (r > 0 && c > 0 && !D && !L) put(7, false, x - 38 + s7.width / 2, y - s7.height / 2);
            if (r > 0 && c < 8 && !D && !R) put(7, true, x + 38 - s7.width / 2, y - s7.height / 2);
            if (r < 8 && c > 0 && !U && !L) put(6, false, x - 38 + s6.width / 2, y + 38 - s6.height / 2);
            if (r < 8 && c < 8 && !U && !R) put(6, true, x + 38 - s6.width / 2, y + 38 - s6.height / 2);
        }
    }
}

// Lays cuts of the background picture over the ring around the field and over the holes, so pieces
// passing there are hidden as they move in or out. The cuts are taken for the board's present
// window position, so they must be drawn again after the board moves. Clearing first keeps
// repeated calls from stacking sprites.
void Board::drawBGCoverImage() {
    if (!coverLayer) return;
    clearBGCoverImage();
    Texture2D* bg = TextureCache::getInstance().addImage("img/gamebg.jpg");
    if (!bg) return;
    const Vec2 offset = StartupConfig::getInstance().convertToAdaptivePos(Size(bg->getContentWidth(), bg->getContentHeight()));
    const Size visible = Director::getInstance().getVisibleSize();
    auto lay = [&](int r, int c) {
        // The window position of the cell's lower-left corner, y measured down from the top.
        const Vec2 world = convertToWorldSpace(Vec2(float(c) * kCellPitch, float(r) * kCellPitch));
        const float wx = world.x, wy = visible.height - world.y;
        // Texture rectangles start at the top, while the point is the cell's lower corner, hence
        // the 76 subtracted. With a window height of 1000 and world.y 300, wy is 700 and the cut
        // starts at 624 plus the offset.
        Sprite* piece = Sprite::createWithTexture(bg, Rect(offset.x + wx, offset.y + wy - 76.f, 76.f, 76.f));
        if (!piece) return;
        piece->setPosition(cellCenter(r, c));
        coverLayer->addChild(piece);
    };
    for (int c = 0; c < kBoardSize; ++c) {
        lay(-1, c);
        lay(kBoardSize, c);
    }
    for (int r = 0; r < kBoardSize; ++r) {
        lay(r, -1);
        lay(r, kBoardSize);
    }
    for (const CellInfo& c : cells)
        if (c.isHole) lay(c.row, c.col);
}

void Board::clearBGCoverImage() {
    if (coverLayer) coverLayer->removeAllChildren();
}

void Board::showAnimationEffect(Node* parent, const fw::AnimationID& id, const Vec2& pos, int z, bool loop,
                                std::function<void()> done) {
    // A board without a level context uses the null effects object, so callers need no check of
    // their own.
    BoardFx& fx = context_ ? context_->fx() : LevelContext::nullFx();
    PlayEffectLogic::showAnimatonEffect(fx, parent, id, pos, z, loop, std::move(done));
}

// ---- Touches ----

void Board::setTouchEnabled(bool on) { touchEnabled_ = on; }

// False refuses the whole touch, so a drag begun while the board is busy does not become a move
// when the board settles. The point is already in board coordinates.
bool Board::onTouchBegan(const Vec2& point) {
    LevelController* lc = levelController;
    // No touch while the level is not settled or while an effect holds the board or the level run.
    if (!lc || !lc->isSettled || lc->isUpdatePaused() || isTriggering()) return false;
    if (!interactionController || !interactionController->getCurrentInteraction()) return false;
    Vec2 p = point;
    interactionController->getCurrentInteraction()->handleTouchBegin(p);
    return true;
}

void Board::onTouchMoved(const Vec2& point) {
    // A drag that began before the board stopped taking touches (the level ended) makes no move.
    if (!touchEnabled_) return;
    if (!interactionController || !interactionController->getCurrentInteraction()) return;
    Vec2 p = point;
    interactionController->getCurrentInteraction()->handleTouchMove(p);
}

void Board::onTouchEnded(const Vec2& point) {
    if (!touchEnabled_) return;
    // The interaction gets the end of the touch before the move count is checked, so it can finish
    // its gesture even when no move is left.
    if (interactionController && interactionController->getCurrentInteraction()) {
        Vec2 p = point;
        interactionController->getCurrentInteraction()->handleTouchEnd(p);
    }
    // A touch with no move left starts no move: it arms no floor turn (nothing would clear it again,
    // and the level could never run out of moves).
    if (levelController && !levelController->hasMoveCount()) return;
    // Armed by a touch that ends with moves left, whether or not it led to a swap, and only when
    // such floors are on the board.
    if (!collectFloors.empty()) isCollectFloorRunning = true;
    if (!dyeingFloors.empty()) isDyeFloorRunning = true;
}

// Holds the shuffle back for five seconds from the latest call.
void Board::delayShuffle() {
    isShuffleDelayed = true;
    // The earlier countdown must go first: with calls at 0 s and 3 s the flag clears at 8 s, while
    // a surviving first countdown would clear it at 5 s. The tag set below is what lets the next
    // call find this one.
    stopActionByTag(kShuffleDelayTag);
    Action* a = runAction(Sequence::create({DelayTime::create(5.f), CallFunc::create([this] { isShuffleDelayed = false; })}));
    if (a) a->setTag(kShuffleDelayTag);
}
