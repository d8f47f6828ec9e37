// Host tooling: --show-clip NAME[:ACTION] shows the clip animation "ANIMATION/NAME.actor" through the
// animation players as the game shows them (pictures from the packed images, additive images from the
// scene configuration, sequence sounds from the sound table): every action that has sequences in a
// labelled grid, each looping, or the one action named, in the middle of the screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Host.h"
#include "ViewerScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/ClipAniPlayer.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"

namespace gdhost {
namespace {

using namespace engine;

class ClipViewerExtension : public HostExtension {
public:
    const char* name() const override { return "clip viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-clip", "NAME[:ACTION]",
                 "show the clip animation ANIMATION/NAME.actor: all its actions in a grid, or the one given", true}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-clip")) return true;
        std::string arg = ctx.options.get("show-clip");
        const size_t colon = arg.find(':');
        if (colon != std::string::npos) {
            long a = 0;
            if (!parseWholeNumber(arg.substr(colon + 1), 0, 32767, a)) {
                ctx.print("clip: --show-clip wants NAME or NAME:ACTION (0..32767), not \"" + arg + "\"");
                ctx.exitCode = 2;
                return false;
            }
            action_ = int(a);
            arg = arg.substr(0, colon);
        }
        name_ = arg;
        // As at the game's start: clip pictures come from packed images.
        fw::GlobleConfig::getInstance().usePackedImages = true;
        fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
        fw::SoundManager::getInstance().initWithFile("Scene/music.bin");
        data_ = fw::EditorDataManager::getInstance().getAnimationDataBy(name_);
        if (!data_) {
            ctx.print("clip: " + name_ + " cannot be read (ANIMATION/" + name_ + ".actor)");
            ctx.exitCode = 1;
            return false;
        }
        if (action_ >= data_->actionCount || (action_ >= 0 && data_->getSequenceCount(action_) == 0)) {
            ctx.print("clip: " + name_ + " has no action " + std::to_string(action_) + " with sequences (" +
                      std::to_string(data_->actionCount) + " actions)");
            ctx.exitCode = 2;
            return false;
        }
        char line[256];
        std::snprintf(line, sizeof line, "clip: %s: %d actions, %d sequences, %d pictures, %d layers, %d images",
                      name_.c_str(), data_->actionCount, data_->sequenceCount, data_->pictureCount, data_->layerCount,
                      data_->imageCount);
        ctx.print(line);
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (!data_) return;
        Scene* scene = createScene();
        showViewerScene(scene);
        ctx.print("clip: showing " + std::to_string(shown_) + " action(s) of " + name_);
    }

private:
    Scene* createScene() {
        ViewArea area;
        Scene* scene = createViewerScene("ClipViewer", Color4B(24, 30, 48, 255), area);
        const Size vs = area.size;
        const Vec2 vo = area.origin;
        std::vector<int> actions;
        if (action_ >= 0) actions.push_back(action_);
        else
            for (int a = 0; a < data_->actionCount; ++a)
                if (data_->getSequenceCount(a) > 0) actions.push_back(a);
        shown_ = int(actions.size());
        float extent = 1.f;
        for (const Rect& r : data_->clipRects) extent = std::max({extent, r.size.width, r.size.height});
        const int cols = actions.size() <= 1 ? 1 : actions.size() <= 4 ? 2 : actions.size() <= 12 ? 3 : 5;
        const int rows = int((actions.size() + size_t(cols) - 1) / size_t(cols));
        const float cellW = vs.width / float(cols);
        const float cellH = std::min(cellW * 1.1f, (vs.height - 80) / float(std::max(rows, 1)));
        const float scale = actions.size() <= 1 ? 1.f : std::min(1.f, 0.7f * std::min(cellW, cellH) / extent);
        const float top = vo.y + vs.height - 80;
        for (size_t i = 0; i < actions.size(); ++i) {
            const float cx = vo.x + cellW * (float(i % size_t(cols)) + 0.5f);
            const float cy = actions.size() <= 1 ? vo.y + vs.height / 2 : top - cellH * (float(i / size_t(cols)) + 0.5f);
            fw::AniPlayer* p = fw::AniPlayer::create(name_, actions[i], 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
            if (!p) continue;
            p->setPosition(cx, cy);
            p->setScale(scale);
            scene->addChild(p);
            if (actions.size() > 1) {
                if (Label* l = Label::createWithSystemFont(std::to_string(actions[i]), "Arial", 20)) {
                    l->setTextColor(Color4B(255, 255, 255, 200));
                    l->setPosition(cx, cy - cellH * 0.45f);
                    scene->addChild(l, 5);
                }
            }
        }
        if (Label* t = Label::createWithSystemFont("ANIMATION/" + name_ + ".actor", "Arial", 26)) {
            t->setTextColor(Color4B(255, 240, 200, 255));
            t->enableOutline(Color4B(0, 0, 0, 255), 2);
            t->setPosition(vo.x + vs.width / 2, vo.y + vs.height - 30);
            scene->addChild(t, 10);
        }
        return scene;
    }

    std::string name_;
    int action_ = -1;
    int shown_ = 0;
    std::shared_ptr<fw::AnimationData> data_;
};

GD_HOST_EXTENSION(ClipViewerExtension);

}  // namespace
}  // namespace gdhost
