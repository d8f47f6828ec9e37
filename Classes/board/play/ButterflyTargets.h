// The candidate lists of the butterfly target search and the cells of the obstacle turn's records.
// The lists are a chain: the first list, in chain order, that holds a piece no flying butterfly has
// claimed gives the target; the board fills the lists for one search and empties them after it.
#pragma once

#include <cstdint>
#include <vector>

class Board;
class BoxSprite;

// A cell claimed by or chosen for a flying butterfly; (-1, -1) for none.
struct CurButterflyTargetData {
    int32_t row = -1;
    int32_t col = -1;
    bool operator==(const CurButterflyTargetData& o) const { return row == o.row && col == o.col; }
};

// A cell where a new elf is to appear.
struct ElfCellData {
    int32_t row = 0;
    int32_t col = 0;
};

// Lists 0..6 of the search; chained in the order 0, 1, 2, 3, 4, 6, 5.
constexpr int kButterflyTargetLists = 7;

class IButterflyTargetVec {
public:
    // Picks a target among this list's unclaimed pieces, or asks the next list; false when no list of
    // the chain has one. A pick is claimed and stored as the board's target.
    bool handlerResponse();
    void setNextHandleTargetVec(IButterflyTargetVec* next) { next_ = next; }
    void setBoard(Board* board) { board_ = board; }

    // Pieces of the running search only (emptied when it ends).
    std::vector<BoxSprite*> pieces;

private:
    IButterflyTargetVec* next_ = nullptr;
    Board* board_ = nullptr;
};
