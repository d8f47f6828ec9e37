/*
 * Converts the scene configuration between its structs and big-endian bytes, and builds the bytes
 * of single scene files. The configuration's writer and reader must go through the same sections
 * in the same order, because nothing but the counts marks where one ends: head, classes, scenes,
 * images, trailing bytes. Odd flag bytes and trailing bytes are carried along, so a configuration
 * that was read writes back the same. Scene files are only written here.
 */
#include "SceneConfigWriter.h"

#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"

namespace tools {

// Each limit is checked just before its section is written, so on failure the stream already holds
// the earlier sections and must not be used as a finished file.
bool writeSceneConfig(const SceneConfigFile& file, OutputStream& out, std::string* error) {
    for (int16_t h : file.head) out.WriteJInt16(h);
    if (file.classes.size() > 0xFFFF)
        return GD_FAIL_KEEP("scene config writer", error, "more than 65535 classes");
    out.WriteJUInt16(static_cast<uint16_t>(file.classes.size()));
    for (size_t i = 0; i < file.classes.size(); ++i) {
        const SceneClass& c = file.classes[i];
        // A stored byte of 2 or more wins over the flag. A flagByte of 1 is ignored, so the flag
        // alone decides between 0 and 1.
        out.WriteUInt8(c.flagByte > 1 ? c.flagByte : uint8_t(c.flag ? 1 : 0));
        out.WriteInt8(c.resType);
        out.WriteInt8(c.byte1);
        out.WriteInt8(c.byte2);
        if (!out.WriteStringUTF8(c.file))
            return GD_FAIL_KEEP("scene config writer", error, "class %zu: file name too long", i);
    }
    if (file.scenes.size() > 0xFFFF)
        return GD_FAIL_KEEP("scene config writer", error, "more than 65535 scenes");
    out.WriteJUInt16(static_cast<uint16_t>(file.scenes.size()));
    for (size_t i = 0; i < file.scenes.size(); ++i) {
        for (size_t k = 0; k < 4; ++k) {
            // A scene always takes four strings in the file: missing ones are written empty and
            // extra ones are dropped. The conditional yields a temporary string, which the const
            // reference keeps alive for the loop body.
            const std::string& s = k < file.scenes[i].size() ? file.scenes[i][k] : std::string();
            if (!out.WriteStringUTF8(s))
                return GD_FAIL_KEEP("scene config writer", error, "scene %zu: text too long", i);
        }
    }
    if (file.images.size() > OutputStream::kMaxCount)
        return GD_FAIL_KEEP("scene config writer", error, "more than 32767 images");
    // The default of -32769 lies one below the int16 range, so every int16 value, negative ones
    // included, can serve as an override.
    out.WriteJInt16(static_cast<int16_t>(file.imageCountOverride >= -32768 ? file.imageCountOverride
                                                                          : static_cast<int>(file.images.size())));
    for (size_t i = 0; i < file.images.size(); ++i) {
        if (!out.WriteStringUTF8(file.images[i].name))
            return GD_FAIL_KEEP("scene config writer", error, "image %zu: name too long", i);
        const SceneImage& img = file.images[i];
        out.WriteUInt8(img.additiveByte > 1 ? img.additiveByte : uint8_t(img.additive ? 1 : 0));
    }
    out.WriteBytes(file.trailing);
    return true;
}

std::vector<uint8_t> buildSceneConfig(const SceneConfigFile& file) {
    OutputStream out;
    // The error text is not passed on. Success gives at least the head and the counts, so an empty
    // vector means failure.
    if (!writeSceneConfig(file, out)) return {};
    return out.bytes();
}

bool readSceneConfig(const uint8_t* data, size_t size, SceneConfigFile& out, std::string& error) {
    out = SceneConfigFile();
    fw::InputStream s(data, size);
    for (auto& h : out.head) h = s.ReadJInt16();
    const uint16_t n = s.ReadJUInt16();
    // A class takes at least 6 bytes: four single bytes and a two-byte string length. A count of
    // 100 with fewer than 600 bytes left is refused before anything is allocated.
    if (s.failed() || static_cast<uint64_t>(n) * 6 > s.remaining())
        return GD_FAIL_KEEP("scene config", &error, "truncated in the classes");
    out.classes.resize(n);
    for (auto& c : out.classes) {
        const uint8_t flag = s.ReadUInt8();
        c.flag = flag == 1;  // as the game reads it: only 1 is set
        // The flag alone cannot restore a byte such as 2, which reads as false, so the raw value
        // is kept for the writer.
        if (flag > 1) c.flagByte = flag;
        c.resType = s.ReadInt8();
        c.byte1 = s.ReadInt8();
        c.byte2 = s.ReadInt8();
        c.file = s.ReadStringUTF8();
        // The check above covers only the smallest possible records; longer names can still run
        // past the end, so each record is checked again.
        if (s.failed()) return GD_FAIL_KEEP("scene config", &error, "truncated in the classes");
    }
    const uint16_t m = s.ReadJUInt16();
    // Four empty strings take 8 bytes, the least a scene can occupy.
    if (s.failed() || static_cast<uint64_t>(m) * 8 > s.remaining())
        return GD_FAIL_KEEP("scene config", &error, "truncated in the scenes");
    out.scenes.resize(m);
    for (auto& sc : out.scenes) {
        sc.resize(4);
        for (auto& str : sc) str = s.ReadStringUTF8();
        if (s.failed()) return GD_FAIL_KEEP("scene config", &error, "truncated in the scenes");
    }
    const int k = s.ReadJInt16();
    // This count is signed, unlike the two before it. A negative one is refused, so a file written
    // with a negative override cannot be read back here. The smallest image is 3 bytes: an empty
    // name and its flag.
    if (s.failed() || k < 0 || static_cast<uint64_t>(k) * 3 > s.remaining())
        return GD_FAIL_KEEP("scene config", &error, "bad or truncated image count");
    out.images.resize(static_cast<size_t>(k));
    for (auto& img : out.images) {
        img.name = s.ReadStringUTF8();
        const uint8_t flag = s.ReadUInt8();
        img.additive = flag == 1;
        if (flag > 1) img.additiveByte = flag;
        if (s.failed()) return GD_FAIL_KEEP("scene config", &error, "truncated in the images");
    }
    // The stream now stands just after the last image, so this keeps the rest of the input, or
    // nothing if it ends there.
    out.trailing.assign(data + s.tell(), data + size);
    return true;
}

std::vector<uint8_t> buildSceneFile(const SceneFile& file) {
    OutputStream out;
    out.WriteStringUTF8(file.name);
    out.WriteJInt32(file.value);
    for (const auto& s : file.strings) out.WriteStringUTF8(s);
    out.WriteJInt16(static_cast<int16_t>(file.classes.size()));
    for (const auto& c : file.classes) {
        out.WriteJInt16(c.aiId);
        out.WriteInt8(c.aiType);
        out.WriteInt8(c.flag);
        out.WriteStringUTF8(c.name);
    }
    out.WriteJUInt16(static_cast<uint16_t>(file.objects.size()));
    for (const auto& o : file.objects) {
        for (const auto& s : o.strings) out.WriteStringUTF8(s);
        out.WriteJInt16(o.classId);
        // Each object carries its own count of base values, so objects in one scene may differ in
        // length; the data type byte follows the last value.
        out.WriteJInt16(static_cast<int16_t>(o.base.size()));
        for (int16_t v : o.base) out.WriteJInt16(v);
        out.WriteInt8(o.dataType);
    }
    out.WriteJInt16(file.trailer);
    return out.bytes();
}

}  // namespace tools
