// The ripple around a fired bomb or a cleared row and column: the pieces around the blast that stay on
// the board give a short push away from it and spring back, and the ripple runs outwards. It only moves
// piece nodes with move actions; cells, states and the rules never change. It works on the board that is
// current in the running level.
#pragma once

#include <vector>

class Board;
class BoxSprite;

// One direction of the ripple.
class BoxSpriteFluctuationAbstract {
public:
    virtual ~BoxSpriteFluctuationAbstract() = default;
    // Starts the push on the direction's pieces (strength k scales the push, time t the durations).
    virtual void fluctuation(float strength, float time) = 0;

    float distance = 20.f;
    float diagonalDistance = 5.f;
    float outTime = 0.2f;
    float backTime = 0.32f;
    float delay = 0.1f;
    std::vector<BoxSprite*> pieces;  // not retained

    // The action tag of a running push.
    static constexpr int kTag = 1;

protected:
    // Runs the push (out by `out` over outSeconds, back by `back` over backSeconds) on every piece in
    // turn; a piece still pushing from an earlier step ends the pass there.
    void push(float ox, float oy, float outSeconds, float bx, float by, float backSeconds);
};

class UpFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override { push(0, distance * k, outTime * t, 0, -distance * k, backTime * t); }
};
class Up2Fluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override {
        push(0, 0.7f * distance * k, outTime * t, 0, -0.5f * distance * k, backTime * t);
    }
};
class LeftFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override { push(-distance * k, 0, outTime * t, distance * k, 0, backTime * t); }
};
class RightFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override { push(distance * k, 0, outTime * t, -distance * k, 0, backTime * t); }
};
class DownFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override { push(0, -distance * k, outTime * t, 0, distance * k, backTime * t); }
};
class TopLeftFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override {
        const float d = diagonalDistance * k;
        push(-d, d, outTime * t, d, -d, outTime * t);
    }
};
class TopRightFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override {
        const float d = diagonalDistance * k;
        push(d, d, outTime * t, -d, -d, outTime * t);
    }
};
class DownLeftFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override {
        const float d = diagonalDistance * k;
        push(-d, -d, outTime * t, d, d, outTime * t);
    }
};
class DownRightFluctuation final : public BoxSpriteFluctuationAbstract {
public:
    void fluctuation(float k, float t) override {
        const float d = diagonalDistance * k;
        push(d, -d, outTime * t, -d, d, outTime * t);
    }
};

class BoxSpritesFluctuationManager {
public:
    static BoxSpritesFluctuationManager& getInstance();
    BoxSpritesFluctuationManager();
    ~BoxSpritesFluctuationManager();
    BoxSpritesFluctuationManager(const BoxSpritesFluctuationManager&) = delete;
    BoxSpritesFluctuationManager& operator=(const BoxSpritesFluctuationManager&) = delete;

    // The ring around a bomb's blast (`f` has no effect).
    void bombFluctuating(BoxSprite* bomb, float f);
    void bombFluctuating(int row, int col, float f);
    // Ripple along the row and the column through a cell, one cell per 0.06 s outwards.
    void crossFluctuating(int row, int col, float strength, float time);
    void horizontalLineFluctuating(int row, int col, float strength, float time);
    void verticalLineFluctuating(int row, int col, float strength, float time);
    // One ripple step around a cell: search, start, clear.
    void findRoundBoxSpritesAndFluctuating(int row, int col, float strength, float time, bool withCorners);
    void findRoundBoxSpritesAndFluctuating(BoxSprite* a, float strength, float time, bool withCorners);
    void findRoundBoxSpritesAndFluctuating(BoxSprite* a, BoxSprite* b, float strength, float time, bool withCorners);
    void findRoundBoxSpritesAndFluctuating(BoxSprite* a, BoxSprite* b, BoxSprite* c, float strength, float time,
                                           bool withCorners);
    void findAroundBoxSpriteNoCorner(int row, int col);
    void findAroundBoxSpriteWithCorner(int row, int col);
    void findAroundBoxSpriteNoCorner(BoxSprite* piece);
    void findAroundBoxSpriteWithCorner(BoxSprite* piece);
    void crossFluctuating(BoxSprite* piece, float strength, float time);
    void horizontalLineFluctuating(BoxSprite* piece, float strength, float time);
    void verticalLineFluctuating(BoxSprite* piece, float strength, float time);
    // Calls every direction's fluctuation in order: up, up2, left, right, down, the four diagonals.
    void startActions(float strength, float time);
    bool isWillActon(BoxSprite* piece) const;
    // Empties the searched list and every direction's pieces.
    void clear();

    BoxSpriteFluctuationAbstract* up;
    BoxSpriteFluctuationAbstract* up2;
    BoxSpriteFluctuationAbstract* left;
    BoxSpriteFluctuationAbstract* right;
    BoxSpriteFluctuationAbstract* down;
    BoxSpriteFluctuationAbstract* topLeft;
    BoxSpriteFluctuationAbstract* topRight;
    BoxSpriteFluctuationAbstract* downLeft;
    BoxSpriteFluctuationAbstract* downRight;
    std::vector<BoxSprite*> collected;  // not retained

private:
    Board* board() const;
    // Takes the piece on a cell into a direction when it may move; false when not taken.
    bool take(int row, int col, BoxSpriteFluctuationAbstract* direction, bool refuseInfection = false);
    void lineSteps(int row, int col, float strength, float time, bool alongRow, bool alongColumn);
};
