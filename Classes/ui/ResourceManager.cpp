#include "ui/ResourceManager.h"

#include <rapidjson/document.h>

#include "ui/FrameLoader.h"
#include "engine/platform/FileUtils.h"

void ResourceManager::loadResourceConfig(const char* path) {
    resourceLists.resize(kFrameLoaderTypeCount);
    if (!path) return;
    const std::string text = engine::FileUtils::getInstance().getStringFromFile(path);
    if (text.empty()) return;
    rapidjson::Document doc;
    // Iterative parsing: a deeply nested file cannot exhaust the stack.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.c_str(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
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
        if (it == doc.MemberEnd() || !it->value.IsArray()) continue;
        for (const auto& v : it->value.GetArray())
            if (v.IsString()) resourceLists[k.kind].emplace_back(v.GetString(), v.GetStringLength());
    }
}

void ResourceManager::initFrameLoader(FrameLoader* loader) const {
    if (!loader) return;
    for (size_t k = 0; k < resourceLists.size() && k < size_t(kFrameLoaderTypeCount); ++k)
        for (const std::string& name : resourceLists[k]) loader->add(name, static_cast<kFrameLoaderType>(k));
}
