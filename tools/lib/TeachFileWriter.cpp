/*
 * Writes and reads tutorial data that carries its own schema: the step types with their kinds come
 * first, then the teaches, whose values bear no tags. Both directions ask teachFieldKind how each
 * value is stored, so their two switches must treat every kind alike; a difference in width would
 * shift all that follows. Errors name the teach, step or field, and the reader adds the byte
 * position.
 */
#include "TeachFileWriter.h"

#include "engine/base/Fail.h"
#include "qelCore/base/InputStream.h"

namespace tools {

namespace {
bool fits16(int32_t v) {
    return v >= -32768 && v <= 32767;
}
}  // namespace

// The answer 0 leads to the default branch of both switches, where nothing is written or read. For
// a type with kinds {1, 2}, field 1 gives 2 and field 2 gives 0.
int teachFieldKind(const TeachFile& file, int sourceType, size_t field) {
    // The sign is tested before the cast, as a negative number would become a huge size_t.
    if (sourceType < 0 || static_cast<size_t>(sourceType) >= file.types.size()) return 0;
    const auto& kinds = file.types[static_cast<size_t>(sourceType)].kinds;
    return field < kinds.size() ? kinds[field] : 0;
}

// Writes straight into the caller's stream, so a failure midway leaves the bytes written so far in
// it. The caller has to discard them, as buildTeachFile does with its local stream.
bool writeTeachFile(const TeachFile& file, OutputStream& out, std::string* error) {
    if (file.types.size() > OutputStream::kMaxCount)
        return GD_FAIL_KEEP("teach writer", error, "more than 32767 step types");
    if (file.teaches.size() > OutputStream::kMaxCount)
        return GD_FAIL_KEEP("teach writer", error, "more than 32767 teaches");
    out.WriteJInt16(static_cast<int16_t>(file.types.size()));
    for (size_t i = 0; i < file.types.size(); ++i) {
        const TeachStepType& type = file.types[i];
        if (type.kinds.size() > OutputStream::kMaxCount)
            return GD_FAIL_KEEP("teach writer", error, "step type %zu: too many kinds", i);
        if (!out.WriteStringUTF8(type.name))
            return GD_FAIL_KEEP("teach writer", error, "step type %zu: name too long", i);
        out.WriteJInt16(static_cast<int16_t>(type.kinds.size()));
        for (int16_t k : type.kinds) out.WriteJInt16(k);
    }
    out.WriteJInt16(static_cast<int16_t>(file.teaches.size()));
    for (size_t t = 0; t < file.teaches.size(); ++t) {
        const auto& steps = file.teaches[t];
        const std::string at = "teach " + std::to_string(t);
        if (steps.size() > OutputStream::kMaxCount)
            return GD_FAIL_KEEP("teach writer", error, "%s: more than 32767 steps", at.c_str());
        out.WriteJInt16(static_cast<int16_t>(steps.size()));
        for (size_t s = 0; s < steps.size(); ++s) {
            const TeachStep& step = steps[s];
            const std::string sat = at + " step " + std::to_string(s);
            // Without this test teachFieldKind would answer 0 for each field, and the step would
            // be written with a count but no values.
            if (step.sourceType < 0 || static_cast<size_t>(step.sourceType) >= file.types.size())
                return GD_FAIL_KEEP("teach writer", error, "%s: step type %d is not in the schema",
                                    sat.c_str(), step.sourceType);
            if (step.fields.size() > OutputStream::kMaxCount)
                return GD_FAIL_KEEP("teach writer", error, "%s: more than 32767 fields", sat.c_str());
            out.WriteJInt16(step.sourceType);
            // An override of 0 or more replaces only the stored count; the loop below still writes
            // the real fields. With two fields and an override of 5 the file says 5 but holds two,
            // which gives a fixture a deliberate mismatch.
            out.WriteJInt16(static_cast<int16_t>(step.fieldCountOverride >= 0
                                                     ? step.fieldCountOverride
                                                     : static_cast<int>(step.fields.size())));
            for (size_t f = 0; f < step.fields.size(); ++f) {
                const TeachField& v = step.fields[f];
                const std::string fat = sat + " field " + std::to_string(f);
                switch (teachFieldKind(file, step.sourceType, f)) {
                    case 1:
                    // Both kinds take four bytes and differ only in meaning; hundredths are stored
                    // as they stand, with no scaling here.
                    case 4:
                        out.WriteJInt32(v.a);
                        break;
                    case 2:
                        if (!out.WriteStringUTF8(v.text))
                            return GD_FAIL_KEEP("teach writer", error, "%s: text longer than 32767 bytes",
                                                fat.c_str());
                        break;
                    case 3:
                        out.WriteJInt32(v.a);
                        out.WriteJInt32(v.b);
                        out.WriteJInt32(v.c);
                        out.WriteJInt32(v.d);
                        break;
                    case 5:
                        // TeachField holds 32-bit numbers, so the range is checked before
                        // narrowing: 40000 would otherwise be stored as -25536.
                        if (!fits16(v.a) || !fits16(v.b))
                            return GD_FAIL_KEEP("teach writer", error,
                                                "%s: animation values outside -32768..32767", fat.c_str());
                        out.WriteJInt16(static_cast<int16_t>(v.a));
                        out.WriteJInt16(static_cast<int16_t>(v.b));
                        break;
                    case 6:
                    case 8:
                        if (!fits16(v.a))
                            return GD_FAIL_KEEP("teach writer", error, "%s: value outside -32768..32767",
                                                fat.c_str());
                        out.WriteJInt16(static_cast<int16_t>(v.a));
                        break;
                    case 7:
                        out.WriteJInt32(v.a);
                        out.WriteJInt32(v.b);
                        break;
                    // The field takes no bytes but still counts in the number written above. Three
                    // fields on a type with two known kinds give a count of 3 followed by two
                    // values.
                    default:
                        break;
                }
            }
        }
    }
    // Puts back what readTeachFile kept after the last teach, so such a file can be written again
    // with the same ending.
    out.WriteBytes(file.trailing);
    return true;
}

// An empty result means failure, because even a file without types or teaches has its two 16-bit
// counts.
std::vector<uint8_t> buildTeachFile(const TeachFile& file) {
    OutputStream out;
    if (!writeTeachFile(file, out)) return {};
    return out.bytes();
}

// Fills out as it goes, so after a failure it holds the part read up to then. The types must be
// complete before the first teach, since the fields are decoded through out itself.
bool readTeachFile(const uint8_t* data, size_t size, TeachFile& out, std::string& error) {
    out = TeachFile();
    fw::InputStream in(data, size);
    const int typeCount = in.ReadJInt16();
    if (in.failed() || typeCount < 0)
        return GD_FAIL_KEEP("teach file", &error, "bad step type count at byte %lu", in.tell());
    for (int i = 0; i < typeCount; ++i) {
        TeachStepType type;
        type.name = in.ReadStringUTF8();
        const int n = in.ReadJInt16();
        // Each kind takes two bytes, so a count that cannot fit is refused before the loop: 1000
        // kinds need 2000 bytes and fail with 500 left. The sign test comes first because the cast
        // would turn a negative count into a huge one.
        if (in.failed() || n < 0 || static_cast<uint64_t>(n) * 2 > in.remaining())
            return GD_FAIL_KEEP("teach file", &error, "step type %d: bad kinds at byte %lu", i, in.tell());
        for (int k = 0; k < n; ++k) type.kinds.push_back(in.ReadJInt16());
        out.types.push_back(std::move(type));
    }
    const int teachCount = in.ReadJInt16();
    // A teach takes at least the two bytes of its step count, which gives a lower bound for the
    // space needed.
    if (in.failed() || teachCount < 0 || static_cast<uint64_t>(teachCount) * 2 > in.remaining())
        return GD_FAIL_KEEP("teach file", &error, "bad teach count at byte %lu", in.tell());
    for (int t = 0; t < teachCount; ++t) {
        const int stepCount = in.ReadJInt16();
        // The smallest step is four bytes, its source type and its field count.
        if (in.failed() || stepCount < 0 || static_cast<uint64_t>(stepCount) * 4 > in.remaining())
            return GD_FAIL_KEEP("teach file", &error, "teach %d: bad step count at byte %lu", t, in.tell());
        std::vector<TeachStep> steps;
        for (int s = 0; s < stepCount; ++s) {
            TeachStep step;
            step.sourceType = in.ReadJInt16();
            const int fields = in.ReadJInt16();
            const std::string at = "teach " + std::to_string(t) + " step " + std::to_string(s);
            // There is no test against the remaining bytes here, since fields without a known kind
            // take none and a large count can be valid. The 16-bit count itself limits the resize
            // below to 32767 fields.
            if (in.failed() || fields < 0)
                return GD_FAIL_KEEP("teach file", &error, "%s: bad field count at byte %lu", at.c_str(),
                                    in.tell());
            if (step.sourceType < 0 || step.sourceType >= typeCount)
                return GD_FAIL_KEEP("teach file", &error, "%s: step type not in the schema at byte %lu",
                                    at.c_str(), in.tell());
            // Creates the fields with zeros and empty text, so those that have no stored value
            // still exist and the count survives being written again.
            step.fields.resize(static_cast<size_t>(fields));
            for (size_t f = 0; f < step.fields.size(); ++f) {
                TeachField& v = step.fields[f];
                switch (teachFieldKind(out, step.sourceType, f)) {
                    case 1:
                    case 4:
                        v.a = in.ReadJInt32();
                        break;
                    case 2:
                        v.text = in.ReadStringUTF8();
                        break;
                    case 3:
                        v.a = in.ReadJInt32();
                        v.b = in.ReadJInt32();
                        v.c = in.ReadJInt32();
                        v.d = in.ReadJInt32();
                        break;
                    case 5:
                        // The 16-bit values are widened with their sign, so they pass the writer's
                        // range check unchanged.
                        v.a = in.ReadJInt16();
                        v.b = in.ReadJInt16();
                        break;
                    case 6:
                    case 8:
                        v.a = in.ReadJInt16();
                        break;
                    case 7:
                        v.a = in.ReadJInt32();
                        v.b = in.ReadJInt32();
                        break;
                    default:
                        break;
                }
                // Checked after each field so that a file cut short stops at the first value it
                // lacks and the message can name that field.
                if (in.failed())
                    return GD_FAIL_KEEP("teach file", &error, "%s field %zu: cut short at byte %lu",
                                        at.c_str(), f, in.tell());
            }
            // fieldCountOverride keeps its default of -1, so writing this step again stores the
            // real number of fields.
            steps.push_back(std::move(step));
        }
        out.teaches.push_back(std::move(steps));
    }
    // Keeps everything from the current position to the end; when nothing is left the range is
    // empty and so is trailing.
    out.trailing.assign(data + in.tell(), data + size);
    return true;
}

}  // namespace tools
