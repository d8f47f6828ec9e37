/*
 * Assembles a scene from the drawing nodes and hands it to the caller to run. The sprite sheet is
 * loaded first, because pieces and star are looked up by frame name; labels, panel or sprites that
 * cannot be created are left out. The moving parts take their state from the director's frame
 * count instead of elapsed time, so what a given frame shows does not depend on how fast frames
 * run. A touch listener on the board changes the pieces.
 */
#include "DrawDemo.h"

#include <cmath>
#include <string>

#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"

using namespace engine;

namespace host {

namespace {
// The index is the piece's kind, and a tap moves to the next one, with orange going back to red.
// The "% 6" below must match the number of names.
const char* const kPieces[] = {"red", "blue", "green", "yellow", "purple", "orange"};
}

Scene* createDrawDemoScene() {
    if (!SpriteFrameCache::getInstance().addSpriteFramesWithFile("demo/sheet.plist")) {
        logError("demo: the demo sheet \"demo/sheet.plist\" is missing");
        return nullptr;
    }
    Scene* scene = Scene::create();
    Director& d = Director::getInstance();
    const Size vs = d.getVisibleSize();
    const Vec2 vo = d.getVisibleOrigin();
    const float cx = vo.x + vs.width / 2;

    // The layer starts at the origin, so adding the visible offset twice covers the margins on
    // both sides of a centred visible area.
    scene->addChild(LayerColor::create(Color4B(28, 20, 52, 255), vs.width + vo.x * 2, vs.height + vo.y * 2), -10);

    // Title.
    if (Label* title = Label::createWithTTF("Glimmerdeep", "DejaVuSans-Bold.ttf", 72)) {
        title->setTextColor(Color4B(255, 226, 120, 255));
        title->enableOutline(Color4B(90, 40, 20, 255), 4);
        title->enableShadow(Color4B(0, 0, 0, 160), Size(5, -5), 4);
        title->setPosition(cx, vo.y + vs.height - 110);
        scene->addChild(title);
    }
    // The fixed width wraps the text 60 units short of each edge, and the height of 0 lets it grow
    // as needed.
    if (Label* sub = Label::createWithSystemFont("A match-3 adventure under the sea of light", "Arial", 28,
                                                 Size(vs.width - 120, 0), TextHAlignment::CENTER)) {
        sub->setPosition(cx, vo.y + vs.height - 190);
        sub->setTextColor(Color4B(220, 230, 255, 255));
        sub->enableGlow(Color4B(90, 140, 255, 200));
        scene->addChild(sub);
    }

    // The board: a nine-slice panel with 6 x 6 pieces.
    const float cell = 92;
    // Lower left corner of the board, whose middle is 40 below that of the screen. With 720 by
    // 1280 visible from the origin this is (84, 324), and the board spans x from 84 to 636.
    const Vec2 boardOrigin(cx - cell * 3, vo.y + vs.height / 2 - cell * 3 - 40);
    // The rectangle is the stretchable middle of the image; the borders of 12 around it keep their
    // thickness.
    if (Scale9Sprite* panel = Scale9Sprite::create("demo/panel.png", Rect(12, 12, 24, 24))) {
        // 592 a side, which leaves a rim of 20 around the 552 of the cells.
        panel->setContentSize(Size(cell * 6 + 40, cell * 6 + 40));
        panel->setPosition(cx, boardOrigin.y + cell * 3);
        scene->addChild(panel, -1);
    }
    Node* board = Node::create();
    board->setPosition(boardOrigin);
    scene->addChild(board);
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c) {
            // Multiplying by a large odd constant scatters the cell numbers, and unsigned overflow
            // wraps by definition, so the layout is the same in each run. Cell 0 gives kind 0,
            // red; cell 1 gives 40503 in the upper bits, and 40503 % 6 is 3, yellow.
            unsigned h = unsigned(r * 6 + c) * 2654435761u;
            int kind = int((h >> 16) % 6);
            Sprite* s = Sprite::createWithSpriteFrameName(std::string("demo/piece_") + kPieces[kind] + ".png");
            // A frame that is not in the sheet leaves its cell empty; a tap there finds no child
            // and changes nothing.
            if (!s) continue;
            s->setLocalZOrder(kind);  // the z order keeps the kind (all pieces lie side by side)
            s->setPosition(c * cell + cell / 2, r * cell + cell / 2);
            s->setScale(1.2f);
            // The cell number serves twice: the touch handler finds the piece by it, and the
            // bobbing takes its phase from it.
            s->setTag(r * 6 + c);
            board->addChild(s);
        }
    board->schedule(
        [board](float) {
            float t = float(Director::getInstance().getTotalFrames()) / 60.f;
            // Scales swing between 1.14 and 1.26, replacing the starting scale. Neighbours in a
            // row are half a radian apart, so the motion runs across the board as a wave.
            for (Node* n : board->getChildren())
                n->setScale(1.2f + 0.06f * std::sin(t * 3.f + float(n->getTag()) * 0.5f));
        },
        "bob");
    auto* touch = EventListenerTouchOneByOne::create();
    touch->onTouchBegan = [board, cell](Touch* t, Event*) {
        Vec2 p = board->convertTouchToNodeSpace(t);
        // Rounding down before the cast matters left of and below the board: -10 / 92 becomes -1
        // and is rejected, while a plain cast would give 0 and hit the first cell.
        int c = int(std::floor(p.x / cell)), r = int(std::floor(p.y / cell));
        if (c < 0 || r < 0 || c >= 6 || r >= 6) return false;
        // A tapped piece turns into the next kind and turns a little.
        if (auto* s = dynamic_cast<Sprite*>(board->getChildByTag(r * 6 + c))) {
            // The kind is read back from the z order. From 5 this gives 6, which the remainder
            // turns into 0.
            int kind = s->getLocalZOrder() + 1;
            s->setLocalZOrder(kind % 6);
            s->setSpriteFrame(std::string("demo/piece_") + kPieces[kind % 6] + ".png");
            s->setRotation(s->getRotation() + 15);
        }
        return true;
    };
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(touch, board);
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [](KeyCode code, Event*) {
        if (code == KeyCode::Back) {
            log("demo: back key, ending");
            Director::getInstance().end();
        }
    };
    d.getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);

    // Score in the bitmap font, counting up.
    if (Label* score = Label::createWithBMFont("demo/digits.fnt", "0")) {
        score->setPosition(cx + 150, vo.y + 150);
        scene->addChild(score);
        score->schedule(
            [score](float) {
                // Ten points a frame, so frame 120 shows 1200.
                score->setString(std::to_string(Director::getInstance().getTotalFrames() * 10));
            },
            "count");
    }

    // A radial timer over a star.
    if (Sprite* star = Sprite::createWithSpriteFrameName("demo/star.png")) {
        auto* timer = ProgressTimer::create(star);
        timer->setScale(3);
        timer->setPosition(cx - 220, vo.y + 150);
        scene->addChild(timer);
        timer->schedule(
            [timer](float) {
                // One sweep takes 120 frames. The added 1 keeps a sliver of the star visible at
                // the start; a remainder of 60 gives 51.
                timer->setPercentage(float(Director::getInstance().getTotalFrames() % 120) / 120.f * 100.f + 1.f);
            },
            "sweep");
    }

    // A strip of pieces seen through a round window.
    auto* stencil = DrawNode::create();
    // The stencil is not part of the picture: its circle of radius 70 marks where the strip shows.
    stencil->drawSolidCircle(Vec2(0, 0), 70, 0, 48, Color4F(1, 1, 1, 1));
    auto* clip = ClippingNode::create(stencil);
    clip->setPosition(cx, vo.y + 150);
    Node* strip = Node::create();
    for (int i = 0; i < 8; ++i)
        if (Sprite* s = Sprite::createWithSpriteFrameName(std::string("demo/piece_") + kPieces[i % 6] + ".png")) {
            // Positions are relative to the middle of the window and run from -280 to 210, one
            // piece every 70.
            s->setPosition(float(i) * 70 - 280, 0);
            strip->addChild(s);
        }
    clip->addChild(strip);
    strip->schedule(
        [strip](float) {
            // The strip slides from 140 to -138, two units a frame, and then starts over. Its
            // eight pieces are enough to span the window at both ends of the travel.
            float t = float(Director::getInstance().getTotalFrames() % 140);
            strip->setPositionX(140 - t * 2);
        },
        "scroll");
    scene->addChild(clip);
    auto* ring = DrawNode::create(4);
    // Slightly wider than the window and added after it, so the ring covers the clipped edge.
    ring->drawCircle(Vec2(0, 0), 72, 0, 48, false, Color4F(1, 0.9f, 0.5f, 1));
    ring->setPosition(cx, vo.y + 150);
    scene->addChild(ring);

    // Vector shapes along the top of the board.
    auto* shapes = DrawNode::create(3);
    const Vec2 tri[3] = {Vec2(-30, -20), Vec2(30, -20), Vec2(0, 30)};
    shapes->drawSolidPoly(tri, 3, Color4F(0.3f, 0.9f, 0.8f, 0.9f));
    shapes->drawLine(Vec2(-200, -40), Vec2(200, -40), Color4F(1, 1, 1, 0.6f));
    shapes->drawRect(Vec2(-260, -60), Vec2(260, 50), Color4F(0.9f, 0.7f, 1, 0.8f));
    // At 80 above the cells, the lower side of the rectangle, at -60, meets the top of the panel's
    // rim of 20.
    shapes->setPosition(cx, boardOrigin.y + cell * 6 + 80);
    scene->addChild(shapes);
    return scene;
}

}  // namespace host
