#pragma once
// Writes the language files that fw::MultiLanguageManager reads: the base file "i18n/i18n.bin" and one
// "i18n/<tag>/data.bin" per language.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace tools {

struct LanguageBase {
    std::vector<std::pair<std::string, std::string>> pairs;
    std::vector<std::pair<std::string, std::vector<std::string>>> fonts;  // tag -> font paths
    std::vector<std::string> tags;                                        // [0] is the default language
    // Written as the language count instead of the number of tags (the tags are written as listed): the
    // editor writes 0 for a game with the default language only, and the default tag still follows.
    std::optional<uint16_t> languageCountOverride;
    std::vector<std::pair<std::string, int32_t>> textIds[4];              // default text -> id, per table
};

struct LanguageTexts {
    std::vector<std::pair<int32_t, std::string>> texts[4];  // id -> text, per table
};

// False when a string or a count does not fit the format.
bool writeLanguageBase(const LanguageBase& base, std::vector<uint8_t>& out);
bool writeLanguageTexts(const LanguageTexts& texts, std::vector<uint8_t>& out);

}  // namespace tools
