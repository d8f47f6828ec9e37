/*
 * Turns one skeleton source and its folder of pictures into the files the engine loads. Data runs
 * in one direction: the source is read into a spec, the pictures it names are loaded and packed,
 * missing region sizes are filled in, and both texts are made in memory. These texts are then read
 * back with the engine's parsers, and only after that does writing begin. Any failure ends the run
 * with a message that starts with the source path.
 */
#include "SkeletonCompiler.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SkeletonAtlasWriter.h"
#include "SkeletonJsonWriter.h"
#include "engine/base/Fail.h"
#include "engine/image/Image.h"
#include "engine/skeleton/SkeletonJson.h"

namespace tools {
namespace fs = std::filesystem;

bool compileSkeleton(const std::string& sourcePath, const std::string& outDir, const SkeletonCompileOptions& options,
                     SkeletonCompileResult& result, std::string* error) {
    result = SkeletonCompileResult();
    const fs::path src(sourcePath);
    result.name = src.stem().string();
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) return GD_FAIL_KEEP("gd_skelc", error, "%s: cannot be read", sourcePath.c_str());
    std::stringstream ss;
    ss << in.rdbuf();
    SkeletonSpec spec;
    std::string why;
    if (!readSkeletonSpec(ss.str(), spec, &why))
        return GD_FAIL_KEEP("gd_skelc", error, "%s: %s", sourcePath.c_str(), why.c_str());
    // A name in the source's header wins for the skeleton itself, while the files and the picture
    // folder go by the source's file name.
    if (spec.name.empty()) spec.name = result.name;

    // The pictures the attachments name, each loaded once.
    const fs::path pictureDir = src.parent_path() / result.name;
    std::map<std::string, Canvas> pictures;
    for (const SkelSkin& skin : spec.skins)
        for (const SkelAttachment& a : skin.attachments) {
            // Bounding boxes are shapes without a picture.
            if (a.type == "boundingbox") continue;
            const std::string pic = a.path.empty() ? a.name : a.path;
            if (pictures.count(pic)) continue;
            const fs::path file = pictureDir / (pic + ".png");
            engine::Image img;
            if (!img.initWithImageFile(file.string()))
                return GD_FAIL_KEEP("gd_skelc", error, "%s: picture %s cannot be read", sourcePath.c_str(),
                                    file.string().c_str());
            // Canvas holds straight alpha, and the PNG writer expects it, so the colours are
            // divided by alpha again before they are copied.
            img.unpremultiplyAlpha();
            Canvas c(img.getWidth(), img.getHeight());
            c.rgba = img.getData();
            pictures.emplace(pic, std::move(c));
        }
    // With an error code instead of an exception, a folder that can't be opened simply yields no
    // entries. That is fine for a skeleton without pictures.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(pictureDir, ec))
        if (entry.path().extension() == ".png" && !pictures.count(entry.path().stem().string()))
            result.warnings.push_back("picture " + entry.path().string() + " is not used");

    // The map hands the pictures over sorted by name, so pictures of equal height are packed in
    // the same order whatever the order of the skins.
    std::vector<AtlasPicture> list;
    for (const auto& p : pictures) list.push_back({p.first, p.second, false});
    PackedAtlas packed;
    if (!packSkeletonAtlas(list, result.name, options.pageWidth, options.maxPageHeight, packed, &why))
        return GD_FAIL_KEEP("gd_skelc", error, "%s: %s", sourcePath.c_str(), why.c_str());

    // Region sizes default to their pictures' sizes.
    for (SkelSkin& skin : spec.skins)
        for (SkelAttachment& a : skin.attachments) {
            if (a.type != "region") continue;
            // The lookup can't fail: the loop above loaded a picture for each attachment that is
            // not a bounding box, under this same key.
            const Canvas& c = pictures.at(a.path.empty() ? a.name : a.path);
            // Negative means the source gave no size. This must happen before the JSON is made, as
            // the writer leaves negative sizes out.
            if (a.width < 0) a.width = float(c.width);
            if (a.height < 0) a.height = float(c.height);
        }

    const std::string atlasText = writeSkeletonAtlas(packed.data);
    const std::string json = writeSkeletonJson(spec);
    engine::AtlasData check;
    if (!engine::parseSkeletonAtlas(atlasText.data(), atlasText.size(), check, &why))
        return GD_FAIL_KEEP("gd_skelc", error, "%s: the atlas written does not read back: %s",
                            sourcePath.c_str(), why.c_str());
    auto atlas = engine::SkeletonAtlas::createWithData(std::move(check), {});
    // The skeleton is read against the atlas that was just parsed, so the two outputs are checked
    // together and not only each by itself. No page pictures are needed for that.
    if (!engine::readSkeletonJson(json.data(), json.size(), atlas, &why))
        return GD_FAIL_KEEP("gd_skelc", error, "%s: %s", sourcePath.c_str(), why.c_str());

    // An error here is not looked at, because the first write into the folder then fails and is
    // reported.
    fs::create_directories(outDir, ec);
    const fs::path out(outDir);
    auto put = [&](const fs::path& p, const std::string& text) {
        // Noted before writing, so after a failure the last entry is the file that could not be
        // written.
        result.files.push_back(p.string());
        return writeText(p.string(), text);
    };
    if (!put(out / (result.name + ".json"), json) || !put(out / (result.name + ".atlas"), atlasText))
        return GD_FAIL_KEEP("gd_skelc", error, "%s: cannot write into %s", sourcePath.c_str(),
                            outDir.c_str());
    for (size_t i = 0; i < packed.pages.size(); ++i) {
        // Pages and their descriptions share the index, so the file name here is the one in the
        // atlas text.
        const fs::path p = out / packed.data.pages[i].file;
        result.files.push_back(p.string());
        if (!writePngFile(p.string(), packed.pages[i]))
            return GD_FAIL_KEEP("gd_skelc", error, "%s: cannot write %s", sourcePath.c_str(),
                                p.string().c_str());
    }
    return true;
}

}  // namespace tools
