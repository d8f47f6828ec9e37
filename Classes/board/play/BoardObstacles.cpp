// The parts of the obstacle turn: infection and rock growth, ice spread, the elves' turn and the new
// elves, the dyeing and collect floors, the conveyors and the charge boxes. The board picks the cell
// or the piece; each obstacle node does its own part (ObstacleKinds.cpp, FloorKinds.cpp). The draws
// that decide play come from the run's seeded source, so a run replays exactly.
#include <algorithm>

#include "board/pieces/PieceKinds.h"
#include "board/play/Board.h"
#include "board/play/LevelContext.h"
#include "board/play/LevelController.h"
#include "common/GameRandom.h"
#include "engine/actions/Actions.h"
#include "qelCore/sound/SoundManager.h"

using namespace engine;

namespace {

// 0..n-1 from the run's play draws (the process-wide generator for a board outside a run).
int playPick(Board& board, int n) {
    // An empty range gives 0 without using up a draw. That is no valid index into an empty list,
    // so callers make sure theirs has an entry.
    if (n < 1) return 0;
    if (LevelContext* ctx = board.context()) return ctx->random().random(n);
    return gamerand::crand() % n;
}

}  // namespace

// Takes a piece off the board to make room for another, without the score, effect or cover
// handling of deleteBoxSprite. The local reference keeps the piece alive until the last step.
void Board::takeOutPiece(BoxSprite* piece) {
    if (!piece) return;
    RefPtr<BoxSprite> hold(piece);
    forgetPiece(piece);
    candies.eraseObject(piece, true);
    piece->removeFromParent();
}

// Grows at most one rock per call. Infection blocks come first; existing rocks spread only when no
// block has a piece to infect.
void Board::makeNewRock() {
    if (!LevelGrowth::allowed(*this)) return;
    std::vector<BoxSprite*> candidates;
    for (BoxSprite* p : infectionBlocks) {
        auto* block = dynamic_cast<InfectionBlockBoxSprite*>(p);
        if (!block) continue;
        const std::vector<BoxSprite*> near = block->getCanInfectBoxSprite();
        // A piece reachable from two blocks is listed twice and so is twice as likely to be drawn.
        // The order of the list, each block's pieces reversed, decides which piece a given draw
        // hits, so changing it changes replays.
        candidates.insert(candidates.end(), near.rbegin(), near.rend());
    }
    if (!candidates.empty()) {
        InfectionStartRun(candidates[static_cast<size_t>(playPick(*this, static_cast<int>(candidates.size())))]);
        return;
    }
    for (int i = 0; i < kBoardCells; ++i) {
        auto* rock = dynamic_cast<RockBoxSprite*>(getCandy(cellIndexRow(i), cellIndexCol(i)));
        // No draw is made here for the choice of rock: the first one in cell order that manages to
        // spread ends the turn.
        if (rock && rock->type == candy::kRock && rock->makeRockNeighbour()) {
            fw::SoundManager::getInstance().playSound("sounds/battle_crzk_generate.mp3");
            return;
        }
    }
}

void Board::InfectionStartRun(BoxSprite* piece) {
    if (!piece || !inBoard(piece->row, piece->col)) return;
    // Read before the piece is taken out, since it may not outlive that call.
    const int r = piece->row, c = piece->col;
    takeOutPiece(piece);
    if (BoxSprite* rock = createBoxSprite(candy::kRock)) {
        rock->setPos(r, c);
        rock->playOpenEffect();
    }
}

// Adds at most one patch of ice per call, from the first ice floor in cell order that can spread.
void Board::makeIceNeighbour() {
    if (!LevelGrowth::allowed(*this)) return;
    for (int i = 0; i < kBoardCells; ++i) {
        auto* ice = dynamic_cast<IceBoxSprite*>(getBottom(cellIndexRow(i), cellIndexCol(i)));
        if (ice && ice->type == candy::kIce && ice->makeIceNeighbour()) {
            fw::SoundManager::getInstance().playSound("sounds/battle_ice_generate.mp3");
            return;
        }
    }
}

// Rebuilds the list from the board, so it must be called again after elves have been moved or
// made.
int Board::findElfs() {
    elves.clear();
    for (int i = 0; i < kBoardCells; ++i) {
        BoxSprite* p = getCandy(cellIndexRow(i), cellIndexCol(i));
        if (p && candy::isElf(p->type)) elves.emplace_back(p);
    }
    return static_cast<int>(elves.size());
}

// Three steps in fixed order: all elves prepare their creation data, then all walk, then the new
// elves are made on the cells that were noted.
void Board::ElfRun() {
    for (int i = 0; i < kBoardCells; ++i)
        if (auto* elf = dynamic_cast<ElfBoxSprite*>(getCandy(cellIndexRow(i), cellIndexCol(i)))) elf->initCreateCellData();
    findElfs();
    // A copy fixed before the first step, so an elf that walks into a cell further on is not run
    // twice and a rebuilt list does not disturb the loop. The references keep each elf alive until
    // its turn.
    const std::vector<PieceRef> walking = elves;
    for (const PieceRef& e : walking)
        if (auto* elf = dynamic_cast<ElfBoxSprite*>(e.get())) elf->run();
    ElfStartCreate();
}

void Board::ElfStartCreate() {
    // The list is copied and emptied first, so that cells put off below go into a fresh list for
    // the next turn instead of into the one being walked.
    const std::vector<ElfCellData> cellsToFill = elfCreateCells;
    elfCreateCells.clear();
    for (const ElfCellData& at : cellsToFill) {
        findElfs();
        if (!inBoard(at.row, at.col)) continue;
        BoxSprite* old = getCandy(at.row, at.col);
        // A cell that is empty by now is dropped for good, unlike the busy one below, which is
        // kept.
        if (!old) continue;
        // A piece stepping off the cell in this turn (an elf climbing on, the piece it trades places
        // with) is not replaced under way: the new elf comes on a later turn.
        if (old->state != PIECE_IDLE) {
            elfCreateCells.push_back(at);
            continue;
        }
        // The old piece leaves before the colour is chosen, since the choice reads the pieces on
        // the board.
        takeOutPiece(old);
        if (BoxSprite* elf = createBoxSprite(getDiffAroundTypeByPos(at.row, at.col))) elf->setPos(at.row, at.col);
    }
}

// Chooses an elf kind whose colour differs from the neighbours on three sides, leaving out the
// cell the path leads to. On a path to the left these are the right neighbour and the ones in the
// rows before and after.
CandyAndTargetID Board::getDiffAroundTypeByPos(int row, int col) {
    Board* on = levelController && levelController->currentBoard() ? levelController->currentBoard() : this;
    // With no known path direction all three entries stay on the cell itself.
    int near[3][2] = {{row, col}, {row, col}, {row, col}};
    const int code = inBoard(row, col) ? on->cell(row, col).pathCode : 0;
    auto set = [&near](int a, int b, int c, int d, int e, int f) {
        near[0][0] = a, near[0][1] = b, near[1][0] = c, near[1][1] = d, near[2][0] = e, near[2][1] = f;
    };
    switch (code) {
        case kPathLeft: set(row, col + 1, row - 1, col, row + 1, col); break;
        case kPathRight: set(row, col - 1, row - 1, col, row + 1, col); break;
        case kPathUp: set(row - 1, col, row, col - 1, row, col + 1); break;
        case kPathDown: set(row + 1, col, row, col - 1, row, col + 1); break;
        default: break;
    }
    // -1 equals no colour, so a side that is off the board, empty or uncoloured rules nothing out.
    int excluded[3] = {-1, -1, -1};
    for (int i = 0; i < 3; ++i) {
        if (!inBoard(near[i][0], near[i][1])) continue;
        BoxSprite* p = on->getCandy(near[i][0], near[i][1]);
        if (p && candy::isColoredKind(p->type)) excluded[i] = candy::colorOf(p->type);
    }
    const int colours = std::max(1, std::min(6, levelController && levelController->level
                                                    ? int(levelController->level->creatureColorCount) : 6));
    // The colours no neighbour has; with too few colours for that, a repeat is allowed.
    std::vector<int> allowed;
    // With four colours and neighbours of colours 1, 3 and 3 the list is 2, 4; drawing index 1
    // gives colour 4 and the kind kElfFirst + 3.
    for (int t = 1; t <= colours; ++t)
        if (std::find(std::begin(excluded), std::end(excluded), t) == std::end(excluded)) allowed.push_back(t);
    if (allowed.empty())
        for (int t = 1; t <= colours; ++t) allowed.push_back(t);
    return candy::kElfFirst - 1 + allowed[static_cast<size_t>(playPick(*this, static_cast<int>(allowed.size())))];
}

void Board::dyeingFloorRun() {
    // A copy, so the loop stays valid if a floor changes the board's list while it runs.
    const std::vector<BoxSprite*> floors = dyeingFloors;
    for (BoxSprite* f : floors)
        if (auto* floor = dynamic_cast<DyeingFloorSprite*>(f)) floor->run();
}

// True means a floor did something. Finished floors are cleared away only in a call where none
// did, and that call still returns false.
bool Board::collectFloorRun() {
    bool acted = false;
    const std::vector<BoxSprite*> floors = collectFloors;
    for (BoxSprite* f : floors)
        if (auto* floor = dynamic_cast<CollectFloorSprite*>(f))
            if (floor->run()) acted = true;
    if (acted) return true;
    if (!levelController) return false;
    // The floors of a colour whose target is complete go (as far as the complete colour targets lead).
    for (const LevelTarget& t : levelController->targets) {
        // An unfinished target is skipped, but a finished one that is not a normal colour ends the
        // search, so finished colours listed after it keep their floors.
        if (t.collected < t.required) continue;
        if (!candy::isNormalColor(t.type)) break;
        const std::vector<BoxSprite*> all = collectFloors;
        for (BoxSprite* f : all) {
            if (f->type != candy::kCollectFloorFirst - 1 + t.type) continue;
            // Leaves the list at once, although the node lives on for the 0.4 second shrink, so a
            // later call neither runs it nor starts the shrink again.
            collectFloors.erase(std::remove(collectFloors.begin(), collectFloors.end(), f), collectFloors.end());
            f->runAction(Sequence::create({ScaleBy::create(0.4f, 0.2f), CallFunc::create([f] { f->destroy(); })}));
        }
    }
    return false;
}

void Board::convoyersRun() {
    // The step is planned for the board before any belt runs, so the belts must not be started
    // without it.
    planConveyorStep();
    const std::vector<BoxSprite*> belts = conveyors;
    for (BoxSprite* b : belts)
        if (auto* belt = dynamic_cast<IConvoyer*>(b)) belt->run();
}

// Boxes release only on a board at rest: no effect pending and every piece idle. A single busy
// piece puts all of them off to a later call.
bool Board::chargerBoxsRun() {
    if (chargeBoxes.empty() || isTriggering()) return false;
    for (int i = 0; i < kBoardCells; ++i) {
        BoxSprite* p = getCandy(cellIndexRow(i), cellIndexCol(i));
        if (p && p->state != PIECE_IDLE) return false;
    }
    bool released = false;
    const std::vector<BoxSprite*> boxes = chargeBoxes;
    for (BoxSprite* b : boxes)
        if (auto* box = dynamic_cast<ChargeBoxSprite*>(b))
            if (box->energesis()) released = true;
    return released;
}

// A list of what is included: a new obstacle kind answers false until one of these tests covers
// it.
bool Board::cheakIsCanBeTriggerBoxSprite(CandyAndTargetID k) {
    return candy::isBlock(k) || k == candy::kRock || candy::isCover(k) || k == candy::kShell;
}

// A list of what is excluded: a new kind is allowed unless it is named here or counts as a
// butterfly.
bool Board::isAllowFindType(CandyAndTargetID k) {
    return !(k == candy::kTreasure || k == candy::kColorBomb || k == candy::kInfectionBlock || candy::isButterfly(k));
}
