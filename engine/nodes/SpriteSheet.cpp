/*
 * Turns the bytes of a property-list sheet into one flat list of frame records. parseSpriteSheet
 * parses the dictionary, takes the format, texture name and texture size from the metadata, then
 * passes every frame entry to readFrame, which maps the keys of that format onto the same
 * SheetFrame fields. Values are range-checked before a frame is compared with the texture size, so
 * that comparison works on finite numbers. No state is kept between calls; when the call fails,
 * the caller's output can still hold the frames read up to that point.
 */
#include "engine/nodes/SpriteSheet.h"

#include <cmath>

#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/nodes/Plist.h"

namespace engine {

namespace {
// One limit serves positions, sizes and offsets. A sum such as x + width then stays within 131072,
// where a float still resolves far less than the half pixel of slack used further down.
constexpr float kMaxCoord = 65536.f;

bool sane(float v, bool allowNegative) {
    return std::isfinite(v) && v <= kMaxCoord && v >= (allowNegative ? -kMaxCoord : 0.f);
}

// Expects a fresh f: an absent optional key leaves the field at its default instead of resetting
// it. False means an unreadable string, an unknown format or a value out of range.
bool readFrame(const std::string& name, const PlistValue& d, int format, SheetFrame& f) {
    f.name = name;
    switch (format) {
        case 0: {
            f.x = float(d["x"].asDouble());
            f.y = float(d["y"].asDouble());
            f.width = float(d["width"].asDouble());
            f.height = float(d["height"].asDouble());
            f.offsetX = float(d["offsetX"].asDouble());
            f.offsetY = float(d["offsetY"].asDouble());
            // The sign is dropped, so an original width of -64 counts as 64 and does not trigger
            // the fallback at the end.
            f.sourceWidth = float(std::fabs(d["originalWidth"].asDouble()));
            f.sourceHeight = float(std::fabs(d["originalHeight"].asDouble()));
            break;
        }
        case 1:
        case 2: {
            if (!parsePlistRect(d["frame"].asString(), f.x, f.y, f.width, f.height)) return false;
            if (d.has("offset") && !parsePlistVec2(d["offset"].asString(), f.offsetX, f.offsetY)) return false;
            if (d.has("sourceSize") && !parsePlistVec2(d["sourceSize"].asString(), f.sourceWidth, f.sourceHeight))
                return false;
            // Format 1 shares the other keys but stays upright even if an entry carries "rotated".
            if (format == 2) f.rotated = d["rotated"].asBool();
            break;
        }
        case 3: {
            float sw = 0, sh = 0;
            if (!parsePlistRect(d["textureRect"].asString(), f.x, f.y, f.width, f.height)) return false;
            if (d.has("spriteSize") && !parsePlistVec2(d["spriteSize"].asString(), sw, sh)) return false;
            // A usable spriteSize replaces only the size; the position still comes from
            // textureRect.
            if (sw > 0 && sh > 0) {
                f.width = sw;
                f.height = sh;
            }
            if (d.has("spriteOffset") && !parsePlistVec2(d["spriteOffset"].asString(), f.offsetX, f.offsetY))
                return false;
            if (d.has("spriteSourceSize") &&
                !parsePlistVec2(d["spriteSourceSize"].asString(), f.sourceWidth, f.sourceHeight))
                return false;
            f.rotated = d["textureRotated"].asBool();
            for (auto& a : d["aliases"].array()) f.aliases.push_back(a.asString());
            break;
        }
        default:
            return false;
    }
    // If either side is missing or not positive, both are replaced: a 0x50 source on a 30x20 frame
    // becomes 30x20. This runs before the range check, so a negative source size does not refuse
    // the frame.
    if (f.sourceWidth <= 0 || f.sourceHeight <= 0) {
        // The stored size is the picture's own (upright) size, also for rotated frames.
        f.sourceWidth = f.width;
        f.sourceHeight = f.height;
    }
    return sane(f.x, false) && sane(f.y, false) && sane(f.width, false) && sane(f.height, false) &&
           sane(f.offsetX, true) && sane(f.offsetY, true) && sane(f.sourceWidth, false) &&
           sane(f.sourceHeight, false);
}
}  // namespace

bool parseSpriteSheet(const char* data, size_t size, SpriteSheetData& out) {
    out = SpriteSheetData();
    PlistValue root;
    if (!parsePlist(data, size, root)) return false;
    GD_FAIL_IF(!root.isDict() || !root["frames"].isDict(), "sprite sheet: no \"frames\" dictionary");
    const PlistValue& meta = root["metadata"];
    out.format = meta.isDict() ? int(meta["format"].asInt(0)) : 0;
    GD_FAIL_IF(out.format < 0 || out.format > 3, "sprite sheet: unknown format %d", out.format);
    if (meta.isDict()) {
        out.textureFileName = meta["realTextureFileName"].asString();
        if (out.textureFileName.empty()) out.textureFileName = meta["textureFileName"].asString();
        float w = 0, h = 0;
        // If the size is absent or out of range, both fields stay 0, which turns off the bounds
        // test in the loop.
        if (meta.has("size") && parsePlistVec2(meta["size"].asString(), w, h) && sane(w, false) && sane(h, false)) {
            out.textureWidth = w;
            out.textureHeight = h;
        }
    }
    const auto& frames = root["frames"].dict();
    if (frames.size() > kMaxSheetFrames) {
        return GD_FAIL("sprite sheet: %zu frames is more than %zu", frames.size(), kMaxSheetFrames);
    }
    for (auto& [name, d] : frames) {
        SheetFrame f;
        if (!d.isDict() || !readFrame(name, d, out.format, f)) {
            return GD_FAIL("sprite sheet: frame \"%s\" is malformed", name.c_str());
        }
        if (out.textureWidth > 0 && out.textureHeight > 0) {
            // A turned frame covers height by width in the texture: a rotated 100x40 frame at x
            // 200 spans 200 to 240 and needs 100 rows.
            float w = f.rotated ? f.height : f.width, h = f.rotated ? f.width : f.height;
            // Half a pixel of overshoot is tolerated, so in a 256 wide texture a right edge at
            // 256.5 passes and 257 does not.
            if (f.x + w > out.textureWidth + 0.5f || f.y + h > out.textureHeight + 0.5f) {
                // One bad frame does not cost the sheet its other frames.
                logError("sprite sheet: frame \"%s\" lies outside the %gx%g texture; skipped", name.c_str(),
                         double(out.textureWidth), double(out.textureHeight));
                continue;
            }
        }
        out.frames.push_back(std::move(f));
    }
    return true;
}

}  // namespace engine
