// Host tooling: --show-level N reads level N through the level manager (with the editor data and the
// runtime tables loaded) and draws its start layout: every board as a 9x9 grid, holes left empty,
// pieces as coloured circles and simple shapes, floors, covers and sticks as outlines and tints with
// a short code, spawn cells, treasure exits and portals marked, and a header with the level's numbers.
// It only looks at the data: nothing can be swapped or matched.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Host.h"
#include "ViewerScene.h"
#include "level/CandyAndTargetID.h"
#include "level/CellInfo.h"
#include "level/Level.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "data/player/LevelManager.h"
#include "data/rundata/RunDataManager.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"

namespace gdhost {
namespace {

using namespace engine;

const char* const kColourNames[] = {"red", "orange", "yellow", "green", "blue", "purple"};

Color4F colourOf(int colour, float alpha = 1.f) {
    static const float rgb[6][3] = {{0.92f, 0.16f, 0.16f}, {1.f, 0.55f, 0.1f}, {1.f, 0.9f, 0.15f},
                                    {0.2f, 0.8f, 0.25f},   {0.2f, 0.45f, 1.f}, {0.68f, 0.28f, 0.92f}};
    if (colour < 1 || colour > 6) return Color4F(0.8f, 0.8f, 0.8f, alpha);
    const float* c = rgb[colour - 1];
    return Color4F(c[0], c[1], c[2], alpha);
}

std::string targetName(int type) {
    if (type >= 1 && type <= 6) return kColourNames[type - 1];
    switch (type) {
        case 20: return "floor";
        case 30: return "treasure";
        case 40: return "ice";
        case candy::kColorBomb: return "colorbomb";
        case candy::kRock: return "rock";
        case candy::kCrown: return "crown";
        case candy::kGoldenFloor: return "gold";
        case candy::kHoneyFloor: return "honey";
        case candy::kScoreTarget: return "score";
        case candy::kVerticalTarget: return "vertical";
        case candy::kHorizontalTarget: return "horizontal";
        case candy::kBombTarget: return "bomb";
        case candy::kAnyElfTarget: return "elf";
        case candy::kShell: return "shell";
        default: return "kind" + std::to_string(type);
    }
}

std::string joinTargets(const Level& level, const char* sep) {
    std::string s;
    for (const Target& t : level.targets) {
        if (!s.empty()) s += sep;
        s += targetName(t.type) + " " + std::to_string(t.count);
    }
    return s.empty() ? "none" : s;
}

std::string joinStars(const Level& level, const char* sep) {
    std::string s;
    for (int32_t v : level.starScores) {
        if (!s.empty()) s += sep;
        s += std::to_string(v);
    }
    return s.empty() ? "none" : s;
}

// Boards in play-route order.
std::vector<const LevelBoard*> boardsInOrder(const Level& level) {
    std::vector<const LevelBoard*> out;
    for (const auto& b : level.boards)
        if (b) out.push_back(b.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const LevelBoard* a, const LevelBoard* b) { return a->boardId < b->boardId; });
    return out;
}

// Draws one board: a node whose origin is the grid's bottom-left corner, side 9 * cell.
class BoardPainter {
public:
    // What each code and mark means, for the legend; filled as the boards are drawn.
    using Legend = std::map<std::string, std::string>;

    BoardPainter(const Level& level, const LevelBoard& board, float cell, Legend& legend)
        : level_(level), board_(board), s_(cell), font_(std::max(9.f, cell * 0.26f)), legend_(legend) {}

    Node* paint() {
        root_ = Node::create();
        base_ = DrawNode::create(1.f);
        floor_ = DrawNode::create(std::max(1.5f, s_ * 0.05f));
        piece_ = DrawNode::create(std::max(1.5f, s_ * 0.05f));
        cover_ = DrawNode::create(std::max(1.5f, s_ * 0.05f));
        marks_ = DrawNode::create(std::max(1.5f, s_ * 0.05f));
        root_->addChild(base_, 0);
        root_->addChild(floor_, 1);
        root_->addChild(piece_, 2);
        root_->addChild(cover_, 3);
        root_->addChild(marks_, 4);
        const float side = s_ * kBoardSize;
        base_->drawRect(Vec2(-2, -2), Vec2(side + 2, side + 2), Color4F(0.5f, 0.55f, 0.7f, 1.f));
        for (int r = 0; r < kBoardSize; ++r)
            for (int c = 0; c < kBoardSize; ++c) paintCell(board_.cell(r, c));
        for (size_t i = 0; i < level_.portalLinks.size(); ++i) {
            const PortalLink& p = level_.portalLinks[i];
            const std::string tag = "P" + std::to_string(i + 1);
            if (p.slotA == board_.slot && LevelBoard::inBoard(p.rowA, p.colA)) {
                const Vec2 at = origin(p.rowA, p.colA) + Vec2(s_ / 2, s_ * 0.12f);
                marks_->drawCircle(at, s_ * 0.14f, 0, 16, false, Color4F(1.f, 0.2f, 0.9f, 1.f));
                label(tag + ">", at + Vec2(0, s_ * 0.24f), Color4B(255, 120, 240, 255));
                note("Pn>", "portal entrance");
            }
            if (p.slotB == board_.slot && LevelBoard::inBoard(p.rowB, p.colB)) {
                const Vec2 at = origin(p.rowB, p.colB) + Vec2(s_ / 2, s_ * 0.88f);
                marks_->drawCircle(at, s_ * 0.14f, 0, 16, false, Color4F(0.2f, 1.f, 1.f, 1.f));
                label(">" + tag, at - Vec2(0, s_ * 0.24f), Color4B(120, 255, 255, 255));
                note(">Pn", "portal exit");
            }
        }
        return root_;
    }

private:
    void note(const std::string& code, const std::string& meaning) { legend_[code] = meaning; }

    Vec2 origin(int row, int col) const { return Vec2(float(col) * s_, float(row) * s_); }

    void label(const std::string& text, const Vec2& at, const Color4B& colour, float scale = 1.f) {
        if (Label* l = Label::createWithSystemFont(text, "Arial", font_ * scale)) {
            l->setTextColor(colour);
            l->enableOutline(Color4B(0, 0, 0, 255), 1);
            l->setPosition(at);
            root_->addChild(l, 10);
        }
    }

    void paintCell(const CellInfo& cell) {
        if (cell.isHole) return;
        const Vec2 o = origin(cell.row, cell.col);
        const Vec2 mid = o + Vec2(s_ / 2, s_ / 2);
        const bool dark = (cell.row + cell.col) % 2 == 0;
        base_->drawSolidRect(o + Vec2(1, 1), o + Vec2(s_ - 1, s_ - 1),
                             dark ? Color4F(0.2f, 0.24f, 0.36f, 1.f) : Color4F(0.25f, 0.3f, 0.44f, 1.f));
        paintFloor(cell.bottomType, o, mid);
        paintPiece(cell.candyType, o, mid);
        paintCover(cell, o, mid);
        if (cell.isSignpostStart) {
            // A green arrow pointing into the board at the top edge.
            marks_->drawTriangle(o + Vec2(s_ * 0.35f, s_ * 0.98f), o + Vec2(s_ * 0.65f, s_ * 0.98f),
                                 o + Vec2(s_ * 0.5f, s_ * 0.8f), Color4F(0.3f, 1.f, 0.4f, 1.f));
            note("green arrow", "spawn");
        }
        if (cell.isTreasureExit) {
            marks_->drawTriangle(o + Vec2(s_ * 0.3f, s_ * 0.16f), o + Vec2(s_ * 0.7f, s_ * 0.16f),
                                 o + Vec2(s_ * 0.5f, -s_ * 0.08f), Color4F(1.f, 0.8f, 0.1f, 1.f));
            label("EX", o + Vec2(s_ * 0.5f, s_ * 0.3f), Color4B(255, 210, 40, 255));
            note("EX", "treasure exit");
        }
        if (cell.pathCode >= kPathLeft && cell.pathCode <= kPathDown) {
            Vec2 d = cell.pathCode == kPathLeft    ? Vec2(-1, 0)
                     : cell.pathCode == kPathRight ? Vec2(1, 0)
                     : cell.pathCode == kPathUp    ? Vec2(0, 1)
                                                   : Vec2(0, -1);
            arrow(marks_, o + Vec2(s_ * 0.2f, s_ * 0.2f), d, s_ * 0.14f, Color4F(1.f, 1.f, 1.f, 1.f));
            note("small arrow", "path");
        }
    }

    // A short arrow centred at `at` along the unit direction d.
    void arrow(DrawNode* n, const Vec2& at, const Vec2& d, float half, const Color4F& colour) {
        const Vec2 tail = at - d * half, head = at + d * half;
        const Vec2 side(-d.y, d.x);
        n->drawLine(tail, head, colour);
        n->drawTriangle(head + d * (half * 0.4f), head - d * (half * 0.4f) + side * (half * 0.5f),
                        head - d * (half * 0.4f) - side * (half * 0.5f), colour);
    }

    void paintFloor(int k, const Vec2& o, const Vec2& mid) {
        if (k == 0) return;
        const Vec2 a = o + Vec2(3, 3), b = o + Vec2(s_ - 3, s_ - 3);
        const Vec2 codeAt = o + Vec2(s_ * 0.24f, s_ * 0.14f);
        const Color4B text(230, 230, 230, 255);
        if (candy::inRange(k, candy::kBoardFloorFirst, candy::kBoardFloorLast)) {
            const int strength = k - candy::kBoardFloorFirst + 1;
            floor_->drawSolidRect(a, b, Color4F(0.62f, 0.42f, 0.22f, 0.35f + 0.2f * float(strength)));
            label("F" + std::to_string(strength), codeAt, text, 0.8f);
            note("F1-3", "board floor");
        } else if (k == candy::kIce) {
            floor_->drawSolidRect(a, b, Color4F(0.6f, 0.9f, 1.f, 0.4f));
            floor_->drawRect(a, b, Color4F(0.75f, 0.97f, 1.f, 1.f));
            label("ICE", codeAt + Vec2(s_ * 0.04f, 0), Color4B(200, 245, 255, 255), 0.7f);
            note("ICE", "ice");
        } else if (k == candy::kGoldenFloor || k == candy::kGoldenSpread) {
            floor_->drawSolidRect(a, b, Color4F(0.95f, 0.75f, 0.1f, 0.5f));
            label(k == candy::kGoldenFloor ? "G" : "G+", codeAt, Color4B(255, 230, 120, 255), 0.8f);
            note("G", "gold floor");
        } else if (k == candy::kHoneyFloor) {
            floor_->drawSolidRect(a, b, Color4F(0.9f, 0.58f, 0.08f, 0.55f));
            label("HF", codeAt, Color4B(255, 200, 110, 255), 0.8f);
            note("HF", "honey floor");
        } else if (candy::inRange(k, candy::kDyeingFloorFirst, candy::kDyeingFloorLast)) {
            const Color4F c = colourOf(k - candy::kDyeingFloorFirst + 1);
            floor_->drawRect(a, b, c);
            floor_->drawRect(a + Vec2(2, 2), b - Vec2(2, 2), c);
            label("D", codeAt, text, 0.8f);
            note("D", "dyeing floor");
        } else if (candy::inRange(k, candy::kCollectFloorFirst, candy::kCollectFloorLast)) {
            const Color4F c = colourOf(k - candy::kCollectFloorFirst + 1, 0.9f);
            const Vec2 d[4] = {mid + Vec2(0, s_ * 0.46f), mid + Vec2(s_ * 0.46f, 0), mid - Vec2(0, s_ * 0.46f),
                               mid - Vec2(s_ * 0.46f, 0)};
            floor_->drawPoly(d, 4, true, c);
            label("CF", codeAt, text, 0.8f);
            note("CF", "collect floor");
        } else if (candy::inRange(k, candy::kConveyorFirst, candy::kConveyorLast)) {
            static const Vec2 dirs[4] = {Vec2(1, 0), Vec2(0, -1), Vec2(-1, 0), Vec2(0, 1)};  // R, D, L, U
            floor_->drawSolidRect(a, b, Color4F(0.45f, 0.45f, 0.5f, 0.5f));
            arrow(floor_, mid, dirs[(k - candy::kConveyorFirst) / 2], s_ * 0.38f, Color4F(0.85f, 0.85f, 0.9f, 0.9f));
            label((k - candy::kConveyorFirst) % 2 == 0 ? "CVc" : "CV", codeAt, text, 0.7f);
            note("CV/CVc", "conveyor (corner)");
        } else if (candy::inRange(k, candy::kConveyorAgainstFirst, candy::kConveyorAgainstLast)) {
            static const Vec2 dirs[4] = {Vec2(0, -1), Vec2(1, 0), Vec2(0, 1), Vec2(-1, 0)};  // D, R, U, L
            floor_->drawSolidRect(a, b, Color4F(0.55f, 0.3f, 0.3f, 0.5f));
            arrow(floor_, mid, dirs[k - candy::kConveyorAgainstFirst], s_ * 0.38f, Color4F(1.f, 0.6f, 0.6f, 0.9f));
            label("RV", codeAt, text, 0.7f);
            note("RV", "reverse belt");
        } else {
            label("b" + std::to_string(k), codeAt, Color4B(255, 120, 120, 255), 0.7f);
        }
    }

    void paintPiece(int k, const Vec2& o, const Vec2& mid) {
        const float r = s_ * 0.34f;
        const Color4B white(255, 255, 255, 255);
        if (k == candy::kEmpty) return;
        if (k == candy::kRandomColor) {
            piece_->drawCircle(mid, s_ * 0.16f, 0, 16, false, Color4F(0.75f, 0.78f, 0.9f, 0.45f));
            note("faint ring", "random colour");
            return;
        }
        if (candy::isNormalColor(k)) {
            piece_->drawSolidCircle(mid, r, 0, 24, colourOf(k));
            return;
        }
        const int colour = candy::colorOf(k);
        if (candy::inRange(k, candy::kVerticalFirst, candy::kVerticalLast)) {
            piece_->drawSolidCircle(mid, r, 0, 24, colourOf(colour));
            piece_->drawSolidRect(mid - Vec2(s_ * 0.06f, r), mid + Vec2(s_ * 0.06f, r), Color4F(1, 1, 1, 0.9f));
            note("bar", "line piece");
        } else if (candy::inRange(k, candy::kHorizontalFirst, candy::kHorizontalLast)) {
            piece_->drawSolidCircle(mid, r, 0, 24, colourOf(colour));
            piece_->drawSolidRect(mid - Vec2(r, s_ * 0.06f), mid + Vec2(r, s_ * 0.06f), Color4F(1, 1, 1, 0.9f));
            note("bar", "line piece");
        } else if (candy::inRange(k, candy::kBombFirst, candy::kBombLast)) {
            piece_->drawSolidCircle(mid, r, 0, 24, colourOf(colour));
            piece_->drawCircle(mid, r * 0.6f, 0, 20, false, Color4F(1, 1, 1, 1));
            piece_->drawCircle(mid, r * 0.62f, 0, 20, false, Color4F(1, 1, 1, 1));
            note("white ring", "bomb");
        } else if (k == candy::kColorBomb) {
            piece_->drawSolidCircle(mid, r, 0, 24, Color4F(0.12f, 0.12f, 0.14f, 1.f));
            for (int i = 0; i < 6; ++i) {
                const float a = float(i) * 3.14159265f / 3.f;
                piece_->drawDot(mid + Vec2(std::cos(a), std::sin(a)) * (r * 0.6f), r * 0.22f, colourOf(i + 1));
            }
            note("colour dots", "colour bomb");
        } else if (candy::inRange(k, candy::kBlockFirst, candy::kBlockLast)) {
            piece_->drawSolidRect(o + Vec2(s_ * 0.14f, s_ * 0.14f), o + Vec2(s_ * 0.86f, s_ * 0.86f),
                                  Color4F(0.55f, 0.5f, 0.45f, 1.f));
            label("B" + std::to_string(k - candy::kBlockFirst + 1), mid, white);
            note("B1-4", "block");
        } else if (k == candy::kTreasure) {
            diamond(mid, r, Color4F(1.f, 0.78f, 0.15f, 1.f));
            label("T", mid, Color4B(90, 50, 0, 255));
            note("T", "treasure");
        } else if (k == candy::kRock) {
            Vec2 hex[6];
            for (int i = 0; i < 6; ++i) {
                const float a = float(i) * 3.14159265f / 3.f;
                hex[i] = mid + Vec2(std::cos(a), std::sin(a)) * r;
            }
            piece_->drawSolidPoly(hex, 6, Color4F(0.5f, 0.5f, 0.52f, 1.f));
            label("R", mid, white);
            note("R", "rock");
        } else if (k == candy::kAddMoves) {
            piece_->drawSolidCircle(mid, r, 0, 24, Color4F(0.1f, 0.6f, 0.3f, 1.f));
            label("+M", mid, white);
            note("+M", "extra moves");
        } else if (k == candy::kCrown) {
            piece_->drawTriangle(mid + Vec2(-r, -r * 0.8f), mid + Vec2(r, -r * 0.8f), mid + Vec2(0, r),
                                 Color4F(1.f, 0.85f, 0.2f, 1.f));
            label("CR", mid - Vec2(0, r * 0.2f), Color4B(90, 50, 0, 255), 0.8f);
            note("CR", "crown");
        } else if (k == candy::kHoneyPot) {
            piece_->drawSolidCircle(mid, r, 0, 24, Color4F(0.85f, 0.55f, 0.05f, 1.f));
            label("HP", mid, white);
            note("HP", "honey pot");
        } else if (candy::inRange(k, candy::kColorBallFirst, candy::kColorBallLast)) {
            piece_->drawSolidCircle(mid, r, 0, 24, colourOf(colour, 0.55f));
            piece_->drawCircle(mid, r, 0, 24, false, colourOf(colour));
            piece_->drawSolidCircle(mid, r * 0.35f, 0, 16, Color4F(1, 1, 1, 1));
            note("white centre", "colour-change ball");
        } else if (k == candy::kInfectionBlock) {
            piece_->drawSolidRect(o + Vec2(s_ * 0.14f, s_ * 0.14f), o + Vec2(s_ * 0.86f, s_ * 0.86f),
                                  Color4F(0.45f, 0.15f, 0.5f, 1.f));
            label("INF", mid, Color4B(190, 255, 140, 255), 0.8f);
            note("INF", "infection");
        } else if (candy::inRange(k, candy::kElfFirst, candy::kElfLast)) {
            piece_->drawTriangle(mid + Vec2(-r, -r), mid + Vec2(r, -r), mid + Vec2(0, r), colourOf(colour));
            label("E", mid - Vec2(0, r * 0.25f), white);
            note("E", "elf");
        } else if (k == candy::kShell) {
            piece_->drawSolidCircle(mid, r, 0, 24, Color4F(1.f, 0.7f, 0.75f, 1.f));
            label("SH", mid, Color4B(120, 30, 60, 255));
            note("SH", "shell");
        } else if (candy::inRange(k, candy::kButterflyFirst, candy::kButterflyLast)) {
            diamond(mid - Vec2(r * 0.45f, 0), r * 0.6f, colourOf(colour));
            diamond(mid + Vec2(r * 0.45f, 0), r * 0.6f, colourOf(colour));
            label("BF", mid, white, 0.8f);
            note("BF", "butterfly");
        } else {
            label(std::to_string(k), mid, Color4B(255, 120, 120, 255));
        }
    }

    void paintCover(const CellInfo& cell, const Vec2& o, const Vec2& mid) {
        const int k = cell.topType;
        if (k == 0) return;
        const Vec2 a = o + Vec2(2, 2), b = o + Vec2(s_ - 2, s_ - 2);
        const Vec2 codeAt = o + Vec2(s_ * 0.76f, s_ * 0.84f);
        if (candy::inRange(k, candy::kCoverFirst, candy::kCoverLast)) {
            cover_->drawSolidRect(a, b, Color4F(1.f, 1.f, 1.f, 0.25f));
            cover_->drawRect(a, b, Color4F(1.f, 1.f, 1.f, 0.9f));
            label("C" + std::to_string(k - candy::kCoverFirst + 1), codeAt, Color4B(255, 255, 255, 255), 0.8f);
            note("C1-4", "cover");
        } else if (k == candy::kMask) {
            cover_->drawSolidRect(a, b, Color4F(0.f, 0.f, 0.f, 0.55f));
            label("M", codeAt, Color4B(220, 220, 220, 255), 0.8f);
            note("M", "mask");
        } else if (k == candy::kChargeBox) {
            cover_->drawRect(a, b, Color4F(1.f, 0.3f, 0.8f, 1.f));
            cover_->drawRect(a + Vec2(2, 2), b - Vec2(2, 2), Color4F(1.f, 0.3f, 0.8f, 1.f));
            label("CHG", mid + Vec2(0, s_ * 0.3f), Color4B(255, 150, 230, 255), 0.7f);
            note("CHG", "charge box");
        } else if (candy::inRange(k, candy::kStickFirst, candy::kStickLast)) {
            const Color4F c(1.f, 0.5f, 0.1f, 1.f);
            const float w = std::max(1.5f, s_ * 0.07f);
            if (cell.isHaveStick(LOCATION_UP)) cover_->drawSegment(o + Vec2(0, s_), o + Vec2(s_, s_), w, c);
            if (cell.isHaveStick(LOCATION_DOWN)) cover_->drawSegment(o, o + Vec2(s_, 0), w, c);
            if (cell.isHaveStick(LOCATION_LEFT)) cover_->drawSegment(o, o + Vec2(0, s_), w, c);
            if (cell.isHaveStick(LOCATION_RIGHT)) cover_->drawSegment(o + Vec2(s_, 0), o + Vec2(s_, s_), w, c);
            note("orange edge", "no-exchange stick");
        } else {
            label("t" + std::to_string(k), codeAt, Color4B(255, 120, 120, 255), 0.7f);
        }
    }

    void diamond(const Vec2& mid, float r, const Color4F& c) {
        const Vec2 d[4] = {mid + Vec2(0, r), mid + Vec2(r, 0), mid - Vec2(0, r), mid - Vec2(r, 0)};
        piece_->drawSolidPoly(d, 4, c);
    }

    const Level& level_;
    const LevelBoard& board_;
    float s_;
    float font_;
    Legend& legend_;
    Node* root_ = nullptr;
    DrawNode *base_ = nullptr, *floor_ = nullptr, *piece_ = nullptr, *cover_ = nullptr, *marks_ = nullptr;
};

class LevelViewerExtension : public HostExtension {
public:
    const char* name() const override { return "level viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-level", "N", "show the start layout of level N (its boards, pieces, goals)", "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-level")) return true;
        const std::string arg = ctx.options.get("show-level");
        long n = 0;
        if (!parseWholeNumber(arg, 1, 1000000, n)) {
            ctx.print("level " + arg + ": not a level number");
            ctx.exitCode = 2;
            return false;
        }
        number_ = int(n);
        const std::string head = "level " + std::to_string(number_) + ": ";
        if (!fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin")) {
            ctx.print(head + "cannot be read: the game data \"gamedata.bin\" is missing or damaged");
            ctx.exitCode = 1;
            return false;
        }
        qel::RunDataManager::getInstance().initDatas();
        LevelManager* lm = LevelManager::getInstance();
        level_.reset(lm->getLevel(number_));
        if (!level_) {
            ctx.print(head + "cannot be read (the levels are 1.." + std::to_string(lm->getLevelCount()) + ")");
            ctx.exitCode = 1;
            return false;
        }
        hardMode_ = lm->isHardMode(number_);
        const int boards = level_->boardCount();
        ctx.print(head + std::to_string(boards) + (boards == 1 ? " board, " : " boards, ") +
                  std::to_string(level_->movesLimit) + " moves, targets " + joinTargets(*level_, ", ") +
                  ", stars " + joinStars(*level_, " "));
        return true;
    }

    void afterLaunch(HostContext&) override {
        if (!level_) return;
        Scene* scene = createScene();
        showViewerScene(scene);
    }

    void tearDown(HostContext&) override { level_.reset(); }

private:
    Scene* createScene() const {
        ViewArea area;
        Scene* scene = createViewerScene("LevelViewer", Color4B(14, 18, 32, 255), area);
        const Size vs = area.size;
        const Vec2 vo = area.origin;

        // Header.
        const float cx = vo.x + vs.width / 2;
        float y = vo.y + vs.height - 50;
        auto line = [&](const std::string& text, float size, const Color4B& colour) {
            if (Label* l = Label::createWithSystemFont(text, "Arial", size, Size(vs.width - 40, 0),
                                                       TextHAlignment::CENTER)) {
                l->setTextColor(colour);
                l->setPosition(cx, y);
                scene->addChild(l, 5);
                y -= l->getContentSize().height + 8;
            }
        };
        line("Level " + std::to_string(number_) + (hardMode_ ? "  (hard)" : "") + "   -   " +
                 std::to_string(level_->movesLimit) + " moves",
             40, Color4B(255, 226, 120, 255));
        line("targets: " + joinTargets(*level_, ", "), 26, Color4B(220, 230, 255, 255));
        line("stars: " + joinStars(*level_, " / "), 26, Color4B(220, 230, 255, 255));
        const float headerBottom = y - 10;

        // Boards: the layout (columns x rows) that gives the largest cells.
        const std::vector<const LevelBoard*> boards = boardsInOrder(*level_);
        const int n = std::max<int>(1, int(boards.size()));
        const float gap = 24, caption = 30, margin = 20, legendBand = 120;
        const float availW = vs.width - 2 * margin;
        const float availH = headerBottom - vo.y - margin - legendBand;
        int bestCols = 1;
        float bestSide = 0;
        for (int cols = 1; cols <= n; ++cols) {
            const int rows = (n + cols - 1) / cols;
            const float side = std::min((availW - gap * float(cols - 1)) / float(cols),
                                        (availH - (gap + caption) * float(rows) + gap) / float(rows));
            if (side > bestSide) {
                bestSide = side;
                bestCols = cols;
            }
        }
        const float cell = std::floor(std::min(bestSide, 76.f * kBoardSize) / kBoardSize);
        const float side = cell * kBoardSize;
        const int rows = (n + bestCols - 1) / bestCols;
        const float blockW = side * float(bestCols) + gap * float(bestCols - 1);
        const float blockH = (side + caption) * float(rows) + gap * float(rows - 1);
        const float left = vo.x + (vs.width - blockW) / 2;
        const float top = headerBottom - std::max(0.f, (availH - blockH) / 2);
        BoardPainter::Legend legend;
        for (size_t i = 0; i < boards.size(); ++i) {
            const int col = int(i) % bestCols, row = int(i) / bestCols;
            const float bx = left + float(col) * (side + gap);
            const float by = top - caption - float(row) * (side + caption + gap) - side;
            BoardPainter painter(*level_, *boards[i], cell, legend);
            Node* node = painter.paint();
            node->setPosition(bx, by);
            scene->addChild(node);
            if (Label* l = Label::createWithSystemFont("board " + std::to_string(boards[i]->boardId) + " (slot " +
                                                           std::to_string(boards[i]->slot) + ")",
                                                       "Arial", 22)) {
                l->setTextColor(Color4B(190, 200, 230, 255));
                l->setPosition(bx + side / 2, by + side + caption / 2);
                scene->addChild(l, 5);
            }
        }
        // The legend of the codes and marks on the boards, in the band at the bottom.
        std::string text;
        for (const auto& [code, meaning] : legend) text += (text.empty() ? "" : "    ") + code + " " + meaning;
        if (!text.empty())
            if (Label* l = Label::createWithSystemFont(text, "Arial", 20, Size(vs.width - 2 * margin, 0),
                                                       TextHAlignment::CENTER)) {
                l->setTextColor(Color4B(170, 180, 210, 255));
                l->setAnchorPoint(Vec2(0.5f, 0.f));
                l->setPosition(cx, vo.y + margin);
                scene->addChild(l, 5);
            }
        return scene;
    }

    int number_ = 0;
    bool hardMode_ = false;
    std::unique_ptr<Level> level_;
};

GD_HOST_EXTENSION(LevelViewerExtension);

}  // namespace
}  // namespace gdhost
