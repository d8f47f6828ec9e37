/*
 * Loads two separate sets of effects: a fixed list addressed by row, and variants sorted into
 * groups by their first column. Within a group a variant's index is its order of appearance in the
 * table, so moving rows changes what an index means. Lookups outside the data give null, an empty
 * list or an empty effect.
 */
#include "data/rundata/RDEffectData.h"

#include "data/rundata/RDCells.h"
#include "engine/base/Log.h"

namespace qel {

bool RDEffectData::init() {
    effects_.clear();
    // All groups exist before the rows are read, so a group that no row names is an empty list.
    groups_.assign(kGroupCount, {});
    for (int r = 0; r < kEffectCount; ++r) {
        Effect e;
        e.name = cellText(kEditorTable, r, 0);
        e.animation = cellAnim(kEditorTable, r, 1);
        e.sound = cellText(kEditorTable, r, 2);
        e.effectName = cellText(kEditorTable, r, 3);
        effects_.push_back(std::move(e));
    }
    const int t = kVariantTable;
    const int rows = editorData().getDataCountByType(t);
    for (int r = 0; r < rows; ++r) {
        const int group = cellInt(t, r, 0);
        // The check protects the indexing of groups_ below. A skipped row takes no index in any
        // group.
        if (group < 0 || group >= kGroupCount) {
            engine::logError("effect variant row %d names group %d (groups are 0..%d); row skipped", r, group,
                             kGroupCount - 1);
            continue;
        }
        NewEffect v;
        v.animation = cellAnim(t, r, 1);
        v.skeleton = cellText(t, r, 2);
        v.animationName = cellText(t, r, 3);
        v.particle = cellText(t, r, 4);
        v.bones = cellText(t, r, 5);
        v.boneParticle = cellText(t, r, 6);
        groups_[static_cast<size_t>(group)].push_back(std::move(v));
    }
    return true;
}

const Effect* RDEffectData::getEffectByType(int i) const {
    if (i < 0 || static_cast<size_t>(i) >= effects_.size()) return nullptr;
    return &effects_[static_cast<size_t>(i)];
}

const std::vector<NewEffect>& RDEffectData::getGroup(int group) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::vector<NewEffect> kNone;
    if (group < 0 || static_cast<size_t>(group) >= groups_.size()) return kNone;
    return groups_[static_cast<size_t>(group)];
}

NewEffect RDEffectData::getNewEffectByType(int group, int index) const {
    const std::vector<NewEffect>& list = getGroup(group);
    // Set before the range check, so index 4 in group 3 still finds the first variant; only an
    // empty group 3 fails.
    if (group == 3) index = 0;
    if (index < 0 || static_cast<size_t>(index) >= list.size()) {
        engine::logError("no effect variant %d in group %d", index, group);
        return NewEffect();
    }
    return list[static_cast<size_t>(index)];
}

}  // namespace qel
