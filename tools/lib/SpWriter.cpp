/*
 * Flattens an fw::SpFile into 16-bit numbers and strings, and builds small models in code. writeSp
 * checks each count before casting it and copies the stream to bytes only at the end, so a failure
 * leaves bytes empty. spBytes depends on this to report failure without an error string.
 */
#include "SpWriter.h"

#include "OutputStream.h"
#include "qelCore/tools/Tools.h"

namespace tools {

namespace {
// The largest signed 16-bit value; a count of 32768 cast to int16_t would turn into -32768.
constexpr size_t kMaxCount = 32767;
}

bool writeSp(const fw::SpFile& file, std::vector<uint8_t>& bytes, std::string& error) {
    bytes.clear();
    // Returns true on failure, the opposite sense to the text helper below, so the two are
    // combined as tooMany(...) || !text(...).
    auto tooMany = [&](const std::string& what, size_t n) {
        if (n <= kMaxCount) return false;
        error = what + ": " + std::to_string(n) + " entries, at most " + std::to_string(kMaxCount);
        return true;
    };
    auto text = [&](OutputStream& out, const std::string& s, const std::string& what) {
        if (out.WriteStringUTF8(s)) return true;
        error = what + " is longer than " + std::to_string(kMaxCount) + " bytes";
        return false;
    };
    if (tooMany("sound animations", file.sounds.size()) || tooMany("actions", file.actions.size())) return false;
    OutputStream out;
    out.WriteJInt16(int16_t(file.sounds.size()));
    for (size_t i = 0; i < file.sounds.size(); ++i) {
        const fw::SpFile::SoundAnimation& s = file.sounds[i];
        const std::string where = "sound animation " + std::to_string(i);
        if (tooMany(where + " frames", s.frames.size()) || !text(out, s.animation, where + " name")) return false;
        out.WriteJInt16(int16_t(s.frames.size()));
        for (const fw::SpFile::SoundFrame& f : s.frames) {
            // Only the text of the time is stored; f.time is derived from it and never reaches the
            // file.
            if (!text(out, f.timeText, where + " time")) return false;
            out.WriteJInt16(f.soundId);
        }
    }
    out.WriteJInt16(int16_t(file.actions.size()));
    for (size_t i = 0; i < file.actions.size(); ++i) {
        const fw::SpFile::Action& a = file.actions[i];
        if (!text(out, a.animation, "action " + std::to_string(i) + " name")) return false;
        for (int16_t v : a.attack) out.WriteJInt16(v);
        for (int16_t v : a.collision) out.WriteJInt16(v);
    }
    bytes = out.bytes();
    return true;
}

fw::SpFile::Action spAction(const std::string& animation, int16_t attackL, int16_t attackT, int16_t attackR,
                            int16_t attackB, int16_t collisionL, int16_t collisionT, int16_t collisionR,
                            int16_t collisionB) {
    fw::SpFile::Action a;
    a.animation = animation;
    const int16_t at[4] = {attackL, attackT, attackR, attackB}, co[4] = {collisionL, collisionT, collisionR, collisionB};
    for (int i = 0; i < 4; ++i) {
        a.attack[i] = at[i];
        a.collision[i] = co[i];
    }
    return a;
}

// Applies none of the source parser's checks, so a fixture can hold a time text that parseSpSource
// would refuse.
fw::SpFile::SoundAnimation spSounds(const std::string& animation,
                                    const std::vector<std::pair<std::string, int16_t>>& frames) {
    fw::SpFile::SoundAnimation s;
    s.animation = animation;
    for (const auto& f : frames) {
        fw::SpFile::SoundFrame frame;
        frame.timeText = f.first;
        frame.time = fw::Tools::toFloat(f.first);
        frame.soundId = f.second;
        s.frames.push_back(frame);
    }
    return s;
}

// Empty is an unambiguous sign of failure, since even a model without entries produces two 16-bit
// counts, four bytes in all.
std::vector<uint8_t> spBytes(const fw::SpFile& file) {
    std::vector<uint8_t> bytes;
    std::string error;
    writeSp(file, bytes, error);
    return bytes;
}

}  // namespace tools
