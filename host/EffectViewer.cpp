// Host tooling: --show-effect NAME plays the particle effect NAME of "ParticleEx/particle.bin" in the
// middle of the screen over and over (a new one a quarter of a second after the last one has gone), with
// its name and live particle count; --show-effect list prints the effect names and ends.
#include <string>

#include "Host.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/particle/ParticleSystemExtend.h"

namespace gdhost {
namespace {

using namespace engine;

// Sums over the whole subtree, since particle systems may sit at any depth; other nodes add
// nothing themselves. n must not be null.
int liveParticles(Node* n) {
    int k = 0;
    if (auto* s = dynamic_cast<ParticleSystemExtend*>(n)) k += s->getParticleCount();
    for (Node* c : n->getChildren()) k += liveParticles(c);
    return k;
}

// Works in stages: setUp loads the data and checks the name, afterLaunch builds the scene and
// starts the effect, and beforeFrame restarts it and updates the count. Without the option name_
// stays empty and holder_ null, which turns the later stages into no-ops.
class EffectViewerExtension : public HostExtension {
public:
    const char* name() const override { return "effect viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-effect", "NAME", "play the particle effect NAME again and again (\"list\": print the names)", "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-effect")) return true;
        name_ = ctx.options.get("show-effect");
        auto& mgr = fw::ExtendParticleDataManager::getInstance();
        // A file that loads but holds no groups is treated like one that fails to load.
        if (!mgr.initWithFile("ParticleEx/particle.bin") || mgr.getParticleGroups().empty()) {
            ctx.print("effects: \"ParticleEx/particle.bin\" is missing or damaged");
            ctx.exitCode = 1;
            return false;
        }
        // Tested before the lookup, so "list" is not taken as the name of an effect.
        if (name_ == "list") {
            for (const auto& g : mgr.getParticleGroups()) ctx.print(g.first);
            ctx.options.frames = 0;  // nothing more to do: no frame runs
            return true;
        }
        if (!mgr.hasParticleGroup(name_)) {
            ctx.print("effect \"" + name_ + "\": no such effect (--show-effect list prints the names)");
            ctx.exitCode = 1;
            return false;
        }
        ctx.print("effect \"" + name_ + "\"");
        return true;
    }

    void afterLaunch(HostContext&) override {
        if (name_.empty() || name_ == "list") return;
        Director& d = Director::getInstance();
        Size vs = d.getVisibleSize();
        Vec2 vo = d.getVisibleOrigin();
        // Without a usable visible size the scene is laid out for 720 by 1280, which puts the
        // effect at (360, 640).
        if (vs.width <= 0 || vs.height <= 0) {
            vs = Size(720, 1280);
            vo = Vec2();
        }
        Scene* scene = Scene::create();
        scene->setName("EffectViewer");
        scene->addChild(LayerColor::create(Color4B(12, 14, 28, 255), vs.width + vo.x * 2, vs.height + vo.y * 2), -10);
        centre_ = Vec2(vo.x + vs.width / 2, vo.y + vs.height / 2);
        // Holds nothing but the effect's nodes, so having no children means the effect has gone;
        // the labels go on the scene for that reason. It stays at the origin, so centre_ is valid
        // in its coordinates.
        holder_ = Node::create();
        scene->addChild(holder_);
        if (Label* l = Label::createWithSystemFont(name_, "Arial", 34)) {
            l->setTextColor(Color4B(255, 226, 120, 255));
            l->setPosition(centre_.x, vo.y + vs.height - 60);
            scene->addChild(l, 5);
        }
        count_ = Label::createWithSystemFont("0 particles", "Arial", 24);
        if (count_) {
            count_->setTextColor(Color4B(200, 210, 240, 255));
            count_->setPosition(centre_.x, vo.y + 50);
            scene->addChild(count_, 5);
        }
        // A scene that the application has already started is replaced; otherwise this one becomes
        // the first.
        if (d.getRunningScene())
            d.replaceScene(scene);
        else
            d.runWithScene(scene);
        play();
    }

    void beforeFrame(HostContext&) override {
        if (!holder_) return;
        // The counter rises only while the holder is empty, because && skips the increment
        // otherwise. Fifteen such frames are a quarter of a second at 60 frames a second.
        if (holder_->getChildrenCount() == 0 && ++idle_ >= 15) play();
        if (count_) {
            const int n = liveParticles(holder_);
            // The text is set only when the number changes, which spares rebuilding the label each
            // frame.
            if (n != shown_) {
                shown_ = n;
                count_->setString(std::to_string(n) + " particles");
            }
        }
    }

    // With the pointer cleared, a later beforeFrame returns before it touches holder_ or count_.
    void tearDown(HostContext&) override { holder_ = nullptr; }

private:
    // Needs the loaded group data and a live holder_. The idle count restarts here, so an effect
    // that adds no nodes is tried again after another 15 frames.
    void play() {
        idle_ = 0;
        fw::ExtendParticleDataManager::getInstance().playParticleGroupOnNode(name_, holder_, centre_);
    }

    std::string name_;
    Node* holder_ = nullptr;  // owned by the scene
    // Also owned by the scene; null when the label could not be created, in which case no count is
    // shown.
    Label* count_ = nullptr;
    Vec2 centre_;
    int idle_ = 0;
    // No real count is -1, so the first frame sets the label even at 0 particles.
    int shown_ = -1;
};

}  // namespace
GD_HOST_EXTENSION(EffectViewerExtension);
}  // namespace gdhost
