/*
 * Turns small in-memory descriptions into the engine's runtime objects by way of the real text
 * formats, so a test built on it also exercises writer and reader. The value builders each fill
 * one part of a spec. The test nests those parts into a SkeletonSpec and passes it to load,
 * usually with an atlas from makeAtlas when regions have to resolve. Failures are reported but
 * don't stop the caller, which has to check the result itself.
 */
#pragma once
// Skeleton fixtures for the engine tests: a description written by the tools' writer, read back by the
// engine's reader, with an atlas packed from solid pictures (textures made from the packed pages).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "PictureWriter.h"
#include "SkeletonAtlasWriter.h"
#include "SkeletonJsonWriter.h"
#include "engine/render/Texture2D.h"
#include "engine/skeleton/SkeletonJson.h"

namespace skeltest {

// Solid pictures by name: colour 0xRRGGBBAA and size.
struct Picture {
    std::string name;
    int width, height;
    uint32_t rgba;
    // Asks the packer to store the picture turned: a 6 x 12 picture then occupies a 12 x 6 region.
    bool rotate = false;
};

// Packs the pictures, writes and reads the atlas; the pages become textures (not premultiplied) when
// `textures` is set.
inline std::shared_ptr<engine::SkeletonAtlas> makeAtlas(const std::vector<Picture>& pictures, bool textures = true) {
    std::vector<tools::AtlasPicture> list;
    for (const Picture& p : pictures) list.push_back({p.name, tools::Canvas(p.width, p.height, p.rgba), p.rotate});
    tools::PackedAtlas packed;
    std::string why;
    // EXPECT, because gtest's ASSERT macros can't be used in a function that returns a value.
    EXPECT_TRUE(tools::packSkeletonAtlas(list, "test", 256, 256, packed, &why)) << why;
    const std::string text = tools::writeSkeletonAtlas(packed.data);
    engine::AtlasData data;
    EXPECT_TRUE(engine::parseSkeletonAtlas(text.data(), text.size(), data, &why)) << why << "\n" << text;
    std::vector<engine::RefPtr<engine::Texture2D>> tex;
    // Textures are appended in page order, so a region's page index also selects its texture.
    // Tests that only read regions pass false and create none.
    if (textures)
        for (const tools::Canvas& c : packed.pages)
            tex.emplace_back(engine::Texture2D::createWithRawRGBA(c.rgba.data(), c.width, c.height, false));
    return engine::SkeletonAtlas::createWithData(std::move(data), std::move(tex));
}

// Returns null when the reader refuses the text, after reporting the reason and the JSON. Callers
// ASSERT the result before using it.
inline std::shared_ptr<engine::SkeletonData> load(const tools::SkeletonSpec& spec,
                                                  std::shared_ptr<const engine::SkeletonAtlas> atlas = nullptr) {
    const std::string json = tools::writeSkeletonJson(spec);
    std::string why;
    std::shared_ptr<engine::SkeletonData> d = engine::readSkeletonJson(json.data(), json.size(), atlas, &why);
    EXPECT_TRUE(d) << why << "\n" << json;
    return d;
}

// The timeline's kind decides what the values mean: rotate takes its angle from x, translate uses
// both x and y.
inline tools::SkelKey key(float time, float x, float y = 0, const std::string& text = std::string()) {
    tools::SkelKey k;
    k.time = time;
    k.x = x;
    k.y = y;
    k.text = text;
    return k;
}

// For attachment and colour timelines. An empty attachment name hides the slot's attachment from
// that key on.
inline tools::SkelKey textKey(float time, const std::string& text) { return key(time, 0, 0, text); }

inline tools::SkelTimeline timeline(const std::string& target, const std::string& kind,
                                    std::vector<tools::SkelKey> keys) {
    tools::SkelTimeline t;
    t.target = target;
    t.kind = kind;
    t.keys = std::move(keys);
    return t;
}

inline tools::SkelBone bone(const std::string& name, const std::string& parent = std::string(), float x = 0,
                            float y = 0, float rotation = 0) {
    tools::SkelBone b;
    b.name = name;
    b.parent = parent;
    b.x = x;
    b.y = y;
    b.rotation = rotation;
    return b;
}

inline tools::SkelSlot slot(const std::string& name, const std::string& bone, const std::string& attachment,
                            const std::string& blend = "normal") {
    tools::SkelSlot s;
    s.name = name;
    s.bone = bone;
    s.attachment = attachment;
    s.blend = blend;
    return s;
}

// x and y place the region's centre on the bone: 8 x 4 at (2, 0) spans x -2..6 and y -2..2.
inline tools::SkelAttachment region(const std::string& slot, const std::string& name, float w, float h,
                                    float x = 0, float y = 0) {
    tools::SkelAttachment a;
    a.slot = slot;
    a.name = name;
    a.width = w;
    a.height = h;
    a.x = x;
    a.y = y;
    return a;
}

// With duration left at 0, the loaded animation lasts until its last key.
inline tools::SkelAnimation animation(const std::string& name, std::vector<tools::SkelTimeline> timelines = {},
                                      float duration = 0) {
    tools::SkelAnimation a;
    a.name = name;
    a.timelines = std::move(timelines);
    a.duration = duration;
    return a;
}

}  // namespace skeltest
