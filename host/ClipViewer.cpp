// Host tooling: --show-clip NAME[:ACTION] shows the animation NAME through the animation players as the
// game shows them: a clip animation "ANIMATION/NAME.actor" (pictures from the packed images, additive
// images from the scene configuration, sequence sounds from the sound table), or, when only
// "ANIMATION/NAME.sp" exists, the skeletal animation "EFFECT/NAME" with its action table (sound times from
// the sound table): every action (that has sequences) in a labelled grid, each looping, or the one action
// named, in the middle of the screen.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "Host.h"
#include "ViewerScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/ClipAniPlayer.h"
#include "qelCore/animation/SpineAniPlayer.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/component/editorData/SpineAnimationData.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/sound/SoundManager.h"

namespace gdhost {
namespace {

using namespace engine;

// Loads the animation in setUp and builds the scene in afterLaunch. A successful setUp with the
// option given leaves exactly one of data_ and spine_ set; the helpers below test data_ and
// otherwise use spine_ unchecked, so they may run only after that. Exit code 1 means unreadable
// data, 2 a bad request.
class ClipViewerExtension : public HostExtension {
public:
    const char* name() const override { return "clip viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-clip", "NAME[:ACTION]",
                 "show the animation NAME (ANIMATION/NAME.actor, or the skeletal ANIMATION/NAME.sp): all its actions in a "
                 "grid, or the one given",
                 "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-clip")) return true;
        std::string arg = ctx.options.get("show-clip");
        // Splits at the first colon: "hero:3" gives the name "hero" and action 3. Without a colon
        // action_ keeps its -1, which stands for all actions.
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
        // Pictures and sounds are set up before either kind of animation data is loaded.
        useGameClipPictures();
        fw::SoundManager::getInstance().initWithFile("Scene/music.bin");
        const FileUtils& files = FileUtils::getInstance();
        const fw::GlobleConfig& config = fw::GlobleConfig::getInstance();
        // The ".actor" file wins when both exist. When neither does, the clip branch is taken and
        // its message names the ".actor" file.
        const bool skeletal = !files.isFileExist(config.getAnimationDataPath(name_)) &&
                              files.isFileExist(config.getSpineAnimationDataPath(name_));
        if (skeletal) return setUpSkeletal(ctx);
        data_ = fw::EditorDataManager::getInstance().getAnimationDataBy(name_);
        if (!data_) {
            ctx.print("clip: " + name_ + " cannot be read (ANIMATION/" + name_ + ".actor)");
            ctx.exitCode = 1;
            return false;
        }
        // The range test comes first, so getSequenceCount is asked only about an action that
        // exists. With 4 actions, 4 is refused; -1 passes, as it asks for the whole grid.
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
        // Neither is set when the option was not given, and the host then runs without this
        // viewer's scene.
        if (!data_ && !spine_) return;
        Scene* scene = createScene();
        showViewerScene(scene);
        // Printed after createScene, which sets shown_.
        ctx.print("clip: showing " + std::to_string(shown_) + " action(s) of " + name_);
    }

private:
    // A name with only an ".sp" file: its skeleton and action table, played through fw::SpineAniPlayer.
    bool setUpSkeletal(HostContext& ctx) {
        spine_ = fw::EditorDataManager::getInstance().getSpineAnimationDataBy(name_);
        if (!spine_) {
            ctx.print("clip: " + name_ + " cannot be read (ANIMATION/" + name_ + ".sp, EFFECT/" + name_ + ")");
            ctx.exitCode = 1;
            return false;
        }
        // Only the range is tested: an action without a name can still be asked for by number,
        // though the grid leaves it out.
        if (action_ >= spine_->getActionCount()) {
            ctx.print("clip: " + name_ + " has no action " + std::to_string(action_) + " (" +
                      std::to_string(spine_->getActionCount()) + " actions)");
            ctx.exitCode = 2;
            return false;
        }
        std::string line = "clip: " + name_ + ": skeletal, " + std::to_string(spine_->getActionCount()) + " actions:";
        for (int a = 0; a < spine_->getActionCount(); ++a) line += " " + spine_->getActionNameByIndex(a);
        ctx.print(line);
        return true;
    }

    int actionCount() const { return data_ ? data_->actionCount : spine_->getActionCount(); }
    // Decides what the grid shows: clip actions with at least one sequence, or skeletal actions
    // with a name.
    bool hasAction(int a) const { return data_ ? data_->getSequenceCount(a) > 0 : !spine_->getActionNameByIndex(a).empty(); }
    // The largest width or height among the clip rectangles or the actions' collision boxes.
    // Starting from 1 keeps the result positive, as createScene divides by it.
    float extent() const {
        float e = 1.f;
        if (data_)
            for (const Rect& r : data_->clipRects) e = std::max({e, r.size.width, r.size.height});
        else
            for (int a = 0; a < spine_->getActionCount(); ++a) {
                const Size s = spine_->getCollisionBox(a).size;
                e = std::max({e, s.width, s.height});
            }
        return e;
    }

    Scene* createScene() {
        ViewArea area;
        Scene* scene = createViewerScene("ClipViewer", Color4B(24, 30, 48, 255), area);
        const Size vs = area.size;
        const Vec2 vo = area.origin;
        std::vector<int> actions;
        // An action asked for by number was already checked in setUp, so hasAction is applied only
        // when collecting for the grid.
        if (action_ >= 0) actions.push_back(action_);
        else
            for (int a = 0; a < actionCount(); ++a)
                if (hasAction(a)) actions.push_back(a);
        shown_ = int(actions.size());
        const float extent = this->extent();
        const int cols = actions.size() <= 1 ? 1 : actions.size() <= 4 ? 2 : actions.size() <= 12 ? 3 : 5;
        // Division rounded up: 7 actions in 3 columns need (7 + 2) / 3 = 3 rows.
        const int rows = int((actions.size() + size_t(cols) - 1) / size_t(cols));
        const float cellW = vs.width / float(cols);
        // The top 80 units are kept for the title. Cells are slightly taller than wide unless the
        // rows would not fit: a view of 720 by 1280 with 3 columns and 3 rows gives min(264, 400)
        // = 264. With no actions rows is 0, and the max avoids dividing by it.
        const float cellH = std::min(cellW * 1.1f, (vs.height - 80) / float(std::max(rows, 1)));
        // In a grid all players share one scale, so their relative sizes stay true. The largest
        // extent takes at most 0.7 of the cell's shorter side: 240 wide cells and an extent of 400
        // give 0.42. Small animations are not enlarged, and a single action keeps its own size.
        const float scale = actions.size() <= 1 ? 1.f : std::min(1.f, 0.7f * std::min(cellW, cellH) / extent);
        const float top = vo.y + vs.height - 80;
        for (size_t i = 0; i < actions.size(); ++i) {
            const float cx = vo.x + cellW * (float(i % size_t(cols)) + 0.5f);
            // Rows run downwards from top, and the half puts the player at the cell's centre: in 3
            // columns, i = 4 is column 1, row 1, so it sits 1.5 cell heights below top.
            const float cy = actions.size() <= 1 ? vo.y + vs.height / 2 : top - cellH * (float(i / size_t(cols)) + 0.5f);
            // The same call serves both kinds of animation, as it takes only the name and the
            // action number.
            fw::AniPlayer* p = fw::AniPlayer::create(name_, actions[i], 0, true, fw::ANI_PLAY_LOOP, fw::ANI_PLAY_FORWARD);
            // A player that cannot be made leaves its cell empty, without a number; the others
            // keep their places.
            if (!p) continue;
            p->setPosition(cx, cy);
            p->setScale(scale);
            scene->addChild(p);
            if (actions.size() > 1) {
                if (Label* l = Label::createWithSystemFont(std::to_string(actions[i]), "Arial", 20)) {
                    l->setTextColor(Color4B(255, 255, 255, 200));
                    // Puts the number just above the cell's lower edge, which is half a cell
                    // height below the centre.
                    l->setPosition(cx, cy - cellH * 0.45f);
                    scene->addChild(l, 5);
                }
            }
        }
        if (Label* t = Label::createWithSystemFont("ANIMATION/" + name_ + (data_ ? ".actor" : ".sp"), "Arial", 26)) {
            t->setTextColor(Color4B(255, 240, 200, 255));
            t->enableOutline(Color4B(0, 0, 0, 255), 2);
            t->setPosition(vo.x + vs.width / 2, vo.y + vs.height - 30);
            scene->addChild(t, 10);
        }
        return scene;
    }

    std::string name_;
    // -1 until a valid number is parsed; parsed numbers start at 0, so the two cannot be confused.
    int action_ = -1;
    int shown_ = 0;
    std::shared_ptr<fw::AnimationData> data_;
    std::shared_ptr<fw::SpineAnimationData> spine_;
};

GD_HOST_EXTENSION(ClipViewerExtension);

}  // namespace
}  // namespace gdhost
