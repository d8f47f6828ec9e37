/*
 * Turns a list of two-byte variable records into bytes behind a 16-bit count, and back. The reader
 * keeps whatever follows the last record and the writer appends it again, so bytes that were read
 * successfully are written back unchanged.
 */
#include "QuestVarWriter.h"

#include "qelCore/base/InputStream.h"

namespace tools {

bool writeQuestVar(const QuestVarFile& file, OutputStream& out, std::string* error) {
    if (file.entries.size() > OutputStream::kMaxCount) {
        if (error) *error = "more than 32767 variables";
        return false;
    }
    // An override of 0 or more wins over the real size: 3 entries with an override of 5 write the
    // count 5, then 3 records.
    out.WriteJInt16(static_cast<int16_t>(file.countOverride >= 0 ? file.countOverride
                                                                 : static_cast<int>(file.entries.size())));
    for (const QuestVarEntry& e : file.entries) {
        out.WriteInt8(e.index);
        out.WriteInt8(e.scope);
    }
    out.WriteBytes(file.trailing);
    return true;
}

std::vector<uint8_t> buildQuestVar(const QuestVarFile& file) {
    OutputStream out;
    // A successful result holds at least the two count bytes, so an empty vector means failure.
    if (!writeQuestVar(file, out)) return {};
    return out.bytes();
}

bool readQuestVar(const uint8_t* data, size_t size, QuestVarFile& out, std::string& error) {
    out = QuestVarFile();
    fw::InputStream s(data, size);
    const int n = s.ReadJInt16();
    // Checked before the resize, so a bad count allocates nothing: a count of 10 needs 20 bytes
    // left.
    if (s.failed() || n < 0 || static_cast<uint64_t>(n) * 2 > s.remaining()) {
        error = "bad or truncated variable count";
        return false;
    }
    out.entries.resize(static_cast<size_t>(n));
    for (auto& e : out.entries) {
        e.index = s.ReadInt8();
        e.scope = s.ReadInt8();
    }
    out.trailing.assign(data + s.tell(), data + size);
    return true;
}

}  // namespace tools
