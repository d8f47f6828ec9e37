// Makes the language files of the demo content from a readable source:
//   { "format": "languages", "tags": ["en", "de", ...],            [0]: the default language (its texts
//     "fonts": {"de": ["fonts/arial.ttf"]},                          are the keys themselves)
//     "texts": { "Languages": {"de": "Sprachen", ...}, ... } }
// into <assets>/i18n/i18n.bin and <assets>/i18n/<tag>/data.bin for every other tag.
// Usage: gd_makelang <source.json> <assets folder>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LanguageFileWriter.h"
#include "SourceJson.h"

namespace {

// The folder's error code is not looked at: if the folder could not be made, the stream fails to
// open, stays failed through the write, and the result is false.
bool writeFile(const std::filesystem::path& p, const std::vector<uint8_t>& bytes) {
    std::error_code ec;
    std::filesystem::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

// Returns the exit code 1 so that main can report and leave in one statement; wrong usage gives 2
// instead.
int fail(const std::string& message) {
    std::fprintf(stderr, "gd_makelang: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.json> <assets folder>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    const std::string json((std::istreambuf_iterator<char>(in)), {});
    rapidjson::Document doc;
    std::string error;
    if (!tools::json::parseJson(json, argv[1], doc, error) || !tools::json::checkFormat(doc, "languages", argv[1], error))
        return fail(error);
    // HasMember comes before each lookup because rapidjson's operator[] asserts on a missing
    // member. Empty() guarantees a tags[0].
    if (!doc.HasMember("tags") || !doc["tags"].IsArray() || doc["tags"].Empty() || !doc.HasMember("texts") ||
        !doc["texts"].IsObject())
        return fail(std::string(argv[1]) + ": \"tags\" (a list, the default first) and \"texts\" are required");
    tools::LanguageBase base;
    for (const auto& t : doc["tags"].GetArray()) {
        if (!t.IsString()) return fail(std::string(argv[1]) + ": a tag is not a text");
        base.tags.push_back(tools::json::text(t));
    }
    // Fonts are optional. A value that is not a list still adds its tag, with no paths, and list
    // entries that are not texts are skipped.
    if (doc.HasMember("fonts") && doc["fonts"].IsObject()) {
        for (const auto& f : doc["fonts"].GetObject()) {
            std::vector<std::string> paths;
            if (f.value.IsArray())
                for (const auto& p : f.value.GetArray())
                    if (p.IsString()) paths.push_back(tools::json::text(p));
            base.fonts.emplace_back(tools::json::text(f.name), paths);
        }
    }
    std::map<std::string, tools::LanguageTexts> perTag;
    // Ids count up from 1 in source order and tie a key to its translations: if "Languages" comes
    // first, the base gets ("Languages", 1) and "de" gets (1, "Sprachen"). Reordering the source
    // renumbers the texts, so i18n.bin and the data.bin files belong together.
    int32_t id = 1;
    for (const auto& entry : doc["texts"].GetObject()) {
        const std::string key = tools::json::text(entry.name);
        if (!entry.value.IsObject()) return fail(std::string(argv[1]) + ": the texts of \"" + key + "\" are no object");
        base.textIds[1].emplace_back(key, id);
        for (const auto& tr : entry.value.GetObject()) {
            if (!tr.value.IsString()) return fail(std::string(argv[1]) + ": a text of \"" + key + "\" is not a text");
            perTag[tools::json::text(tr.name)].texts[1].emplace_back(id, tools::json::text(tr.value));
        }
        ++id;
    }
    // Source errors have all returned by now, so a bad source leaves the existing output
    // untouched.
    const std::filesystem::path dir = std::filesystem::path(argv[2]) / "i18n";
    std::vector<uint8_t> bytes;
    if (!tools::writeLanguageBase(base, bytes) || !writeFile(dir / "i18n.bin", bytes)) return fail("cannot write i18n.bin");
    // Starts at 1 because the default language's texts are the keys. Only listed tags get a file;
    // perTag[] supplies an empty set for a tag without translations.
    for (size_t i = 1; i < base.tags.size(); ++i) {
        bytes.clear();
        if (!tools::writeLanguageTexts(perTag[base.tags[i]], bytes) || !writeFile(dir / base.tags[i] / "data.bin", bytes))
            return fail("cannot write the texts of " + base.tags[i]);
    }
    return 0;
}
