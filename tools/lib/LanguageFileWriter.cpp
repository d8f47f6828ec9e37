/*
 * Builds the base language file and the per-language text files in memory. Both writers collect
 * failures in one flag and hand over the bytes at the end, so a failed call leaves the caller's
 * vector as it was.
 */
#include "LanguageFileWriter.h"

#include "OutputStream.h"

namespace tools {

bool writeLanguageBase(const LanguageBase& base, std::vector<uint8_t>& out) {
    OutputStream os;
    bool ok = base.pairs.size() <= OutputStream::kMaxCount && base.fonts.size() <= OutputStream::kMaxCount &&
              base.tags.size() <= OutputStream::kMaxCount;
    if (!ok) return false;
    os.WriteJUInt16(static_cast<uint16_t>(base.pairs.size()));
    for (const auto& [k, v] : base.pairs) ok = ok && os.WriteStringUTF8(k) && os.WriteStringUTF8(v);
    os.WriteJUInt16(static_cast<uint16_t>(base.fonts.size()));
    for (const auto& [tag, list] : base.fonts) {
        // Once the flag is false no more strings are written, though counts still are; the whole
        // stream is then dropped.
        ok = ok && os.WriteStringUTF8(tag) && list.size() <= OutputStream::kMaxCount;
        os.WriteJUInt16(static_cast<uint16_t>(list.size()));
        for (const auto& f : list) ok = ok && os.WriteStringUTF8(f);
    }
    os.WriteJUInt16(base.languageCountOverride ? *base.languageCountOverride : static_cast<uint16_t>(base.tags.size()));
    for (const auto& t : base.tags) ok = ok && os.WriteStringUTF8(t);
    for (const auto& table : base.textIds) {
        // These tables have a 32-bit count, so they are not held to kMaxCount like the lists
        // above.
        os.WriteJInt32(static_cast<int32_t>(table.size()));
        for (const auto& [text, id] : table) {
            ok = ok && os.WriteStringUTF8(text);
            os.WriteJInt32(id);
        }
    }
    if (ok) out = os.bytes();
    return ok;
}

bool writeLanguageTexts(const LanguageTexts& texts, std::vector<uint8_t>& out) {
    OutputStream os;
    bool ok = true;
    // The tables follow each other without a marker, so an empty one must still write its count of
    // 0.
    for (const auto& table : texts.texts) {
        os.WriteJInt32(static_cast<int32_t>(table.size()));
        for (const auto& [id, text] : table) {
            os.WriteJInt32(id);
            ok = ok && os.WriteStringUTF8(text);
        }
    }
    if (ok) out = os.bytes();
    return ok;
}

}  // namespace tools
