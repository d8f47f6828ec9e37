#pragma once
// "Scene/scene.config": the configuration shared by all scenes: the animation classes (class id -> animation
// file name and a few attributes), the list of scenes and the animation images drawn with additive blending.
//
// Format (big-endian): int16 x4 head values; uint16 n classes, each { bool flag; int8 resource type;
// int8; int8; string animation file name }; uint16 m scenes, each four strings (file name first);
// int16 k images, each { string image name; bool additive }.
//
// A missing or empty file reads nothing and logs nothing (every animation id then names "__cantFind__").
// A truncated file or a negative image count is logged and leaves the manager empty.
//
// GL thread only. Reached through SceneCommonDataManager::getInstance().
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace fw {

class SceneCommonDataManager {
public:
    using ActorResType = int32_t;
    // The name that an animation id outside the class list gives; no file has it.
    static const std::string kCantFind;

    static SceneCommonDataManager& getInstance();

    // Paths of the editor's animation files by fw::GlobleConfig's formats: "vfs/" + image,
    // "ANIMATION/" + name + ".actor", "Scene/" + name + ".sc".
    static std::string getAnimationImagePath(const std::string& image);
    static std::string getAnimationDataPath(const std::string& name);
    static std::string getSceneDataPath(const std::string& name);

    // Reads the configuration (replacing what was read). False when nothing was read.
    bool initWithFile(const std::string& path);
    bool initWithData(const unsigned char* data, size_t size, const std::string& name = "<memory>");
    void clear();

    // The class's animation file name; "__cantFind__" for a negative id or one not below the class count.
    const std::string& getAniFileNameByClassID(int classId) const;
    // The class id of an animation file name (its last class when the name occurs twice); -1 when none.
    int getClassIDByAniFileName(const std::string& name) const;
    int getClassCount() const { return static_cast<int>(classFiles_.size()); }
    // Class attributes; false / 0 out of range.
    bool getClassFlag(int classId) const;
    ActorResType getClassResType(int classId) const;
    // The class id of the k-th flagged class (in class order); -1 when there is none.
    int getFlaggedClassID(int k) const;
    int getFlaggedClassCount() const { return static_cast<int>(flagged_.size()); }

    int getSceneCount() const { return static_cast<int>(sceneFiles_.size()); }
    // The scene's file name; empty out of range.
    const std::string& getSceneFileName(int sceneId) const;
    const int16_t* getHeadValues() const { return head_; }

    // Whether the full image path ("vfs/" + name) is drawn with additive blending.
    bool isImageNeedBlendAdditive(const std::string& fullPath) const;
    // "vfs/" + name, computed once per name and kept.
    const std::string& getClipAnimationTextureFullPath(const std::string& name);
    // Whether the name was resolved by getClipAnimationTextureFullPath already.
    bool isClipAnimationTextureFullPathExist(const std::string& name) const;

private:
    // Reads into the cleared tables; false leaves them half filled.
    bool read(const unsigned char* data, size_t size, const std::string& name);

    int16_t head_[4] = {0, 0, 0, 0};
    std::vector<bool> classFlags_;
    std::vector<ActorResType> classResTypes_;
    std::vector<int8_t> classByte1_;
    std::vector<int8_t> classByte2_;
    std::vector<std::string> classFiles_;
    std::unordered_map<std::string, int> classIdByName_;
    std::vector<std::string> sceneFiles_;
    std::vector<std::string> sceneStrings2_, sceneStrings3_, sceneStrings4_;
    std::unordered_map<int, int> flagged_;
    std::unordered_map<std::string, int> additive_;
    std::unordered_map<std::string, std::string> texturePaths_;
};

// One scene file "Scene/%s.sc" of the framework's game-object model (no screen of the game starts it).
// Format (big-endian): string scene name; int32; three strings; int16 c classes, each { int16 AI id;
// int8 AI type; int8 class flag; string class name }; uint16 o objects, each { three strings (dropped);
// int16 class id; int16 b; b x int16 base values; int8 data type }; int16 (dropped).
class SceneDataManager {
public:
    struct ObjectInfo {
        int16_t classId = 0;
        std::vector<int16_t> base;
        int8_t dataType = 0;
    };

    static SceneDataManager& getInstance();

    // Stores the id and reads the scene file of that entry of the scene list (an empty name outside it).
    bool initWithSceneID(int sceneId);
    // Reads "Scene/" + name + ".sc"; a missing or empty file reads nothing without a message.
    bool initWithSceneFile(const std::string& name);
    bool initWithData(const unsigned char* data, size_t size, const std::string& name = "<memory>");
    void clear();

    // Reads the scene file of entry sceneId again without keeping it: one int32 per object, base value 13
    // (0xFFFF when the object has fewer than 14) x 65536 plus the data-type byte.
    std::vector<int32_t> loadSceneObjectInfo(int sceneId) const;

    int getSceneID() const { return sceneId_; }
    const std::string& getSceneName() const { return sceneName_; }
    int getObjectCount() const { return static_cast<int>(objects_.size()); }
    int getObjectClassCount() const { return static_cast<int>(classNames_.size()); }
    // Base value (sign-extended); 0 when either index is out of range.
    int getObjectBaseInfo(int object, int field) const;
    int getObjectExInfo(int object, int a, int b) const { return getObjectBaseInfo(object, a + b); }
    // Stores the low 16 bits; ignored out of range.
    void setObjectBaseInfo(int object, int field, int value);
    // Class and object attributes; empty / 0 out of range.
    const std::string& getObjectClassName(int classId) const;
    int getObjectClassFlag(int classId) const;
    int getObjectClassAIType(int classId) const;
    int getObjectClassAIID(int classId) const;
    int getObjectDataTypeByActorID(int object) const;
    int getObjectClassID(int object) const;

private:
    struct Parsed;
    static bool parse(const unsigned char* data, size_t size, const std::string& name, Parsed& out);

    int sceneId_ = -1;
    int32_t value_ = 0;
    std::string sceneName_;
    std::string strings_[3];
    std::vector<int16_t> aiIds_;
    std::vector<int8_t> aiTypes_;
    std::vector<int8_t> classFlags_;
    std::vector<std::string> classNames_;
    std::vector<ObjectInfo> objects_;
};

}  // namespace fw
