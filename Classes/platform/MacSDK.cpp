/*
 * Looks up default settings in a JSON asset that is read at the first request and then kept in one
 * static document, into which the returned pointers point.
 */
#include "platform/MacSDK.h"

#include <cstring>
#include <string>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace {

rapidjson::Document& kept() {
    static rapidjson::Document doc;
    return doc;
}

// A static null, so a missing "remoteconfig" can still be answered with a lasting address.
const rapidjson::Value& nullValue() {
    static const rapidjson::Value v;
    return v;
}

}  // namespace

const rapidjson::Value* MacSDK::getRemoteConfig(const char* key) {
    rapidjson::Document& doc = kept();
    // A null document means not loaded yet.
    if (doc.IsNull()) {
        std::string text = engine::FileUtils::getInstance().getStringFromFile("raw/default.json");
        if (text.size() < 3) return nullptr;
        doc.Parse(text.c_str(), text.size());
        if (doc.HasParseError()) {
            engine::logError("MacSDK: raw/default.json is not JSON (error %d at %zu)",
                             static_cast<int>(doc.GetParseError()), doc.GetErrorOffset());
            // Back to null after a parse error, so the next call reads the file again.
            doc.SetNull();
            return nullptr;
        }
        if (!doc.IsObject()) {
            engine::logError("MacSDK: raw/default.json does not hold an object");
            return nullptr;
        }
    }
    if (!doc.IsObject()) return key && *key ? nullptr : &nullValue();

    auto rc = doc.FindMember("remoteconfig");
    const rapidjson::Value& root = rc != doc.MemberEnd() ? rc->value : nullValue();
    if (!key || !*key) return &root;
    if (!root.IsObject()) return nullptr;

    // Names as values with an explicit length (a bare StringRef would decay to a zero-terminated text).
    const rapidjson::Value wholeName(rapidjson::StringRef(key, static_cast<rapidjson::SizeType>(strlen(key))));
    // Tried before the path: a member named "a.b" wins over b inside a.
    auto whole = root.FindMember(wholeName);
    if (whole != root.MemberEnd()) return &whole->value;

    const rapidjson::Value* cur = &root;
    // For "a.b" this finds a, then b within it. An empty part, as in "a..b", looks for a member
    // with an empty name.
    const char* part = key;
    while (true) {
        const char* dot = strchr(part, '.');
        size_t len = dot ? static_cast<size_t>(dot - part) : strlen(part);
        if (!cur->IsObject()) return nullptr;
        const rapidjson::Value name(rapidjson::StringRef(part, static_cast<rapidjson::SizeType>(len)));
        auto m = cur->FindMember(name);
        if (m == cur->MemberEnd()) return nullptr;
        cur = &m->value;
        if (!dot) return cur;
        part = dot + 1;
    }
}

void MacSDK::resetForTesting() { kept().SetNull(); }
