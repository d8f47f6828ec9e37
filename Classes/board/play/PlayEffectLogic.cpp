#include "board/play/PlayEffectLogic.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <unordered_map>

#include "board/play/Board.h"
#include "board/play/BoardSeams.h"
#include "board/play/LevelContext.h"
#include "engine/actions/Actions.h"
#include "engine/base/Random.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "qelCore/tools/Tools.h"

using namespace engine;

// ---- Animations, skeletons and particles ----

void PlayEffectLogic::showAnimatonEffect(BoardFx& fx, Node* parent, const fw::AnimationID& animation,
                                         const Vec2& position, int z, bool loop, std::function<void()> done) {
    Node* player = parent ? fx.createAnimation(animation) : nullptr;
    if (!player) {
        // Nothing to wait for: the caller's next step comes at once.
        if (done && !loop) done();
        return;
    }
    fx.setPlayState(player, loop ? fw::ANI_PLAY_LOOP : fw::ANI_PLAY_ONCE);
    player->setPosition(position);
    parent->addChild(player, z);
    if (loop) return;
    // The function belongs to the player: it holds no reference to it until it runs.
    fx.setPlayOverFunction(player, [player, done] {
        RefPtr<Node> hold(player);
        fw::Tools::pushFunctionToTavoThread([hold, done] {
            hold->removeFromParent();
            if (done) done();
        });
    });
}

void PlayEffectLogic::showAnimatonEffectWithParticle(BoardFx& fx, Node* parent, const fw::AnimationID& animation,
                                                     const Vec2& position, int z, std::function<void()> done,
                                                     const std::string& particleName) {
    if (!parent) {
        if (done) fw::Tools::pushFunctionToTavoThread(done);
        return;
    }
    if (!particleName.empty())
        if (Node* group = fx.createParticle(particleName)) {
            parent->addChild(group, z);
            group->setPosition(position);
        }
    Node* player = fx.createAnimation(animation);
    if (!player) {
        // Without a player the caller's next step comes on the next frame, after the step that asked
        // for the animation has finished (as it would after a short animation).
        if (done) fw::Tools::pushFunctionToTavoThread(done);
        return;
    }
    fx.setPlayState(player, fw::ANI_PLAY_ONCE);
    player->setPosition(position);
    parent->addChild(player, z);
    fx.setPlayOverFunction(player, [player, done] {
        RefPtr<Node> hold(player);
        if (done) done();
        fw::Tools::pushFunctionToTavoThread([hold] { hold->removeFromParent(); });
    });
}

Node* PlayEffectLogic::showSpineEffectWithParticle(BoardFx& fx, Node* parent, const std::string& spineName,
                                                   const std::string& animationName, const std::string& boneName,
                                                   const std::string& particleName, const Vec2& position, int z,
                                                   std::function<void()> onComplete, std::function<void()> onExit) {
    Node* spine = parent ? fx.createSpine(spineName) : nullptr;
    if (!spine) return nullptr;
    spine->setPosition(position);
    parent->addChild(spine, z);
    if (Node* group = particleName.empty() ? nullptr : fx.createParticle(particleName)) {
        Vec2 bone;
        if (fx.findBone(spine, boneName, bone)) {
            group->setPosition(bone);
            spine->addChild(group);
        }
    }
    if (onExit) spine->setOnExitCallback(onExit);
    // The listener belongs to the skeleton node: it holds no reference to it until it runs.
    auto finish = [spine, onComplete] {
        RefPtr<Node> hold(spine);
        if (onComplete) onComplete();
        // Removed on a later frame, outside the skeleton's own callback.
        fw::Tools::pushFunctionToTavoThread([hold] { hold->removeFromParent(); });
    };
    if (!fx.setSpineAnimation(spine, 0, animationName, false)) {
        // A skeleton without that animation would never complete: it ends at once.
        finish();
        return spine;
    }
    fx.setSpineCompleteListener(spine, finish);
    return spine;
}

void PlayEffectLogic::showParticleEffect(BoardFx& fx, Node* parent, const char* particleName, const Vec2& position,
                                         int z) {
    if (!parent || !particleName) return;
    if (Node* group = fx.createParticle(particleName)) {
        parent->addChild(group, z);
        group->setPosition(position);
    }
}

// ---- Highlight tiles ----

std::vector<BackgroundTile> PlayEffectLogic::backgroundTiles(int row, int col, LogicType shape, int radius,
                                                             const std::vector<BackgroundPos>& cells) {
    std::vector<BackgroundTile> out;
    auto dist = [&](int r, int c) { return std::abs(r - row) + std::abs(c - col); };
    switch (shape) {
        case LOGIC_CELL_LIST:
            out.push_back({row, col, 1.0f, false});
            for (const BackgroundPos& p : cells)
                out.push_back({p.row, p.col, std::fabs(1.f - 0.2f * float(dist(p.row, p.col))), false});
            break;
        case LOGIC_ROW:
            for (int c = 0; c < 9; ++c) out.push_back({row, c, float(std::abs(c - col) + 2) * 0.2f, true});
            break;
        case LOGIC_COLUMN:
            for (int r = 0; r < 9; ++r) out.push_back({r, col, float(std::abs(r - row) + 2) * 0.2f, true});
            break;
        case LOGIC_SQUARE:
            for (int r = row - radius; r <= row + radius; ++r)
                for (int c = col - radius; c <= col + radius; ++c)
                    if (Board::inBoard(r, c)) out.push_back({r, c, float(dist(r, c) + 2) * 0.2f, true});
            break;
        case LOGIC_WHOLE_BOARD:
            for (int r = 0; r < 9; ++r)
                for (int c = 0; c < 9; ++c) out.push_back({r, c, float(dist(r, c) + 1) * 0.2f, true});
            break;
        default: break;
    }
    return out;
}

void PlayEffectLogic::showBackgroundEffect(Board* board, int row, int col, LogicType shape, int radius,
                                           std::vector<BackgroundPos> cells) {
    if (!board) return;
    if (board->backgroundFlags.size() != 9) board->backgroundFlags.assign(9, std::vector<bool>(9, false));
    auto flag = [board](int r, int c) -> std::vector<bool>::reference {
        return board->backgroundFlags[size_t(r)][size_t(c)];
    };
    for (const BackgroundTile& t : backgroundTiles(row, col, shape, radius, cells)) {
        const bool inside = Board::inBoard(t.row, t.col);
        if (t.flagged) {
            if (!inside || flag(t.row, t.col) || !board->cell(t.row, t.col).isMovable()) continue;
            flag(t.row, t.col) = true;
        }
        // A tile whose picture is missing still keeps its time, so its cell's flag comes back.
        Node* tile = Sprite::create("img/tx.png");
        if (!tile) tile = Node::create();
        if (!tile) continue;
        tile->setScale(0.8f);
        tile->setPosition(cellCenter(t.row, t.col));
        board->addChild(tile, 5);
        const int r = t.row, c = t.col;
        // The tile is the board's child: its action runs only while the board lives.
        tile->runAction(Sequence::create({FadeOut::create(t.seconds), CallFunc::create([board, r, c, inside] {
                                              if (inside && board->backgroundFlags.size() == 9)
                                                  board->backgroundFlags[size_t(r)][size_t(c)] = false;
                                          }),
                                          RemoveSelf::create()}));
    }
}

ShakeDraw PlayEffectLogic::lookDraws(Board* board) {
    LevelContext* ctx = board ? board->context() : nullptr;
    if (!ctx) return {};
    // A private source seeded by one look draw, so a shake draws as often as it likes without moving
    // the other look draws of the run.
    auto source = std::make_shared<PlayRandom>(uint32_t(ctx->looks().next()) + 1u);
    return [source] { return source->next(); };
}

// ---- Shakes ----

namespace {

const char* const kShakeKey = "updateShake";

struct ShakeState {
    float elapsed = 0.f;
    float duration = 0.f;
    Vec2 savedPosition;
    Node* node = nullptr;
    float savedScaleX = 1.f, savedScaleY = 1.f;
};

// The running shake of each node (an entry of a node that no longer shakes is stale and replaced).
std::unordered_map<const Node*, std::shared_ptr<ShakeState>>& runningShakes() {
    static std::unordered_map<const Node*, std::shared_ptr<ShakeState>> shakes;
    return shakes;
}

void startShake(Node* node, float seconds, ShakeDraw draw, bool aroundOrigin) {
    if (!node) return;
    auto& shakes = runningShakes();
    auto it = shakes.find(node);
    if (it != shakes.end() && node->isScheduled(kShakeKey)) {
        // Joined to the running shake: its saved position stays the one to come back to.
        ShakeState& s = *it->second;
        s.duration = std::max(s.duration, s.elapsed + seconds);
        return;
    }
    auto state = std::make_shared<ShakeState>();
    state->duration = seconds;
    state->savedPosition = node->getPosition();
    state->node = node;
    state->savedScaleX = node->getScaleX();
    state->savedScaleY = node->getScaleY();
    shakes[node] = state;
    if (!draw) draw = [] { return engine::crand(); };
    node->schedule(
        [state, draw, aroundOrigin](float dt) {
            ShakeState& s = *state;
            s.elapsed += dt;
            if (s.elapsed >= s.duration) {
                Node* n = s.node;
                n->setPosition(s.savedPosition);
                n->setScale(s.savedScaleX, s.savedScaleY);
                runningShakes().erase(n);
                n->unschedule(kShakeKey);
                return;
            }
            draw();
            int dx = aroundOrigin ? draw() % 3 + 1 : draw() % 2 + 1;
            int dy = aroundOrigin ? draw() % 4 + 1 : draw() % 2 + 1;
            if (draw() % 2 >= 1) {
                dx = -dx;
                if (draw() % 2 == 1) dy = -dy;
            }
            const Vec2 d{float(dx), float(dy)};
            s.node->setPosition(aroundOrigin ? d : s.savedPosition + d);
        },
        kShakeKey);
}

}  // namespace

void shakeNode(Node* node, float seconds, float strength, ShakeDraw draw) {
    (void)strength;
    startShake(node, seconds, std::move(draw), true);
}

void shakeNodeEx(Node* node, float seconds, float strength, ShakeDraw draw) {
    (void)strength;
    startShake(node, seconds, std::move(draw), false);
}
