#pragma once
// Writers (and a raw reader) of the scene files: "Scene/scene.config" (the animation classes, scenes and
// additive images) and one scene "Scene/%s.sc".
//
// scene.config (big-endian): int16 x4 head; uint16 n; n x { bool flag; int8 resource type; int8; int8;
// string animation file }; uint16 m; m x four strings; int16 k; k x { string image; bool additive }.
#include <cstdint>
#include <string>
#include <vector>

#include "OutputStream.h"

namespace tools {

struct SceneClass {
    std::string file;  // animation file name
    bool flag = false;
    int8_t resType = 0;
    int8_t byte1 = 0;
    int8_t byte2 = 0;
    // The stored byte when it is neither 0 nor 1 (the game reads only 1 as set, so such a flag is false);
    // 0: the flag writes 0 or 1.
    uint8_t flagByte = 0;
    bool operator==(const SceneClass& o) const {
        return file == o.file && flag == o.flag && flagByte == o.flagByte && resType == o.resType && byte1 == o.byte1 && byte2 == o.byte2;
    }
};

struct SceneImage {
    std::string name;
    bool additive = false;
    uint8_t additiveByte = 0;  // as SceneClass::flagByte
    bool operator==(const SceneImage& o) const {
        return name == o.name && additive == o.additive && additiveByte == o.additiveByte;
    }
};

struct SceneConfigFile {
    int16_t head[4] = {0, 0, 0, 0};
    std::vector<SceneClass> classes;
    std::vector<std::vector<std::string>> scenes;  // four strings each, file name first
    std::vector<SceneImage> images;
    int imageCountOverride = -32769;  // fixtures: write this image count instead (e.g. a negative one)
    // Bytes after the last record: the game does not read them; kept so that a dump compiles back the same.
    std::vector<uint8_t> trailing;
};

bool writeSceneConfig(const SceneConfigFile& file, OutputStream& out, std::string* error = nullptr);
std::vector<uint8_t> buildSceneConfig(const SceneConfigFile& file);
bool readSceneConfig(const uint8_t* data, size_t size, SceneConfigFile& out, std::string& error);

// One scene file "Scene/%s.sc".
struct SceneFileClass {
    int16_t aiId = 0;
    int8_t aiType = 0;
    int8_t flag = 0;
    std::string name;
};
struct SceneFileObject {
    std::string strings[3];
    int16_t classId = 0;
    std::vector<int16_t> base;
    int8_t dataType = 0;
};
struct SceneFile {
    std::string name;
    int32_t value = 0;
    std::string strings[3];
    std::vector<SceneFileClass> classes;
    std::vector<SceneFileObject> objects;
    int16_t trailer = 0;
};

std::vector<uint8_t> buildSceneFile(const SceneFile& file);

}  // namespace tools
