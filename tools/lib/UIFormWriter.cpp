/*
 * Turns the form layout and the widget control records into counted binary streams and reads such
 * bytes back into the same structs. Counts are 16-bit and stand ahead of their items with no
 * markers between records, so a writer and its reader must walk the fields in the same order. Each
 * writer fills a local stream and hands the bytes over once everything has fitted; each reader
 * clears its target first and accepts the data only if it ends with the last record. In the
 * control file the schemas come first, because they tell the reader how to decode the values that
 * follow.
 */
#include "UIFormWriter.h"

#include "OutputStream.h"
#include "qelCore/base/InputStream.h"

namespace tools {

namespace {

// The limit is tested before the cast to a signed 16-bit number: 40000 would turn into -25536, and
// the readers below take a count under 1 as an empty list.
bool count(OutputStream& o, size_t n, const char* what, std::string& error) {
    if (n > OutputStream::kMaxCount) {
        error = std::string("too many ") + what;
        return false;
    }
    o.WriteJInt16(static_cast<int16_t>(n));
    return true;
}

// The error quotes at most the first 40 bytes, since a refused text is very long by definition.
bool text(OutputStream& o, const std::string& s, std::string& error) {
    if (!o.WriteStringUTF8(s)) {
        error = "text longer than 32767 bytes: " + s.substr(0, 40);
        return false;
    }
    return true;
}

}  // namespace

bool writeUILayoutFile(const UILayoutFile& f, std::vector<uint8_t>& out, std::string& error) {
    OutputStream o;
    if (!count(o, f.animations.size(), "animation names", error)) return false;
    for (const std::string& a : f.animations)
        if (!text(o, a, error)) return false;
    if (!count(o, f.groups.size(), "groups", error)) return false;
    for (const UIGroupRecord& g : f.groups) {
        // A group's name comes after its values, whereas a form's name comes between its element
        // count and its elements; the reader depends on both orders.
        if (!count(o, g.values.size(), "group values", error)) return false;
        for (int16_t v : g.values) o.WriteJInt16(v);
        if (!text(o, g.name, error)) return false;
    }
    if (!count(o, f.forms.size(), "forms", error)) return false;
    for (const UIFormRecord& form : f.forms) {
        if (!count(o, form.elements.size(), "elements", error)) return false;
        if (!text(o, form.name, error)) return false;
        for (const UIElementRecord& e : form.elements) {
            if (!text(o, e.name, error) || !text(o, e.parent, error)) return false;
            // The three extra values exist in the stream only when value 0 is 3, so an element
            // takes 22 or 25 numbers. The reader makes the same choice from value 0, and changing
            // one side alone would shift everything after the element.
            const int n = e.values[0] == 3 ? 25 : 22;
            for (int i = 0; i < n; ++i) o.WriteJInt16(e.values[i]);
        }
    }
    // out is assigned only here, so a failed write leaves the caller's bytes as they were.
    out = o.bytes();
    return true;
}

bool writeUIControlFile(const UIControlFile& f, std::vector<uint8_t>& out, std::string& error) {
    OutputStream o;
    if (!count(o, f.schemas.size(), "widget types", error)) return false;
    for (const UISchemaRecord& s : f.schemas) {
        if (!text(o, s.typeName, error)) return false;
        if (!count(o, s.kinds.size(), "fields", error)) return false;
        for (int16_t k : s.kinds) o.WriteJInt16(k);
    }
    if (!count(o, f.sections.size(), "form sections", error)) return false;
    for (const UIControlSection& sec : f.sections) {
        if (!text(o, sec.form, error)) return false;
        if (!count(o, sec.controls.size(), "controls", error)) return false;
        for (const UIControlRecord& c : sec.controls) {
            if (!text(o, c.name, error)) return false;
            o.WriteJInt16(static_cast<int16_t>(c.type));
            // A negative type ends the record without even a value count; the reader skips the
            // count under the same condition.
            if (c.type < 0) continue;
            if (!count(o, c.values.size(), "values", error)) return false;
            for (const UIFieldValue& v : c.values) {
                // The kind itself is not written. The reader takes it from the schema at the same
                // position, so each value's kind has to equal its schema kind: a kind 3 value (2
                // bytes) under a kind 2 field (4 bytes) would misalign the rest of the file.
                switch (v.kind) {
                    case 1:
                        if (!text(o, v.text, error)) return false;
                        break;
                    case 2:
                    case 5: o.WriteJInt32(static_cast<int32_t>(v.number)); break;
                    case 3:
                    case 6: o.WriteJInt16(static_cast<int16_t>(v.number)); break;
                    case 4: o.WriteJUInt32(static_cast<uint32_t>(v.number)); break;
                    // Such a value adds no bytes but is still part of the count above, which keeps
                    // later values at their field positions.
                    default: break;
                }
            }
        }
    }
    out = o.bytes();
    return true;
}

bool readUILayoutFile(const std::vector<uint8_t>& bytes, UILayoutFile& f, std::string& error) {
    fw::InputStream in(bytes.data(), bytes.size());
    f = UILayoutFile();
    // Reads a count and turns zero or a negative number into an empty list.
    auto n = [&] {
        const int v = in.ReadJInt16();
        return v < 1 ? 0 : v;
    };
    // The count is read once, as the loop starts. Testing failed() on every pass stops a damaged
    // count from filling the list long after the data has run out.
    for (int i = n(); i > 0 && !in.failed(); --i) f.animations.push_back(in.ReadStringUTF8());
    for (int i = n(); i > 0 && !in.failed(); --i) {
        UIGroupRecord g;
        for (int k = n(); k > 0 && !in.failed(); --k) g.values.push_back(in.ReadJInt16());
        g.name = in.ReadStringUTF8();
        f.groups.push_back(std::move(g));
    }
    for (int i = n(); i > 0 && !in.failed(); --i) {
        UIFormRecord form;
        // The element count has to be read before the name, as it precedes it in the stream, and
        // is kept for the loop below.
        const int e = n();
        form.name = in.ReadStringUTF8();
        for (int j = 0; j < e && !in.failed(); ++j) {
            UIElementRecord el;
            el.name = in.ReadStringUTF8();
            el.parent = in.ReadStringUTF8();
            for (int v = 0; v < 22; ++v) el.values[v] = in.ReadJInt16();
            // For other elements, values 22 to 24 keep the -1 set by the constructor.
            if (el.values[0] == 3)
                for (int v = 22; v < 25; ++v) el.values[v] = in.ReadJInt16();
            form.elements.push_back(std::move(el));
        }
        f.forms.push_back(std::move(form));
    }
    // Truncation shows up as a failed read, surplus data as remaining bytes. In both cases f
    // already holds the records read so far, so callers must go by the result.
    if (in.failed() || in.remaining() != 0) {
        error = in.failed() ? "the layout file is cut short" : "bytes after the last form";
        return false;
    }
    return true;
}

bool readUIControlFile(const std::vector<uint8_t>& bytes, UIControlFile& f, std::string& error) {
    fw::InputStream in(bytes.data(), bytes.size());
    f = UIControlFile();
    auto n = [&] {
        const int v = in.ReadJInt16();
        return v < 1 ? 0 : v;
    };
    for (int i = n(); i > 0 && !in.failed(); --i) {
        UISchemaRecord s;
        s.typeName = in.ReadStringUTF8();
        for (int k = n(); k > 0 && !in.failed(); --k) s.kinds.push_back(in.ReadJInt16());
        f.schemas.push_back(std::move(s));
    }
    for (int i = n(); i > 0 && !in.failed(); --i) {
        UIControlSection sec;
        sec.form = in.ReadStringUTF8();
        for (int c = n(); c > 0 && !in.failed(); --c) {
            UIControlRecord r;
            r.name = in.ReadStringUTF8();
            r.type = in.ReadJInt16();
            if (r.type >= 0) {
                // The type indexes the schema list read above, so it is checked before the lookup;
                // with 4 schemas the valid types are 0 to 3.
                if (static_cast<size_t>(r.type) >= f.schemas.size()) {
                    error = "control \"" + r.name + "\" has type " + std::to_string(r.type) + " past the schemas";
                    return false;
                }
                const auto& kinds = f.schemas[r.type].kinds;
                const int v = n();
                // Fewer values than fields is valid, since a record may stop early: a count of 3
                // for a type with 5 fields reads kinds 0 to 2 and leaves r.values with 3 entries.
                // More values would index past the kinds.
                if (v > static_cast<int>(kinds.size())) {
                    error = "control \"" + r.name + "\" has more values than its type has fields";
                    return false;
                }
                for (int k = 0; k < v; ++k) {
                    UIFieldValue fv;
                    fv.kind = kinds[k];
                    switch (fv.kind) {
                        case 1: fv.text = in.ReadStringUTF8(); break;
                        case 2:
                        case 5: fv.number = in.ReadJInt32(); break;
                        case 3:
                        case 6: fv.number = in.ReadJInt16(); break;
                        // The 64-bit number keeps an unsigned value positive: 0xFF000000 stays
                        // 4278190080.
                        case 4: fv.number = in.ReadJUInt32(); break;
                        default: break;
                    }
                    r.values.push_back(std::move(fv));
                }
            }
            sec.controls.push_back(std::move(r));
        }
        f.sections.push_back(std::move(sec));
    }
    if (in.failed() || in.remaining() != 0) {
        error = in.failed() ? "the control file is cut short" : "bytes after the last form section";
        return false;
    }
    return true;
}

}  // namespace tools
