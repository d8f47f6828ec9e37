/*
 * Reads two kinds of binary data and answers lookups on them: a common file of animation classes,
 * scene names and additive images, and the file of one scene with its classes and objects.
 * SceneDataManager turns a scene id into a file name through SceneCommonDataManager, so the common
 * data has to be loaded before a scene is opened by id. Both clear themselves before a load and
 * end up empty if it fails. Element counts are checked against the bytes left before the lists are
 * sized or read. Lookups out of range return a neutral value instead of failing.
 */
#include "qelCore/component/editorData/SceneCommonDataManager.h"

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/config/GlobleConfig.h"

namespace fw {

namespace {
// Getters that return a reference hand this out for a bad index, so the reference stays valid
// after the call.
const std::string kEmpty;

// A string whose length has its top bit set is bad data; the stream then reports failed().
bool readString(InputStream& s, std::string& out) {
    out = s.ReadStringUTF8();
    return !s.failed();
}
}  // namespace

// Answer for a class id outside the table. It is not an empty string, so callers have to compare
// with it rather than test empty().
const std::string SceneCommonDataManager::kCantFind = "__cantFind__";

SceneCommonDataManager& SceneCommonDataManager::getInstance() {
    static SceneCommonDataManager instance;
    return instance;
}

std::string SceneCommonDataManager::getAnimationImagePath(const std::string& image) {
    return GlobleConfig::getInstance().getAnimationImagePath(image);
}
std::string SceneCommonDataManager::getAnimationDataPath(const std::string& name) {
    return GlobleConfig::getInstance().getAnimationDataPath(name);
}
std::string SceneCommonDataManager::getSceneDataPath(const std::string& name) {
    return GlobleConfig::getInstance().getSceneDataPath(name);
}

// Also drops the texture paths, so references obtained from getClipAnimationTextureFullPath or the
// name getters must not be used after a clear or reload.
void SceneCommonDataManager::clear() {
    for (auto& h : head_) h = 0;
    classFlags_.clear();
    classResTypes_.clear();
    classByte1_.clear();
    classByte2_.clear();
    classFiles_.clear();
    classIdByName_.clear();
    sceneFiles_.clear();
    sceneStrings2_.clear();
    sceneStrings3_.clear();
    sceneStrings4_.clear();
    flagged_.clear();
    additive_.clear();
    texturePaths_.clear();
}

bool SceneCommonDataManager::initWithFile(const std::string& path) {
    InputStream stream(path);
    if (stream.invalid()) {
        clear();
        // Every animation id then names no file.
        return GD_FAIL("LoadFile :%s Failed! (missing or empty); no animation class is known", path.c_str());
    }
    return initWithData(stream.data(), stream.size(), path);
}

// read() fills the members directly, so a failure halfway leaves some lists filled; the second
// clear() removes them.
bool SceneCommonDataManager::initWithData(const unsigned char* data, size_t size, const std::string& name) {
    clear();
    if (read(data, size, name)) return true;
    clear();
    return false;
}

// Order in the file: head values, classes, scenes, images. Null or empty input returns false
// without a log line.
bool SceneCommonDataManager::read(const unsigned char* data, size_t size, const std::string& name) {
    if (!data || size == 0) return false;
    InputStream s(data, size);
    const std::string failed = "LoadFile :" + name + " Failed!";
    for (auto& h : head_) h = s.ReadJInt16();
    const uint16_t n = s.ReadJUInt16();
    if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated in its head");
    // each class takes at least 6 bytes
    if (static_cast<uint64_t>(n) * 6 > s.remaining())
        return GD_FAIL_KEEP(failed, nullptr, "truncated in its classes");
    // Sized only after the byte check: a count of 1000 needs at least 6000 bytes left, so a
    // corrupt count cannot cause a large allocation for a short file.
    classFlags_.resize(n);
    classResTypes_.resize(n);
    classByte1_.resize(n);
    classByte2_.resize(n);
    classFiles_.resize(n);
    for (int i = 0; i < n; ++i) {
        classFlags_[i] = s.ReadBool();
        classResTypes_[i] = s.ReadInt8();
        classByte1_[i] = s.ReadInt8();
        classByte2_[i] = s.ReadInt8();
        if (!readString(s, classFiles_[i]))
            return GD_FAIL_KEEP(failed, nullptr, "truncated or bad text in its classes");
        // If two classes share a file name, the later id wins: with "a", "b", "a" the name "a"
        // gives 2, though id 0 still gives "a" in the other direction.
        classIdByName_[classFiles_[i]] = i;
    }
    // Numbers the flagged classes from 0 in id order: flags 0, 1, 0, 1 give 0 -> 1 and 1 -> 3.
    int k = 0;
    for (int i = 0; i < n; ++i)
        if (classFlags_[i]) flagged_[k++] = i;

    // Each scene is four strings, and each string has at least its 2-byte length, hence 8 bytes.
    const uint16_t m = s.ReadJUInt16();
    if (s.failed() || static_cast<uint64_t>(m) * 8 > s.remaining())
        return GD_FAIL_KEEP(failed, nullptr, "truncated in its scenes");
    sceneFiles_.resize(m);
    sceneStrings2_.resize(m);
    sceneStrings3_.resize(m);
    sceneStrings4_.resize(m);
    for (int i = 0; i < m; ++i) {
        // The order of the operands is the order in the file; || stops at the first string that
        // fails.
        if (!readString(s, sceneFiles_[i]) || !readString(s, sceneStrings2_[i]) ||
            !readString(s, sceneStrings3_[i]) || !readString(s, sceneStrings4_[i]))
            return GD_FAIL_KEEP(failed, nullptr, "truncated or bad text in its scenes");
    }

    // This count is signed, unlike the two before it, so it needs its own test for negative
    // values. An image takes at least 3 bytes: a string length and a flag.
    const int images = s.ReadJInt16();
    if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated before its images");
    if (images < 0) return GD_FAIL_KEEP(failed, nullptr, "negative image count");
    if (static_cast<uint64_t>(images) * 3 > s.remaining())
        return GD_FAIL_KEEP(failed, nullptr, "truncated in its images");
    for (int i = 0; i < images; ++i) {
        std::string image;
        if (!readString(s, image))
            return GD_FAIL_KEEP(failed, nullptr, "truncated or bad text in its images");
        const bool additive = s.ReadBool();
        if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated in its images");
        // Keyed by full path because isImageNeedBlendAdditive is asked with one. Images without
        // the flag leave no entry.
        if (additive) additive_[getAnimationImagePath(image)] = i;
    }
    return true;
}

const std::string& SceneCommonDataManager::getAniFileNameByClassID(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= classFiles_.size()) return kCantFind;
    return classFiles_[static_cast<size_t>(classId)];
}

int SceneCommonDataManager::getClassIDByAniFileName(const std::string& name) const {
    auto it = classIdByName_.find(name);
    return it == classIdByName_.end() ? -1 : it->second;
}

bool SceneCommonDataManager::getClassFlag(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= classFlags_.size()) return false;
    return classFlags_[static_cast<size_t>(classId)];
}

SceneCommonDataManager::ActorResType SceneCommonDataManager::getClassResType(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= classResTypes_.size()) return 0;
    return classResTypes_[static_cast<size_t>(classId)];
}

// k counts flagged classes, not class ids; -1 past the last one.
int SceneCommonDataManager::getFlaggedClassID(int k) const {
    auto it = flagged_.find(k);
    return it == flagged_.end() ? -1 : it->second;
}

const std::string& SceneCommonDataManager::getSceneFileName(int sceneId) const {
    if (sceneId < 0 || static_cast<size_t>(sceneId) >= sceneFiles_.size()) return kEmpty;
    return sceneFiles_[static_cast<size_t>(sceneId)];
}

// An exact text match, so fullPath has to be spelled as getAnimationImagePath builds it.
bool SceneCommonDataManager::isImageNeedBlendAdditive(const std::string& fullPath) const {
    return additive_.count(fullPath) != 0;
}

// Builds the path on the first request for a name and returns the stored one afterwards, until
// clear(), even if the configuration would by then give another path.
const std::string& SceneCommonDataManager::getClipAnimationTextureFullPath(const std::string& name) {
    auto it = texturePaths_.find(name);
    if (it == texturePaths_.end()) it = texturePaths_.emplace(name, getAnimationImagePath(name)).first;
    return it->second;
}

// Tells whether the path was requested since the last clear(); the disk is not consulted.
bool SceneCommonDataManager::isClipAnimationTextureFullPathExist(const std::string& name) const {
    return texturePaths_.count(name) != 0;
}

// ---- SceneDataManager -------------------------------------------------------------------------------------

struct SceneDataManager::Parsed {
    // Holds a whole scene while it is read, so parse() can fail, or read a different scene,
    // without touching the loaded one.
    int32_t value = 0;
    std::string sceneName;
    std::string strings[3];
    // This list and the next three run in parallel: one index is one class of the scene.
    std::vector<int16_t> aiIds;
    std::vector<int8_t> aiTypes;
    std::vector<int8_t> classFlags;
    std::vector<std::string> classNames;
    std::vector<ObjectInfo> objects;
};

SceneDataManager& SceneDataManager::getInstance() {
    static SceneDataManager instance;
    return instance;
}

// sceneId_ is left alone, because initWithSceneID sets it before the load that calls this.
void SceneDataManager::clear() {
    value_ = 0;
    sceneName_.clear();
    for (auto& s : strings_) s.clear();
    aiIds_.clear();
    aiTypes_.clear();
    classFlags_.clear();
    classNames_.clear();
    objects_.clear();
}

// Writes only to out, which may be partly filled when the result is false; callers then discard
// it.
bool SceneDataManager::parse(const unsigned char* data, size_t size, const std::string& name, Parsed& out) {
    if (!data || size == 0) return false;
    InputStream s(data, size);
    const std::string failed = "LoadFile :" + name + " Failed!";
    out.sceneName = s.ReadStringUTF8();
    out.value = s.ReadJInt32();
    for (auto& str : out.strings) str = s.ReadStringUTF8();
    const int c = s.ReadJInt16();
    if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated in its head");
    if (c < 0) return GD_FAIL_KEEP(failed, nullptr, "negative class count");
    // 6 bytes is the smallest class: an int16, two int8 and a string length.
    if (static_cast<uint64_t>(c) * 6 > s.remaining())
        return GD_FAIL_KEEP(failed, nullptr, "truncated in its classes");
    for (int i = 0; i < c; ++i) {
        out.aiIds.push_back(s.ReadJInt16());
        out.aiTypes.push_back(s.ReadInt8());
        out.classFlags.push_back(s.ReadInt8());
        out.classNames.push_back(s.ReadStringUTF8());
        // Tested on each pass so that a truncated file stops here instead of adding further blank
        // classes.
        if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated in its classes");
    }
    const uint16_t o = s.ReadJUInt16();
    // 11 bytes is the smallest object: three string lengths (6), class id (2), value count (2) and
    // data type (1).
    if (s.failed() || static_cast<uint64_t>(o) * 11 > s.remaining())
        return GD_FAIL_KEEP(failed, nullptr, "truncated in its objects");
    out.objects.resize(o);
    for (int i = 0; i < o; ++i) {
        // These strings are not kept, but must be read to bring the stream to the class id.
        for (int k = 0; k < 3; ++k) s.ReadStringUTF8();
        ObjectInfo& obj = out.objects[static_cast<size_t>(i)];
        obj.classId = s.ReadJInt16();
        const int b = s.ReadJInt16();
        if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated in its objects");
        if (b < 0) return GD_FAIL_KEEP(failed, nullptr, "negative base value count");
        if (static_cast<uint64_t>(b) * 2 > s.remaining())
            return GD_FAIL_KEEP(failed, nullptr, "truncated in its objects");
        obj.base.resize(static_cast<size_t>(b));
        for (auto& v : obj.base) v = s.ReadJInt16();
        obj.dataType = s.ReadInt8();
        if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated in its objects");
    }
    // It still has to be present: a file that ends right after its objects is rejected.
    s.ReadJInt16();  // trailing value: not kept
    if (s.failed()) return GD_FAIL_KEEP(failed, nullptr, "truncated at its end");
    return true;
}

// The id is stored even if the load then fails. An id outside the scene table becomes an empty
// file name.
bool SceneDataManager::initWithSceneID(int sceneId) {
    sceneId_ = sceneId;
    return initWithSceneFile(SceneCommonDataManager::getInstance().getSceneFileName(sceneId));
}

// A missing file also empties the manager, so the previous scene does not stay loaded.
bool SceneDataManager::initWithSceneFile(const std::string& name) {
    InputStream stream(SceneCommonDataManager::getSceneDataPath(name));
    if (stream.invalid()) {
        clear();
        return false;
    }
    return initWithData(stream.data(), stream.size(), SceneCommonDataManager::getSceneDataPath(name));
}

bool SceneDataManager::initWithData(const unsigned char* data, size_t size, const std::string& name) {
    clear();
    Parsed p;
    if (!parse(data, size, name, p)) return false;
    value_ = p.value;
    sceneName_ = std::move(p.sceneName);
    for (int i = 0; i < 3; ++i) strings_[i] = std::move(p.strings[i]);
    aiIds_ = std::move(p.aiIds);
    aiTypes_ = std::move(p.aiTypes);
    classFlags_ = std::move(p.classFlags);
    classNames_ = std::move(p.classNames);
    objects_ = std::move(p.objects);
    return true;
}

// Reads the scene's file afresh and leaves the loaded scene as it is. Gives one packed number per
// object, in file order, or an empty list on failure.
std::vector<int32_t> SceneDataManager::loadSceneObjectInfo(int sceneId) const {
    std::vector<int32_t> result;
    const std::string path =
        SceneCommonDataManager::getSceneDataPath(SceneCommonDataManager::getInstance().getSceneFileName(sceneId));
    InputStream stream(path);
    if (stream.invalid()) return result;
    Parsed p;
    if (!parse(stream.data(), stream.size(), path, p)) return result;
    for (const ObjectInfo& obj : p.objects) {
        // Base value 13 goes in the upper 16 bits and the data type is added below: 5 and 2 give 5
        // * 65536 + 2 = 327682. With fewer than 14 base values the upper half is 0xFFFF, the same
        // as a stored -1. A negative data type borrows from the upper half: 5 and -1 give 327679.
        // The sum is unsigned because 0xFFFF * 65536 does not fit an int32.
        const uint32_t v13 = obj.base.size() >= 14 ? static_cast<uint16_t>(obj.base[13]) : 0xFFFFu;
        result.push_back(static_cast<int32_t>(v13 * 65536u + static_cast<uint32_t>(static_cast<int32_t>(obj.dataType))));
    }
    return result;
}

// 0 stands for a missing object or field as well as for a stored 0.
int SceneDataManager::getObjectBaseInfo(int object, int field) const {
    if (object < 0 || static_cast<size_t>(object) >= objects_.size()) return 0;
    const auto& base = objects_[static_cast<size_t>(object)].base;
    if (field < 0 || static_cast<size_t>(field) >= base.size()) return 0;
    return base[static_cast<size_t>(field)];
}

// Keeps the low 16 bits as a signed value: 70000 is stored as 4464 and 40000 as -25536. The list
// is not extended for a field beyond its end, and a later load discards the change.
void SceneDataManager::setObjectBaseInfo(int object, int field, int value) {
    if (object < 0 || static_cast<size_t>(object) >= objects_.size()) return;
    auto& base = objects_[static_cast<size_t>(object)].base;
    if (field < 0 || static_cast<size_t>(field) >= base.size()) return;
    base[static_cast<size_t>(field)] = static_cast<int16_t>(static_cast<uint16_t>(value & 0xFFFF));
}

// Indexes the class list of the loaded scene, which is separate from the class table in
// SceneCommonDataManager.
const std::string& SceneDataManager::getObjectClassName(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= classNames_.size()) return kEmpty;
    return classNames_[static_cast<size_t>(classId)];
}
int SceneDataManager::getObjectClassFlag(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= classFlags_.size()) return 0;
    return classFlags_[static_cast<size_t>(classId)];
}
int SceneDataManager::getObjectClassAIType(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= aiTypes_.size()) return 0;
    return aiTypes_[static_cast<size_t>(classId)];
}
int SceneDataManager::getObjectClassAIID(int classId) const {
    if (classId < 0 || static_cast<size_t>(classId) >= aiIds_.size()) return 0;
    return aiIds_[static_cast<size_t>(classId)];
}
// object is the position in the scene file's object list, starting at 0.
int SceneDataManager::getObjectDataTypeByActorID(int object) const {
    if (object < 0 || static_cast<size_t>(object) >= objects_.size()) return 0;
    return objects_[static_cast<size_t>(object)].dataType;
}
int SceneDataManager::getObjectClassID(int object) const {
    if (object < 0 || static_cast<size_t>(object) >= objects_.size()) return 0;
    return objects_[static_cast<size_t>(object)].classId;
}

}  // namespace fw
