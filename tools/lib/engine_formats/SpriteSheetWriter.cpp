/*
 * Turns a sheet description into property-list text, and builds such a description by laying
 * pictures out on one canvas. packSpriteSheet fills the sheet and returns the texture;
 * writeSpriteSheetPlist then reads the sheet, whose format field decides which keys a frame gets.
 * The helpers at the top format numbers, braced pairs and escaped text for that writer.
 */
#include "SpriteSheetWriter.h"

#include <cstdio>

namespace tools {

namespace {
// %g keeps six significant digits and drops trailing zeros, so 12.0 becomes "12" and 0.5 stays
// "0.5".
std::string num(float v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", double(v));
    return b;
}
std::string vec(float a, float b) { return "{" + num(a) + "," + num(b) + "}"; }
// Nests two pairs without spaces: rect(1, 2, 3, 4) gives "{{1,2},{3,4}}".
std::string rect(float x, float y, float w, float h) { return "{" + vec(x, y) + "," + vec(w, h) + "}"; }
// Works in one pass over the source, so the ampersand of an inserted "&lt;" is not escaped again.
// Quotes stay as they are because the results go into element text, not attributes.
std::string esc(const std::string& s) {
    std::string o;
    for (char c : s) {
        if (c == '<') o += "&lt;";
        else if (c == '>') o += "&gt;";
        else if (c == '&') o += "&amp;";
        else o += c;
    }
    return o;
}
}  // namespace

std::string writeSpriteSheetPlist(const engine::SpriteSheetData& sheet) {
    std::string o = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n";
    o += "  <key>frames</key>\n  <dict>\n";
    for (const auto& f : sheet.frames) {
        o += "    <key>" + esc(f.name) + "</key>\n    <dict>\n";
        auto kv = [&o](const std::string& k, const std::string& v) {
            o += "      <key>" + k + "</key><string>" + v + "</string>\n";
        };
        auto kreal = [&o](const std::string& k, float v) { o += "      <key>" + k + "</key><real>" + num(v) + "</real>\n"; };
        // Format 0 stores separate reals, 1 and 2 store braced strings, and every other value
        // takes the format 3 keys. The rotation flag is written from format 2 up.
        switch (sheet.format) {
            case 0:
                kreal("x", f.x);
                kreal("y", f.y);
                kreal("width", f.width);
                kreal("height", f.height);
                kreal("offsetX", f.offsetX);
                kreal("offsetY", f.offsetY);
                kreal("originalWidth", f.sourceWidth);
                kreal("originalHeight", f.sourceHeight);
                break;
            case 1:
            case 2:
                kv("frame", rect(f.x, f.y, f.width, f.height));
                kv("offset", vec(f.offsetX, f.offsetY));
                if (sheet.format == 2) o += std::string("      <key>rotated</key><") + (f.rotated ? "true" : "false") + "/>\n";
                kv("sourceSize", vec(f.sourceWidth, f.sourceHeight));
                break;
            default:
                kv("textureRect", rect(f.x, f.y, f.width, f.height));
                kv("spriteSize", vec(f.width, f.height));
                kv("spriteOffset", vec(f.offsetX, f.offsetY));
                kv("spriteSourceSize", vec(f.sourceWidth, f.sourceHeight));
                o += std::string("      <key>textureRotated</key><") + (f.rotated ? "true" : "false") + "/>\n";
                o += "      <key>aliases</key><array>";
                for (auto& a : f.aliases) o += "<string>" + esc(a) + "</string>";
                o += "</array>\n";
                break;
        }
        o += "    </dict>\n";
    }
    o += "  </dict>\n  <key>metadata</key>\n  <dict>\n";
    o += "    <key>format</key><integer>" + std::to_string(sheet.format) + "</integer>\n";
    o += "    <key>textureFileName</key><string>" + esc(sheet.textureFileName) + "</string>\n";
    o += "    <key>realTextureFileName</key><string>" + esc(sheet.textureFileName) + "</string>\n";
    // The size key is left out while the texture width is unset (zero or less).
    if (sheet.textureWidth > 0) o += "    <key>size</key><string>" + vec(sheet.textureWidth, sheet.textureHeight) + "</string>\n";
    o += "  </dict>\n</dict>\n</plist>\n";
    return o;
}

// Needs two passes: the first finds every place and so the canvas height, the second draws and
// records the frames.
Canvas packSpriteSheet(const std::vector<SheetPicture>& pictures, int textureWidth, const std::string& textureFile,
                       engine::SpriteSheetData& sheet) {
    // Starts from a fresh sheet, so a reused one keeps no frames from an earlier call.
    sheet = engine::SpriteSheetData();
    sheet.format = 2;
    sheet.textureFileName = textureFile;
    struct Place {
        int x, y;
    };
    std::vector<Place> places;
    int x = 0, y = 0, rowH = 0;
    for (const auto& p : pictures) {
        // A turned picture takes up its swapped size: 30 x 10 needs 10 x 30 on the canvas.
        int w = p.rotate ? p.picture.height : p.picture.width;
        int h = p.rotate ? p.picture.width : p.picture.height;
        // In a width of 64, three 30 x 10 pictures land at (0, 0), (31, 0) and (0, 11): the third
        // would end at 62 + 30 = 92, so it opens a new row below the tallest picture plus one
        // pixel.
        if (x + w > textureWidth) {
            x = 0;
            y += rowH + 1;
            rowH = 0;
        }
        places.push_back({x, y});
        // The one-pixel gap is not part of the fit test, so a picture may end flush with the right
        // edge.
        x += w + 1;
        if (h > rowH) rowH = h;
    }
    int height = y + rowH;
    // An empty list, or pictures without height, still give a canvas one pixel high.
    if (height < 1) height = 1;
    Canvas tex(textureWidth, height, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const auto& p = pictures[i];
        if (p.rotate) {
            // Turned 90 degrees clockwise: source (sx, sy) lands at (H - 1 - sy, sx).
            for (int sy = 0; sy < p.picture.height; ++sy)
                for (int sx = 0; sx < p.picture.width; ++sx)
                    tex.set(places[i].x + (p.picture.height - 1 - sy), places[i].y + sx, p.picture.get(sx, sy));
        } else {
            tex.blit(p.picture, places[i].x, places[i].y);
        }
        engine::SheetFrame f;
        f.name = p.name;
        f.x = float(places[i].x);
        f.y = float(places[i].y);
        // Width and height stay those of the unturned picture even when it is stored turned; a
        // reader must swap them to find the area in the texture.
        f.width = float(p.picture.width);
        f.height = float(p.picture.height);
        f.rotated = p.rotate;
        // Nothing is trimmed here, so the source size equals the frame size.
        f.sourceWidth = f.width;
        f.sourceHeight = f.height;
        sheet.frames.push_back(f);
    }
    sheet.textureWidth = float(textureWidth);
    sheet.textureHeight = float(height);
    return tex;
}

}  // namespace tools
