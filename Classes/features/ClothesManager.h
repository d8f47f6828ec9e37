// ClothesManager: the player character's costumes from editor table 27, the costume worn, the
// unlocked costumes, and for each costume the animations that stand for the character in four
// places of the game (ApplyClothSceneID). GL thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "qelCore/component/editorData/AnimationID.h"

namespace engine {
class Node;
}

class ClothesManager {
public:
    using ClothID = int8_t;

    enum ApplyClothSceneID : int {
        APPLY_CLOTH_MAP = 0,           // world map: the player's icon and the highest unlocked level's button
        APPLY_CLOTH_SCENE_1 = 1,       // no place uses it yet
        APPLY_CLOTH_LEVEL_FAILED = 2,  // level-failed form
        APPLY_CLOTH_OUT_OF_MOVES = 3,  // out-of-moves offer "more_5"
    };

    static constexpr int kClothesTable = 27;
    static constexpr int kAnimationCount = 11;
    // Costume numbers are 8-bit: rows beyond are not read.
    static constexpr int kMaxCostumes = 127;

    struct ClothesInfo {
        int8_t id = 0;
        std::string text1;
        std::string text2;
        // Columns 14, 3, 4, ..., 12 in this order.
        std::array<fw::AnimationID, kAnimationCount> animations;
        std::string hint;
        fw::AnimationID outOfMovesAnimation;  // column 15
    };

    static ClothesManager& getInstance();
    static void resetInstanceForTests();

    ClothesManager() = default;
    ClothesManager(const ClothesManager&) = delete;
    ClothesManager& operator=(const ClothesManager&) = delete;

    // Reads the costume table, then the stored state: the unlocked set (sized to the costume count),
    // the costume worn and the coupons.
    void load();
    // One costume per row of table 27 (the position is the costume number).
    void readDataFromEditor();
    void save();
    // Unlocks a costume of the list (the unlocked set grows to the list's size when needed); a number
    // outside the list is refused.
    void unlockCloth(ClothID id);
    void changeCloth(signed char id);
    fw::AnimationID getClothAniInfo(ApplyClothSceneID scene, signed char id) const;
    fw::AnimationID getClothAnimationID(ApplyClothSceneID scene) const;
    // Switches the holder's animation player to the costume's animation for the place (-1: the costume
    // worn); nothing for a missing holder, an unknown costume or place, or a costume without one.
    void changeClothAnimation(ApplyClothSceneID scene, engine::Node* holder, signed char id);
    int getFrontItemByClothSkill() const;

    // The stored text of the unlocked set, and the set it gives for that many costumes (extra entries are
    // ignored, missing ones locked; costume 0 is always unlocked).
    std::string unlockedText() const;
    static std::vector<bool> readUnlocked(const std::string& text, size_t costumes);

    std::vector<ClothesInfo> clothes;
    std::vector<bool> unlocked;
    ClothID currentCloth = 0;
    int8_t couponCount = 0;
    ClothID previewCloth = -1;

private:
    static std::unique_ptr<ClothesManager>& instance();
};
