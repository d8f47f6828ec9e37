// Host tooling: --show-skeleton NAME[:ANIMATION] plays the skeleton "EFFECT/NAME.json" with its atlas
// "EFFECT/NAME.atlas" in the middle of the screen, scaled to fit: the named animation looping, or every
// animation in turn when none is named. --skeleton-debug draws the bones and bounding boxes over it.
// Each animation start and event is printed as a line ("skeleton: event burst at 0.30").
#include <algorithm>
#include <cstdio>
#include <string>

#include "Host.h"
#include "ViewerScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/skeleton/SkeletonJson.h"
#include "engine/skeleton/SkeletonNode.h"

namespace gdhost {
namespace {

using namespace engine;

// Works in two steps: setUp reads the option, loads the skeleton and checks it, and afterLaunch
// builds the scene from what setUp kept. An empty name_ is the sign that the option was not given,
// and afterLaunch then does nothing.
class SkeletonViewerExtension : public HostExtension {
public:
    const char* name() const override { return "skeleton viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-skeleton", "NAME[:ANIM]",
                 "play the skeleton EFFECT/NAME (its animation ANIM looping, else each animation in turn)", "mode"},
                {"skeleton-debug", "", "with --show-skeleton: draw the bones and bounding boxes", "", "show-skeleton"}};
    }

    // Answers true when there is nothing to show. A bad argument sets exit code 2; a skeleton that
    // cannot be loaded, or that lacks the wanted animation, sets 1.
    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-skeleton")) return true;
        const std::string arg = ctx.options.get("show-skeleton");
        const size_t colon = arg.find(':');
        // "hero:run" gives the name "hero" and the animation "run". Without a colon substr takes
        // the whole argument, and "hero:" counts as naming no animation.
        name_ = arg.substr(0, colon);
        animation_ = colon == std::string::npos ? std::string() : arg.substr(colon + 1);
        // The name becomes part of a file path, so a slash or ".." could lead out of the EFFECT
        // folder. An empty name is refused as well, because afterLaunch would take it for a
        // missing option.
        if (name_.empty() || name_.find('/') != std::string::npos || name_.find("..") != std::string::npos) {
            ctx.print("skeleton: --show-skeleton wants a skeleton name, not \"" + arg + "\"");
            ctx.exitCode = 2;
            return false;
        }
        const std::string base = "EFFECT/" + name_;
        std::shared_ptr<SkeletonAtlas> atlas = SkeletonAtlas::createFromFile(base + ".atlas");
        // The atlas comes first because reading the skeleton needs it. Without an atlas data_
        // stays null, so the one test below covers both files.
        if (atlas) data_ = readSkeletonFile(base + ".json", atlas);
        if (!data_) {
            ctx.print("skeleton: " + base + " cannot be loaded");
            ctx.exitCode = 1;
            return false;
        }
        // createScene relies on this: it starts animations[0] and divides by the number of
        // animations to find the next one.
        if (data_->animations.empty()) {
            ctx.print("skeleton: " + name_ + " has no animations");
            ctx.exitCode = 1;
            return false;
        }
        if (!animation_.empty() && !data_->findAnimation(animation_)) {
            ctx.print("skeleton: " + name_ + " has no animation \"" + animation_ + "\"");
            ctx.exitCode = 1;
            return false;
        }
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (name_.empty()) return;
        Scene* scene = createScene(ctx);
        if (!scene) {
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        showViewerScene(scene);
    }

private:
    // Builds the node, fits it to the view, adds the origin cross and the title, then sets the
    // listeners and starts playing. Null means that the node could not be made.
    Scene* createScene(HostContext& ctx) {
        SkeletonNode* node = SkeletonNode::createWithData(data_);
        if (!node) return nullptr;
        const SkeletonData& data = *data_;
        std::string list;
        for (const auto& a : data.animations) list += (list.empty() ? "" : ", ") + a->getName();
        char line[160];
        // The buffer bounds only this first part; the animation names are appended as a string, so
        // a long list is not cut.
        std::snprintf(line, sizeof line, "skeleton: %s, %zu bones, %zu slots, animations: ", name_.c_str(),
                      data.bones.size(), data.slots.size());
        ctx.print(line + list);

        ViewArea area;
        Scene* scene = createViewerScene("SkeletonViewer", Color4B(24, 30, 48, 255), area);
        const Size vs = area.size;
        const Vec2 vo = area.origin;

        // Fit the size the author gave (or what the first pose shows) into 80 % of the screen.
        float w = data.width, h = data.height;
        Rect box;
        // The bounds are measured only when a stored size is missing. If that fails too, the scale
        // below falls back to 1, which also avoids dividing by zero.
        if ((w <= 0 || h <= 0) && node->getSkeleton()->getBounds(box)) {
            w = box.size.width;
            h = box.size.height;
        }
        // The tighter side decides, and enlargement stops at 1.5. On a 1000 x 600 view a 400 x 800
        // skeleton gets min(2, 0.6) = 0.6; a 100 x 100 one would get 4.8 and is held at 1.5.
        const float scale = w > 0 && h > 0 ? std::min(1.5f, std::min(vs.width * 0.8f / w, vs.height * 0.8f / h)) : 1.f;
        node->setScale(scale);
        node->setPosition(vo.x + vs.width / 2, vo.y + vs.height / 2);
        node->setDebugBonesEnabled(ctx.options.has("skeleton-debug"));
        scene->addChild(node);

        // Cross lines at the skeleton's origin.
        auto* cross = DrawNode::create(1.f);
        cross->drawLine(Vec2(-12, 0), Vec2(12, 0), Color4F(1, 1, 1, 0.35f));
        cross->drawLine(Vec2(0, -12), Vec2(0, 12), Color4F(1, 1, 1, 0.35f));
        cross->setPosition(node->getPosition());
        scene->addChild(cross, -1);

        Label* title = Label::createWithSystemFont(name_, "Arial", 28);
        if (title) {
            title->setTextColor(Color4B(255, 240, 200, 255));
            title->enableOutline(Color4B(0, 0, 0, 255), 2);
            title->setPosition(vo.x + vs.width / 2, vo.y + vs.height - 36);
            scene->addChild(title, 10);
        }
        // Set even when the label could not be made; the start listener tests it for null before
        // use.
        title_ = title;

        // The listeners run after this method has returned, so they hold their own copy of the
        // print function instead of a reference to ctx.
        auto print = ctx.print;
        // Set before the first setAnimation below, so that the first start is reported and titled
        // too.
        node->setStartListener([this, print](TrackEntry* e) {
            const std::string n = e->getAnimation()->getName();
            print("skeleton: start " + n);
            if (title_) title_->setString(name_ + " : " + n);
        });
        node->setEventListener([print](TrackEntry* e, const SkeletonEvent& ev) {
            char buf[160];
            std::snprintf(buf, sizeof buf, "skeleton: event %s at %.2f", ev.data->name.c_str(), double(ev.time));
            print(buf);
        });
        if (!animation_.empty()) {
            node->setAnimation(0, animation_, true);
        } else {
            // Every animation in turn, round and round.
            node->setDefaultMix(0.1f);
            // Keeps the round going: when an animation completes, the one after it in the
            // skeleton's list is queued.
            node->setCompleteListener([node](TrackEntry* e) {
                // A follow-up is already queued, so a second one must not be added behind it.
                if (e->getNext()) return;
                const auto& all = node->getSkeletonData()->animations;
                size_t i = 0;
                while (i < all.size() && all[i].get() != e->getAnimation()) ++i;
                // The remainder wraps the round: with three animations, index 2 leads to (2 + 1) %
                // 3 = 0, and a single animation follows itself. The delay is the length plus 0.3,
                // so 1.5 for an animation of 1.2.
                node->addAnimation(0, all[(i + 1) % all.size()]->getName(), false, e->getDuration() + 0.3f);
            });
            // Not looped, since the complete listener picks what comes next.
            node->setAnimation(0, data.animations[0]->getName(), false);
        }
        return scene;
    }

    std::string name_, animation_;
    std::shared_ptr<const SkeletonData> data_;
    // A plain pointer to the label added to the scene, kept so that the start listener can change
    // its text.
    Label* title_ = nullptr;
};

GD_HOST_EXTENSION(SkeletonViewerExtension);

}  // namespace
}  // namespace gdhost
