/*
 * Converts between the JSON source and the binary table in both directions, with fw::SpFile as the
 * model in the middle. Compiling goes from parseSpSource to writeSp; dumping goes from the
 * reader's own parser to spToJson. The dump then compiles its own text and compares the bytes, so
 * a change to the parser, the printer or the writer that breaks their agreement makes it fail
 * instead of printing a wrong source. Parsing stops at the first error.
 */
#include "SpSource.h"

#include <cmath>

#include "SourceJson.h"
#include "qelCore/tools/Tools.h"

namespace tools {

namespace {

using rapidjson::Value;
using json::text;

// A plain decimal number of at least 0: digits with at most one point among them.
bool plainDecimal(const std::string& s) {
    // "0.25" passes with three digits and one point, and so do ".5" and "5.". A lone "." fails for
    // want of a digit, "1.2.3" for its two points, and a sign or an exponent at the character
    // itself.
    size_t digits = 0, points = 0;
    for (char c : s) {
        if (c >= '0' && c <= '9') ++digits;
        else if (c == '.') ++points;
        else return false;
    }
    return digits > 0 && points <= 1;
}

// Used for box sides and sound ids alike. The failure line uses the comma operator: it assigns
// error, then returns false, a pattern repeated throughout these parsers. The type test comes
// first because GetInt64 may only be called on a value that fits it.
bool int16At(const Value& v, const std::string& where, int16_t& out, std::string& error) {
    if (!v.IsInt64() || v.GetInt64() < -32768 || v.GetInt64() > 32767)
        return error = where + ": must be a whole number in -32768..32767", false;
    out = int16_t(v.GetInt64());
    return true;
}

// An absent box is a success that leaves out untouched, so the action keeps the values it was
// created with. On a bad element the earlier sides have already been stored.
bool boxAt(const Value& obj, const char* key, const std::string& where, int16_t out[4], std::string& error) {
    auto m = obj.FindMember(key);
    if (m == obj.MemberEnd()) return true;
    const std::string w = where + " \"" + key + "\"";
    if (!m->value.IsArray() || m->value.Size() != 4) return error = w + ": must be [left, top, right, bottom]", false;
    for (rapidjson::SizeType i = 0; i < 4; ++i)
        if (!int16At(m->value[i], w + "[" + std::to_string(i) + "]", out[i], error)) return false;
    return true;
}

bool nameAt(const Value& obj, const std::string& where, std::string& out, std::string& error) {
    auto m = obj.FindMember("animation");
    if (m == obj.MemberEnd() || !m->value.IsString() || m->value.GetStringLength() == 0)
        return error = where + ": needs a non-empty \"animation\"", false;
    out = text(m->value);
    return true;
}

// Has three outcomes: absent gives true with a null out, a usable list gives true with a pointer
// into doc, and anything else gives false. The pointer is valid only while doc lives and is not
// changed.
bool listAt(const Value& doc, const char* key, const std::string& sourceName, const Value*& out, std::string& error) {
    out = nullptr;
    auto m = doc.FindMember(key);
    if (m == doc.MemberEnd()) return true;
    if (!m->value.IsArray()) return error = sourceName + ": \"" + key + "\" must be a list", false;
    // writeSp stores these counts as signed 16-bit numbers; refusing here lets the message name
    // the source and its key.
    if (m->value.Size() > 32767) return error = sourceName + ": more than 32767 \"" + key + "\"", false;
    out = &m->value;
    return true;
}

std::string ints(const int16_t v[4]) {
    return "[" + std::to_string(v[0]) + ", " + std::to_string(v[1]) + ", " + std::to_string(v[2]) + ", " +
           std::to_string(v[3]) + "]";
}

// Tells spToJson which boxes to leave out. A box written in a source as [0, 0, 0, 0] therefore
// disappears when printed.
bool zero(const int16_t v[4]) { return !v[0] && !v[1] && !v[2] && !v[3]; }

}  // namespace

// Resets out at the start and appends entries as they pass, so after a failure it may hold the
// entries before the faulty one. Callers should use it only when the result is true.
bool parseSpSource(const std::string& source, const std::string& sourceName, fw::SpFile& out, std::string& error) {
    out = fw::SpFile();
    rapidjson::Document doc;
    // The order matters: the format and key checks need the object that parseJson has established.
    if (!json::parseJson(source, sourceName, doc, error) || !json::checkFormat(doc, "sp", sourceName, error) ||
        !json::onlyKeys(doc, {"format", "sounds", "actions"}, sourceName, error))
        return false;
    const Value* sounds = nullptr;
    const Value* actions = nullptr;
    if (!listAt(doc, "sounds", sourceName, sounds, error) || !listAt(doc, "actions", sourceName, actions, error))
        return false;
    // A null pointer means the key was absent, and the loop then does not run.
    for (rapidjson::SizeType i = 0; sounds && i < sounds->Size(); ++i) {
        const Value& s = (*sounds)[i];
        const std::string where = sourceName + ": sounds[" + std::to_string(i) + "]";
        if (!s.IsObject()) return error = where + ": must be an object", false;
        if (!json::onlyKeys(s, {"animation", "frames"}, where, error)) return false;
        fw::SpFile::SoundAnimation a;
        if (!nameAt(s, where, a.animation, error)) return false;
        auto frames = s.FindMember("frames");
        if (frames == s.MemberEnd() || !frames->value.IsArray())
            return error = where + ": needs \"frames\", a list of [time, sound id]", false;
        if (frames->value.Size() > 32767) return error = where + ": more than 32767 frames", false;
        for (rapidjson::SizeType f = 0; f < frames->value.Size(); ++f) {
            const Value& fr = frames->value[f];
            const std::string at = where + " frame " + std::to_string(f);
            // The tests rely on short-circuiting: the size may be asked only of an array, and
            // element 0 only once there are two elements.
            if (!fr.IsArray() || fr.Size() != 2 || !fr[0].IsString())
                return error = at + ": must be [\"time\", sound id]", false;
            fw::SpFile::SoundFrame frame;
            frame.timeText = text(fr[0]);
            // The text is checked before conversion so that toFloat only gets digits and a point.
            // The text itself is kept beside the number because it is what writeSp stores.
            if (!plainDecimal(frame.timeText))
                return error = at + ": time \"" + frame.timeText + "\" is not a decimal number of seconds", false;
            frame.time = fw::Tools::toFloat(frame.timeText);
            // A long enough run of digits passes plainDecimal yet exceeds the range of a float,
            // which ends near 3.4e38.
            if (!std::isfinite(frame.time)) return error = at + ": time \"" + frame.timeText + "\" is too large", false;
            if (!int16At(fr[1], at + " sound id", frame.soundId, error)) return false;
            a.frames.push_back(frame);
        }
        out.sounds.push_back(std::move(a));
    }
    for (rapidjson::SizeType i = 0; actions && i < actions->Size(); ++i) {
        const Value& a = (*actions)[i];
        const std::string where = sourceName + ": actions[" + std::to_string(i) + "]";
        if (!a.IsObject()) return error = where + ": must be an object", false;
        if (!json::onlyKeys(a, {"animation", "attackBox", "collisionBox"}, where, error)) return false;
        fw::SpFile::Action action;
        if (!nameAt(a, where, action.animation, error) || !boxAt(a, "attackBox", where, action.attack, error) ||
            !boxAt(a, "collisionBox", where, action.collision, error))
            return false;
        out.actions.push_back(std::move(action));
    }
    return true;
}

bool compileSpSource(const std::string& source, const std::string& sourceName, std::vector<uint8_t>& out,
                     std::string& error) {
    out.clear();
    fw::SpFile file;
    if (!parseSpSource(source, sourceName, file, error)) return false;
    // Parser messages already begin with the source name, while those of writeSp do not, so it is
    // added here. Over-long names and time texts first show up at this step, since the parser
    // limits only the number of entries.
    if (!writeSp(file, out, error)) return error = sourceName + ": " + error, false;
    return true;
}

// Does no checking of its own; dumpSp proves the text by compiling it. A sound animation without
// frames still prints "frames": [], because the parser demands that key, whereas an empty
// top-level list can be dropped.
std::string spToJson(const fw::SpFile& file) {
    std::string o = "{\n  \"format\": \"sp\"";
    if (!file.sounds.empty()) {
        std::vector<std::string> items;
        for (const fw::SpFile::SoundAnimation& s : file.sounds) {
            std::vector<std::string> frames;
            // Prints the stored text and not the float, so "0.50" stays "0.50" and the bytes match
            // when compiled again.
            for (const fw::SpFile::SoundFrame& f : s.frames)
                frames.push_back("[" + json::quote(f.timeText) + ", " + std::to_string(f.soundId) + "]");
            items.push_back("{\"animation\": " + json::quote(s.animation) +
                            ", \"frames\": " + json::listBlock(frames, "    ") + "}");
        }
        o += ",\n  \"sounds\": " + json::listBlock(items, "  ");
    }
    if (!file.actions.empty()) {
        std::vector<std::string> items;
        for (const fw::SpFile::Action& a : file.actions) {
            std::string s = "{\"animation\": " + json::quote(a.animation);
            if (!zero(a.attack)) s += ", \"attackBox\": " + ints(a.attack);
            if (!zero(a.collision)) s += ", \"collisionBox\": " + ints(a.collision);
            items.push_back(s + "}");
        }
        o += ",\n  \"actions\": " + json::listBlock(items, "  ");
    }
    return o + "\n}\n";
}

bool dumpSp(const std::vector<uint8_t>& bytes, std::string& out, std::string& error) {
    out.clear();
    fw::SpFile file;
    if (!fw::SpFile::parse(bytes.data(), bytes.size(), file, error)) return false;
    std::vector<uint8_t> again;
    if (!writeSp(file, again, error)) return false;
    // Parsing can succeed while ignoring part of the input. Writing the model again and comparing
    // exposes whatever the model did not keep.
    if (again != bytes) {
        error = "the file has bytes a source cannot hold (a negative count or bytes after the last record)";
        return false;
    }
    std::string source = spToJson(file), why;
    // A file can survive the first comparison and still break the stricter source rules, for
    // example with an empty animation name or a time of "-1". Here why receives the parser's
    // reason, which is then wrapped in the final message.
    if (!compileSpSource(source, "the dump", again, why) || again != bytes) {
        error = "the file holds what a source refuses (" + why + ")";
        return false;
    }
    // Set only after both comparisons, so out stays empty on each failure path.
    out = std::move(source);
    return true;
}

}  // namespace tools
