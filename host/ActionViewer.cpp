// Host tooling: --show-action N runs editor action N of "gameaction.bin" on a demo piece in the middle of
// the screen, again each time it ends, under a caption with the action's number and name; --show-action
// samples runs the 64 sample actions (one per action type) side by side. Animations play through the clip
// players as in the game; form and particle actions need the UI manager and the particle system, which
// this viewer does not start: they log and do nothing.
#include <cstdio>
#include <string>
#include <vector>

#include "Host.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"

namespace gdhost {
namespace {

using namespace engine;

constexpr float kDesignWidth = 720.f;
constexpr float kDesignHeight = 1280.f;
constexpr int kFirstSample = 20;  // the samples of types 0..63 are actions 20..83
constexpr int kSampleCount = 64;

// The name the content compiler kept for an action ("" when it has none).
std::string actionName(int number) {
    const std::string prefix = "@action " + std::to_string(number) + " ";
    for (const fw::SourceActionType& t : fw::TavoActionDataManager::getInstance().getSourceActionTypes())
        if (t.name.compare(0, prefix.size(), prefix) == 0) return t.name.substr(prefix.size());
    return "";
}

// A piece that runs one action number over and over from the same place.
class Stand {
public:
    Stand(Node* parent, int number, const Vec2& at, float scale, const std::string& frame)
        : parent_(parent), number_(number), at_(at), scale_(scale), frame_(frame) {
        start();
    }
    void check() {
        if (piece_ && piece_->getParent() && piece_->getNumberOfRunningActions() > 0) return;
        if (++idle_ < 30) return;  // half a second at rest between runs
        start();
    }

private:
    void start() {
        idle_ = 0;
        if (piece_) piece_->removeFromParent();
        Sprite* s = Sprite::createWithSpriteFrameName(frame_);
        piece_ = s ? static_cast<Node*>(s) : Node::create();
        piece_->setPosition(at_);
        piece_->setScale(scale_);
        parent_->addChild(piece_.get());
        fw::TavoActionDataManager::getInstance().runActionByNode(piece_.get(), number_);
    }
    Node* parent_;
    int number_;
    Vec2 at_;
    float scale_;
    std::string frame_;
    RefPtr<Node> piece_;
    int idle_ = 0;
};

class ActionViewerExtension : public HostExtension {
public:
    const char* name() const override { return "action viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-action", "N|samples",
                 "run editor action N of gameaction.bin on a piece, or the 64 sample actions side by side", "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-action")) return true;
        const std::string arg = ctx.options.get("show-action");
        auto& m = fw::TavoActionDataManager::getInstance();
        if (!m.initWithFile("gameaction.bin")) {
            ctx.print("action " + arg + ": the editor actions \"gameaction.bin\" are missing or damaged");
            ctx.exitCode = 1;
            return false;
        }
        fw::TavoActionCreater::getInstance().init();
        // As at the game's start: clip pictures come from packed images, sounds from the sound table.
        fw::GlobleConfig::getInstance().usePackedImages = true;
        fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
        fw::SoundManager::getInstance().initWithFile("Scene/music.bin");
        const long count = m.getControlActionCount();
        if (arg == "samples") {
            if (count < kFirstSample + kSampleCount) {
                ctx.print("action samples: gameaction.bin has no samples");
                ctx.exitCode = 1;
                return false;
            }
            samples_ = true;
            ctx.print("actions " + std::to_string(kFirstSample) + ".." + std::to_string(kFirstSample + kSampleCount - 1) +
                      ": the sample of each action type");
            return true;
        }
        long n = 0;
        if (!parseWholeNumber(arg, 0, count - 1, n)) {
            ctx.print("action " + arg + ": not an action number (the actions are 0.." + std::to_string(count - 1) + ")");
            ctx.exitCode = 2;
            return false;
        }
        number_ = int(n);
        const fw::ControlActionData* c = m.getControlAction(number_);
        const std::string label = actionName(number_);
        ctx.print("action " + arg + (label.empty() ? "" : " (" + label + ")") + ": " +
                  (c->actionData.actionType >= 0 ? "a tree of type " + std::to_string(c->actionData.actionType)
                                                 : std::string("no tree")) +
                  (c->hasInitData ? ", with a start state" : ""));
        return true;
    }

    void afterLaunch(HostContext&) override {
        if (number_ < 0 && !samples_) return;
        SpriteFrameCache::getInstance().addSpriteFramesWithFile("demo/sheet.plist");
        Scene* scene = Scene::create();
        scene->setName("ActionViewer");
        Director& d = Director::getInstance();
        Size vs = d.getVisibleSize();
        Vec2 vo = d.getVisibleOrigin();
        if (vs.width <= 0 || vs.height <= 0) {
            vs = Size(kDesignWidth, kDesignHeight);
            vo = Vec2();
        }
        scene->addChild(LayerColor::create(Color4B(18, 24, 40, 255), vs.width + vo.x * 2, vs.height + vo.y * 2), -10);
        auto caption = [&](const std::string& text, const Vec2& at, float size) {
            if (Label* l = Label::createWithSystemFont(text, "Arial", size)) {
                l->setTextColor(Color4B(230, 236, 255, 255));
                l->setPosition(at);
                scene->addChild(l, 5);
            }
        };
        const char* frames[] = {"demo/piece_red.png", "demo/piece_blue.png", "demo/piece_green.png"};
        if (samples_) {
            caption("the sample of each action type", Vec2(vo.x + vs.width / 2, vo.y + vs.height - 40), 30);
            const float cell = vs.width / 8.f, top = vo.y + vs.height - 110;
            for (int t = 0; t < kSampleCount; ++t) {
                const Vec2 at(vo.x + cell * (float(t % 8) + 0.5f), top - cell * 1.3f * float(t / 8));
                caption(std::to_string(t), at + Vec2(0, cell * 0.5f), 18);
                stands_.emplace_back(scene, kFirstSample + t, at, 0.5f, frames[t % 3]);
            }
        } else {
            const std::string label = actionName(number_);
            caption("action " + std::to_string(number_) + (label.empty() ? "" : "  " + label),
                    Vec2(vo.x + vs.width / 2, vo.y + vs.height - 60), 36);
            stands_.emplace_back(scene, number_, Vec2(vo.x + vs.width / 2, vo.y + vs.height / 2), 1.5f, frames[0]);
        }
        if (d.getRunningScene()) d.replaceScene(scene);
        else d.runWithScene(scene);
    }

    void afterFrame(HostContext&) override {
        for (Stand& s : stands_) s.check();
    }

    void tearDown(HostContext&) override { stands_.clear(); }

private:
    int number_ = -1;
    bool samples_ = false;
    std::vector<Stand> stands_;
};

GD_HOST_EXTENSION(ActionViewerExtension);

}  // namespace
}  // namespace gdhost
