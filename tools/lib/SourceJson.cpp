/*
 * Turns JSON text into a document that has passed basic checks, and prints strings and lists back
 * in one fixed form. A caller runs parseJson first, because the other checks look up members and
 * that needs an object. Each check that fails returns false with the place in error.
 */
#include "SourceJson.h"

namespace tools {
namespace json {

std::string quote(const std::string& s) {
    rapidjson::StringBuffer buf;
    rapidjson::Writer<rapidjson::StringBuffer> w(buf);
    // The explicit length keeps what follows an embedded NUL, which a plain C string would cut
    // off.
    w.String(s.data(), static_cast<rapidjson::SizeType>(s.size()));
    return std::string(buf.GetString(), buf.GetSize());
}

bool parseJson(const std::string& json, const std::string& sourceName, rapidjson::Document& doc, std::string& error) {
    doc.Parse(json.c_str(), json.size());
    if (doc.HasParseError()) {
        size_t offset = doc.GetErrorOffset(), line = 1, col = 1;
        for (size_t i = 0; i < offset && i < json.size(); ++i) {
            if (json[i] == '\n') {
                ++line;
                col = 1;
            } else {
                ++col;
            }
        }
        error = sourceName + ":" + std::to_string(line) + ":" + std::to_string(col) + ": " +
                rapidjson::GetParseError_En(doc.GetParseError());
        return false;
    }
    if (!doc.IsObject()) {
        error = sourceName + ": the source is not a JSON object";
        return false;
    }
    return true;
}

bool onlyKeys(const Value& obj, std::initializer_list<const char*> keys, const std::string& where,
              std::string& error) {
    for (auto it = obj.MemberBegin(); it != obj.MemberEnd(); ++it) {
        bool known = false;
        for (const char* k : keys)
            if (std::string(k) == text(it->name)) known = true;
        if (!known) {
            error = where + ": unknown key \"" + it->name.GetString() + "\"";
            return false;
        }
    }
    return true;
}

bool getInt(const Value& obj, const char* key, int64_t& out, bool required, const std::string& where,
            std::string& error) {
    auto it = obj.FindMember(key);
    if (it == obj.MemberEnd()) {
        if (required) error = where + ": \"" + key + "\" is missing";
        return !required;
    }
    // A number written as 1.0 is refused too, since RapidJSON holds it as a double. Narrower
    // ranges are left to the caller.
    if (!it->value.IsInt64()) {
        error = where + ": \"" + key + "\" must be an integer";
        return false;
    }
    out = it->value.GetInt64();
    return true;
}

bool checkFormat(const rapidjson::Document& doc, const char* format, const std::string& sourceName,
                 std::string& error) {
    auto it = doc.FindMember("format");
    // IsString has to come before text(), which may only be used on a string value.
    if (it == doc.MemberEnd() || !it->value.IsString() || text(it->value) != format) {
        error = sourceName + ": \"format\" must be \"" + format + "\"";
        return false;
    }
    return true;
}

std::string listBlock(const std::vector<std::string>& items, const std::string& indent) {
    if (items.empty()) return "[]";
    std::string s = "[\n";
    // Items go in verbatim, so they must already be JSON. The opening bracket gets no indent
    // because it follows the key on its line; with indent of two spaces, items start at column
    // four and the closing bracket at column two.
    for (size_t i = 0; i < items.size(); ++i) s += indent + "  " + items[i] + (i + 1 < items.size() ? ",\n" : "\n");
    return s + indent + "]";
}

}  // namespace json
}  // namespace tools
