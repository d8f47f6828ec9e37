#pragma once
// The JSON helpers the readable content sources share: parsing with a place in the message, refusing
// unknown keys, the "format" check, texts as bytes, and the canonical layout of the dumps.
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

#include <initializer_list>
#include <string>
#include <vector>

namespace tools {
namespace json {

// A JSON string as bytes (texts may hold NUL characters).
std::string text(const rapidjson::Value& v);
// The text as a JSON string.
std::string quote(const std::string& s);
// Parses the text into doc; false with "source:line:column: reason", or when it is not an object.
bool parseJson(const std::string& json, const std::string& sourceName, rapidjson::Document& doc, std::string& error);
// Refuses keys outside the allowed list, so that a misspelt key is not silently dropped.
bool onlyKeys(const rapidjson::Value& obj, std::initializer_list<const char*> keys, const std::string& where,
              std::string& error);
// The source's "format" must be `format`.
bool checkFormat(const rapidjson::Document& doc, const char* format, const std::string& sourceName,
                 std::string& error);
// A list with one item per line, indented under `indent`; "[]" when empty.
std::string listBlock(const std::vector<std::string>& items, const std::string& indent);

}  // namespace json
}  // namespace tools
