#pragma once
// RapidJSON as the content tools include it, and the shared pieces of the JSON content sources (every
// *Source.cpp): parsing with line and column in the message, strict keys, integers, and the canonical
// printing helpers.
//
// The system's RapidJSON moves its internal stack pointer before the first allocation (a null pointer plus
// an offset, harmless in practice); keep the pointer-overflow check out of its inline code.
#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wignored-attributes"
#pragma clang attribute push(__attribute__((no_sanitize("pointer-overflow"))), apply_to = function)
#endif
#include <rapidjson/document.h>
#include <rapidjson/error/en.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#ifdef __clang__
#pragma clang attribute pop
#pragma clang diagnostic pop
#endif

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace tools {
namespace json {

using rapidjson::Value;

inline bool fits16(int64_t v) { return v >= -32768 && v <= 32767; }
inline bool fits8(int64_t v) { return v >= -128 && v <= 127; }
// A JSON string as bytes (texts may hold NUL characters).
inline std::string text(const Value& v) { return std::string(v.GetString(), v.GetStringLength()); }
// The text as a JSON string literal.
std::string quote(const std::string& s);
// Parses the text into doc; false with "source:line:column: reason", or when it is not an object.
bool parseJson(const std::string& json, const std::string& sourceName, rapidjson::Document& doc, std::string& error);
// Refuses keys outside the allowed list, so that a misspelt key is not silently dropped.
bool onlyKeys(const Value& obj, std::initializer_list<const char*> keys, const std::string& where, std::string& error);
// Reads obj[key] as an integer; a missing key is an error only when required (out is left alone then).
bool getInt(const Value& obj, const char* key, int64_t& out, bool required, const std::string& where,
            std::string& error);
// The source's "format" must be `format`.
bool checkFormat(const rapidjson::Document& doc, const char* format, const std::string& sourceName,
                 std::string& error);
// Prints items one per line inside a list at the given indent ("[]" when empty).
std::string listBlock(const std::vector<std::string>& items, const std::string& indent);

}  // namespace json
}  // namespace tools
