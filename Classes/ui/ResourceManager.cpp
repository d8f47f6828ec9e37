/*
 * Reads lists of resource names from a JSON file, sorts them by kind and hands them to a frame
 * loader. The lists are indexed by the enum value of the kind, so that value, not the order of
 * keys in the file, decides the loading order. loadResourceConfig has to run before
 * initFrameLoader, which otherwise finds no lists and adds nothing.
 */
#include "ui/ResourceManager.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <string>

#include "engine/base/Log.h"
#include "ui/FrameLoader.h"
#include "engine/platform/FileUtils.h"

void ResourceManager::loadResourceConfig(const char* path) {
    // Sized before any early return, so each kind has a list even when the file is unusable. Names
    // already held stay, so loading the same file twice lists them twice.
    resourceLists.resize(kFrameLoaderTypeCount);
    if (!path) return;
    // Each damage is one line naming the file; what is sound in a damaged file is still taken.
    auto damaged = [path](const std::string& why) { engine::logError("LoadFile :%s Failed! (%s)", path, why.c_str()); };
    const std::string text = engine::FileUtils::getInstance().getStringFromFile(path);
    if (text.empty()) return damaged("missing or empty; no resource is loaded ahead");
    rapidjson::Document doc;
    // Iterative parsing: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError())
        return damaged("not JSON: " + std::string(rapidjson::GetParseError_En(doc.GetParseError())) + " at byte " +
                       std::to_string(doc.GetErrorOffset()));
    if (!doc.IsObject()) return damaged("not a JSON object");
    static const struct {
        const char* key;
        kFrameLoaderType kind;
    } kKeys[] = {{"music", kFrameLoaderMusic},
                 {"skeleton", kFrameLoaderSkeleton},
                 {"plist", kFrameLoaderPlist},
                 {"jpg", kFrameLoaderJpg},
                 {"png", kFrameLoaderPng}};
    for (const auto& k : kKeys) {
        auto it = doc.FindMember(k.key);
        if (it == doc.MemberEnd()) continue;
        if (!it->value.IsArray()) {
            damaged(std::string("\"") + k.key + "\" is not a list");
            continue;
        }
        size_t skipped = 0;
        for (const auto& v : it->value.GetArray()) {
            // The explicit length keeps a name whole even if it contains a zero character.
            if (v.IsString()) resourceLists[k.kind].emplace_back(v.GetString(), v.GetStringLength());
            else ++skipped;
        }
        if (skipped) damaged(std::to_string(skipped) + " entries of \"" + k.key + "\" are not file names");
    }
}

void ResourceManager::initFrameLoader(FrameLoader* loader) const {
    if (!loader) return;
    // Plist entries (1) go in before music (4), png (7), jpg (8) and skeletons (10).
    for (size_t k = 0; k < resourceLists.size() && k < size_t(kFrameLoaderTypeCount); ++k)
        for (const std::string& name : resourceLists[k]) loader->add(name, static_cast<kFrameLoaderType>(k));
}
