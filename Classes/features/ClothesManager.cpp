/*
 * Keeps the player's costumes: their table records, which are unlocked, which one is worn, and the
 * discount coupons. load() reads the editor table first and then fits the stored state to the
 * number of costumes found. Unlocking and changing write the whole state back through save(). The
 * animation getters pick a costume's animation for a place in the game, and changeClothAnimation()
 * puts it on a node.
 */
#include "features/ClothesManager.h"

#include <algorithm>

#include "data/analytics/GameInfoStats.h"
#include "common/GameRandom.h"
#include "data/player/SaveText.h"
#include "data/rundata/EditorTables.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "ui/CommonTools.h"

std::unique_ptr<ClothesManager>& ClothesManager::instance() {
    static std::unique_ptr<ClothesManager> p;
    return p;
}

ClothesManager& ClothesManager::getInstance() {
    if (!instance()) instance() = std::make_unique<ClothesManager>();
    return *instance();
}

// The old object is destroyed here, so a reference taken earlier from getInstance() must not be
// used afterwards.
void ClothesManager::resetInstanceForTests() { instance() = std::make_unique<ClothesManager>(); }

void ClothesManager::load() {
    readDataFromEditor();
    // The stored state comes back: one unlock flag per costume (costume 0, the first outfit, is always
    // the player's), the costume worn when it is one of the list, and the coupons.
    auto& ud = engine::UserDefault::getInstance();
    // The costume list has to be read by now, as its size sets the number of flags and the range
    // of valid ids.
    unlocked = readUnlocked(ud.getStringForKey("UserClothesUnlock", ""), clothes.size());
    const int worn = ud.getIntegerForKey("UserCurrClothID", 0);
    // With five costumes, a stored 4 is kept while 5 or -1 falls back to costume 0.
    currentCloth = worn >= 0 && worn < static_cast<int>(clothes.size()) ? static_cast<ClothID>(worn) : 0;
    if (worn != currentCloth) engine::logError("ClothesManager: the stored costume %d is none of the list; costume 0 is worn", worn);
    couponCount = static_cast<int8_t>(ud.getIntegerForKey("UserClothDiscountCoupon", 0));
    previewCloth = -1;
}

void ClothesManager::readDataFromEditor() {
    clothes.clear();
    const EditorTables& t = EditorTables::current();
    const int rows = std::min(t.rowCount(kClothesTable), kMaxCostumes);
    for (int row = 0; row < rows; ++row) {
        auto anim = [&t, row](int column) { return fw::AnimationID::fromPair(t.pair(kClothesTable, row, column)); };
        ClothesInfo c;
        c.id = static_cast<int8_t>(t.value(kClothesTable, row, 0));
        c.text1 = t.text(kClothesTable, row, 1);
        c.text2 = t.text(kClothesTable, row, 2);
        // The slots do not follow the column order: slot 0 comes from column 14, and slots 1 to 10
        // from columns 3 to 12. Slot 2 is therefore column 4, and getClothAniInfo() depends on
        // this layout.
        const int columns[kAnimationCount] = {14, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        for (int i = 0; i < kAnimationCount; ++i) c.animations[static_cast<size_t>(i)] = anim(columns[i]);
        c.hint = t.text(kClothesTable, row, 13);
        c.outOfMovesAnimation = anim(15);
        clothes.push_back(std::move(c));
    }
    if (clothes.empty()) clothes.emplace_back();  // the first outfit, even without its row
}

// The result has exactly one flag per costume: costumes beyond the end of the text stay locked,
// and surplus pieces are ignored. This lets the table grow or shrink between two starts.
std::vector<bool> ClothesManager::readUnlocked(const std::string& text, size_t costumes) {
    std::vector<bool> set(costumes, false);
    const auto flags = savetext::split(text, ',');
    for (size_t i = 0; i < flags.size() && i < set.size(); ++i) set[i] = savetext::pieceFlag(flags[i]);
    if (!set.empty()) set[0] = true;
    return set;
}

// Each flag ends with a comma, the last one too: true, false, true gives "true,false,true,". A
// piece after the final comma lies past the costume count, so readUnlocked() drops it.
std::string ClothesManager::unlockedText() const {
    std::string s;
    for (bool b : unlocked) s += b ? "true," : "false,";
    return s;
}

// The preview costume is not written; load() sets it back to -1.
void ClothesManager::save() {
    auto& ud = engine::UserDefault::getInstance();
    ud.setStringForKey("UserClothesUnlock", unlockedText());
    ud.setIntegerForKey("UserCurrClothID", currentCloth);
    ud.setIntegerForKey("UserClothDiscountCoupon", couponCount);
    savetext::commit();
}

void ClothesManager::unlockCloth(ClothID id) {
    if (id < 0 || id >= static_cast<int>(clothes.size())) {
        engine::logError("ClothesManager: no costume %d to unlock", static_cast<int>(id));
        return;
    }
    if (unlocked.size() < clothes.size()) unlocked.resize(clothes.size(), false);
    // Leaving here for a costume already unlocked keeps the statistics from counting it twice.
    if (unlocked[static_cast<size_t>(id)]) return;
    // The flag must be set before save(), which writes the flags as they are at that moment.
    unlocked[static_cast<size_t>(id)] = true;
    GameInfoStats::getInstance().statsUnlockCloth(id);
    save();
}

void ClothesManager::changeCloth(signed char id) {
    if (id < 0 || id >= static_cast<int>(clothes.size())) return;
    currentCloth = id;
    save();
}

// An id outside the list and a scene without a case both give a default AnimationID, which
// changeClothAnimation() filters out with isValid().
fw::AnimationID ClothesManager::getClothAniInfo(ApplyClothSceneID scene, signed char id) const {
    if (id < 0 || id >= static_cast<int>(clothes.size())) return fw::AnimationID();
    const ClothesInfo& c = clothes[static_cast<size_t>(id)];
    switch (scene) {
        case APPLY_CLOTH_MAP: return c.animations[2];
        case APPLY_CLOTH_SCENE_1: return c.animations[4];
        case APPLY_CLOTH_LEVEL_FAILED: return c.animations[5];
        case APPLY_CLOTH_OUT_OF_MOVES: return c.outOfMovesAnimation;
        default: return fw::AnimationID();
    }
}

fw::AnimationID ClothesManager::getClothAnimationID(ApplyClothSceneID scene) const {
    return getClothAniInfo(scene, currentCloth);
}

void ClothesManager::changeClothAnimation(ApplyClothSceneID scene, engine::Node* holder, signed char id) {
    // A negative id stands for the costume worn now, so callers can refresh a holder without
    // knowing it.
    if (id < 0) id = currentCloth;
    if (id < 0 || !holder || id >= static_cast<int>(clothes.size()) || scene < 0 || scene > APPLY_CLOTH_OUT_OF_MOVES)
        return;
    const fw::AnimationID a = getClothAniInfo(scene, id);
    if (!a.isValid()) return;  // a costume without an animation for this place leaves the holder as it is
    qel::CommonTools::get().sharedUI().changeAnimation(holder, a);
}

// The result depends only on the costume worn: 2 and 3 give a fixed number, 4 and 1 draw at
// random, and others give 0.
int ClothesManager::getFrontItemByClothSkill() const {
    switch (currentCloth) {
        case 2:
        case 3: return 140;
        case 4: return 70 + gamerand::crand() % 3;
        case 1: {
            // The first draw picks the base and the second the offset: 7 and 5 give 50 + 2 = 52,
            // while 4 and 3 give 60 + 0 = 60. Separate statements fix the order in which the two
            // numbers are drawn.
            const int a = gamerand::crand();
            const int b = gamerand::crand();
            return (a % 2 ? 50 : 60) + b % 3;
        }
        default: return 0;
    }
}
