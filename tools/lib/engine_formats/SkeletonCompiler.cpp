#include "SkeletonCompiler.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "SkeletonAtlasWriter.h"
#include "SkeletonJsonWriter.h"
#include "engine/image/Image.h"
#include "engine/skeleton/SkeletonJson.h"

namespace tools {
namespace fs = std::filesystem;

bool compileSkeleton(const std::string& sourcePath, const std::string& outDir, const SkeletonCompileOptions& options,
                     SkeletonCompileResult& result, std::string* error) {
    result = SkeletonCompileResult();
    auto fail = [&](const std::string& why) {
        if (error) *error = sourcePath + ": " + why;
        return false;
    };
    const fs::path src(sourcePath);
    result.name = src.stem().string();
    std::ifstream in(sourcePath, std::ios::binary);
    if (!in) return fail("cannot be read");
    std::stringstream ss;
    ss << in.rdbuf();
    SkeletonSpec spec;
    std::string why;
    if (!readSkeletonSpec(ss.str(), spec, &why)) return fail(why);
    if (spec.name.empty()) spec.name = result.name;

    // The pictures the attachments name, each loaded once.
    const fs::path pictureDir = src.parent_path() / result.name;
    std::map<std::string, Canvas> pictures;
    for (const SkelSkin& skin : spec.skins)
        for (const SkelAttachment& a : skin.attachments) {
            if (a.type == "boundingbox") continue;
            const std::string pic = a.path.empty() ? a.name : a.path;
            if (pictures.count(pic)) continue;
            const fs::path file = pictureDir / (pic + ".png");
            engine::Image img;
            if (!img.initWithImageFile(file.string())) return fail("picture " + file.string() + " cannot be read");
            img.unpremultiplyAlpha();
            Canvas c(img.getWidth(), img.getHeight());
            c.rgba = img.getData();
            pictures.emplace(pic, std::move(c));
        }
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(pictureDir, ec))
        if (entry.path().extension() == ".png" && !pictures.count(entry.path().stem().string()))
            result.warnings.push_back("picture " + entry.path().string() + " is not used");

    std::vector<AtlasPicture> list;
    for (const auto& p : pictures) list.push_back({p.first, p.second, false});
    PackedAtlas packed;
    if (!packSkeletonAtlas(list, result.name, options.pageWidth, options.maxPageHeight, packed, &why)) return fail(why);

    // Region sizes default to their pictures' sizes.
    for (SkelSkin& skin : spec.skins)
        for (SkelAttachment& a : skin.attachments) {
            if (a.type != "region") continue;
            const Canvas& c = pictures.at(a.path.empty() ? a.name : a.path);
            if (a.width < 0) a.width = float(c.width);
            if (a.height < 0) a.height = float(c.height);
        }

    const std::string atlasText = writeSkeletonAtlas(packed.data);
    const std::string json = writeSkeletonJson(spec);
    engine::AtlasData check;
    if (!engine::parseSkeletonAtlas(atlasText.data(), atlasText.size(), check, &why))
        return fail("the atlas written does not read back: " + why);
    auto atlas = engine::SkeletonAtlas::createWithData(std::move(check), {});
    if (!engine::readSkeletonJson(json.data(), json.size(), atlas, &why)) return fail(why);

    fs::create_directories(outDir, ec);
    const fs::path out(outDir);
    auto put = [&](const fs::path& p, const std::string& text) {
        result.files.push_back(p.string());
        return writeText(p.string(), text);
    };
    if (!put(out / (result.name + ".json"), json) || !put(out / (result.name + ".atlas"), atlasText))
        return fail("cannot write into " + outDir);
    for (size_t i = 0; i < packed.pages.size(); ++i) {
        const fs::path p = out / packed.data.pages[i].file;
        result.files.push_back(p.string());
        if (!writePngFile(p.string(), packed.pages[i])) return fail("cannot write " + p.string());
    }
    return true;
}

}  // namespace tools
