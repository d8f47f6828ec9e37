#pragma once
// UTF-8 helpers. Invalid input (bad lead byte, truncated sequence, overlong form, surrogate, value above
// U+10FFFF) is reported by the checked functions; the converting ones replace each bad sequence with
// U+FFFD so text always survives.
#include <cstdint>
#include <string>

namespace engine {
namespace utf8 {

bool isValid(const std::string& s);
// Number of code points (bad sequences count as one each).
size_t length(const std::string& s);
std::u32string toUtf32(const std::string& s);
std::string fromUtf32(const std::u32string& s);
std::u16string toUtf16(const std::string& s);
std::string fromUtf16(const std::u16string& s);  // unpaired surrogates become U+FFFD
// Appends one code point.
void append(std::string& out, char32_t cp);
// The first `count` code points.
std::string substr(const std::string& s, size_t start, size_t count);
// Decodes the code point at s[i], moves i past it; U+FFFD for a bad sequence (i moves by one byte).
char32_t next(const std::string& s, size_t& i);
// Unicode white space (ASCII and the common wide spaces, the ideographic space included).
bool isSpace(char32_t c);
// Unicode punctuation (the P* categories) of ASCII, Latin-1, the general punctuation block, CJK symbols
// and punctuation and the full-width forms: the places where a line may break besides white space.
bool isPunctuation(char32_t c);
// Ideographs, kana, hangul and full-width forms: text a line may break between any two characters of.
bool isCJK(char32_t c);
// Removes white space at the end.
std::string trimRight(const std::string& s);

}  // namespace utf8
}  // namespace engine
