/*
 * Builds a node that plays one skeleton animation and then detaches itself, with particle groups
 * attached to the node or to named bones. The effect type and the piece's id pick a table row,
 * which supplies the names; init creates the parts from them through the shared BoardFx. Playback
 * waits for onEnter, and the frame update moves the bone groups along with the skeleton.
 */
#include "board/play/SpineParticleEffect.h"

#include "board/play/BoardSeams.h"
#include "data/rundata/RDEffectData.h"
#include "data/rundata/RunDataManager.h"
#include "qelCore/tools/Tools.h"

using namespace engine;
using candy::inRange;

SpineParticleEffect* SpineParticleEffect::create(CandyAndTargetID id, SPEffectType type, BoardFx& fx) {
    return createInit(new SpineParticleEffect(), [&](SpineParticleEffect& e) { return e.init(id, type, fx); });
}

SpineParticleEffect::~SpineParticleEffect() = default;

void SpineParticleEffect::initMember(CandyAndTargetID id) {
    auto* table = qel::RunDataManager::getInstance().getTable<qel::RDEffectData>(qel::RunDataManager::EFFECT);
    if (!table) return;
    auto particleOfRow = [table](int row) {
        const qel::Effect* e = table->getEffectByType(row);
        return e ? e->effectName : std::string();
    };
    // Ids 50 to 55 and 60 to 65 are two runs of six colours, so 53 and 63 both give colour 3.
    // Other ids fall back to 0.
    const int colour = inRange(id, 50, 55) ? id - 50 : inRange(id, 60, 65) ? id - 60 : 0;
    int kind = 0, index = 0;
    switch (effectType) {
        case SP_FIVE_AND_FIVE:
            particleName = particleOfRow(5);
            kind = 3;
            break;
        case SP_LINE_AND_BOMB:
            particleName = particleOfRow(0);
            kind = inRange(id, 60, 65) ? 1 : 0;
            index = inRange(id, 50, 55) || inRange(id, 60, 65) ? colour : 0;
            break;
        case SP_LINE:
            // An id outside both runs keeps kind 0 and index 0, so the lookup below still gets a
            // defined pair.
            if (inRange(id, 60, 65)) kind = 4, index = colour;
            else if (inRange(id, 50, 55)) kind = 5, index = colour;
            break;
        default: break;
    }
    const qel::NewEffect variant = table->getNewEffectByType(kind, index);
    // Only the plain line takes its particle from the variant; the combinations keep the name
    // already read by row number.
    if (effectType == SP_LINE) particleName = variant.particle;
    spineName = variant.skeleton;
    animationName = variant.animationName;
    boneParticleName = variant.boneParticle;
    praseBoneName(variant.bones);
}

void SpineParticleEffect::praseBoneName(const std::string& list) {
    if (list.empty()) return;
    std::string piece;
    // The extra comma closes the last name, so "a,,b" yields a and b without a separate step after
    // the loop.
    for (char ch : list + ",") {
        if (ch != ',') {
            piece += ch;
            continue;
        }
        if (!piece.empty()) boneNames.push_back(piece);
        piece.clear();
    }
}

bool SpineParticleEffect::init(CandyAndTargetID id, SPEffectType type, BoardFx& fx) {
    if (!Node::init()) return false;
    fx_ = &fx;
    // Must be set before initMember, which chooses the table row by it.
    effectType = type;
    initMember(id);
    spine = spineName.empty() ? nullptr : fx.createSpine(spineName);
    if (spine) addChild(spine, 0);
    if (!particleName.empty())
        if (Node* group = fx.createParticle(particleName)) {
            if (type == SP_FIVE_AND_FIVE) {
                Vec2 bone;
                // This group hangs on the skeleton at its bone; without the skeleton or the bone
                // it is not attached.
                if (spine && fx.findBone(spine, "zzz_lizi", bone)) {
                    group->setPosition(bone);
                    spine->addChild(group, 1);
                }
            } else {
                group->setPosition(Vec2());
                addChild(group, 1);
            }
        }
    // A plain line has no bone groups to move, so it skips both their creation and the frame
    // update.
    if (type == SP_LINE) return true;
    for (const std::string& name : boneNames) {
        Node* group = boneParticleName.empty() ? nullptr : fx.createParticle(boneParticleName);
        Vec2 bone;
        if (!group || !spine || !fx.findBone(spine, name, bone)) continue;
        group->setPosition(bone);
        spine->addChild(group, 1);
        boneParticles.emplace_back(name, group);
    }
    scheduleUpdate();
    return true;
}

void SpineParticleEffect::onEnter() {
    Node::onEnter();
    playAnimation();
}

void SpineParticleEffect::playAnimation() {
    // Entering the scene again while playing_ is set must not restart the animation or register a
    // second listener.
    if (!spine || !fx_ || playing_) return;
    if (!fx_->setSpineAnimation(spine, 0, animationName, false)) return;
    playing_ = true;
    // The listener belongs to the skeleton, a child of this node: it holds no reference of its own.
    fx_->setSpineCompleteListener(spine, [this] {
        // Removed on a later frame, outside the skeleton's own callback; the removal runs the node's
        // exit callback.
        RefPtr<SpineParticleEffect> self(this);
        // The captured reference keeps the node alive until the queued call has run, even if its
        // parent drops it first.
        fw::Tools::pushFunctionToTavoThread([self] { self->removeFromParent(); });
    });
}

void SpineParticleEffect::update(float dt) {
    (void)dt;
    if (!spine || !fx_) return;
    for (auto& [bone, group] : boneParticles) {
        Vec2 at;
        // A bone that cannot be found leaves its group at the last position.
        if (fx_->findBone(spine, bone, at)) group->setPosition(at);
    }
}
