/*
 * Turns an ActorFile into the bytes of a clip animation file and back, and builds small ActorFiles
 * from code. The writer and the reader walk the same sections in the same order with the same
 * field widths, so a change to one needs the same change in the other. Pictures and actions refer
 * to runs in the flat layer and sequence lists by a count and a first index; layOut derives those
 * first indexes from the counts and isLaidOut tests them. The writer emits the indexes as it finds
 * them, so code that fills an ActorFile by hand calls layOut first, as ActorBuilder::bytes does.
 */
#include "ActorWriter.h"

#include "OutputStream.h"
#include "qelCore/base/InputStream.h"

namespace tools {

// Running sums over the counts: layer counts 2, 3, 1 give first layers 0, 2, 5 and a pictureEnd of
// 6. The layers and sequences themselves are neither read nor moved, so they must already stand in
// the order of their pictures and actions.
void layOut(ActorFile& f) {
    uint32_t layer = 0;
    for (ActorPicture& p : f.pictures) {
        p.firstLayer = uint16_t(layer);
        layer += p.layerCount;
    }
    f.pictureEnd = uint16_t(layer);
    int32_t seq = 0;
    for (ActorAction& a : f.actions) {
        a.firstSequence = int16_t(seq);
        seq += a.sequenceCount;
    }
    f.actionEnd = int16_t(seq);
}

// Repeats layOut's sums without changing anything, and also requires the totals to equal the
// number of layers and sequences present, so entries that belong to no run make it false. The sums
// stay in wide integers: with 65536 layers pictureEnd would hold 0 and the comparison fails
// instead of matching by wraparound.
bool isLaidOut(const ActorFile& f) {
    uint32_t layer = 0;
    for (const ActorPicture& p : f.pictures) {
        if (p.firstLayer != layer) return false;
        layer += p.layerCount;
    }
    if (f.pictureEnd != layer || layer != f.layers.size()) return false;
    int32_t seq = 0;
    for (const ActorAction& a : f.actions) {
        if (a.firstSequence != seq) return false;
        seq += a.sequenceCount;
    }
    return f.actionEnd == seq && size_t(seq) == f.sequences.size();
}

// Builds the file in a local stream and assigns bytes only at the end, so a failure leaves the
// caller's vector as it was. The first and end indexes are written unchecked, which lets an
// unusual layout survive a read and a write.
bool writeActor(const ActorFile& f, std::vector<uint8_t>& bytes, std::string& error) {
    // Returns true when the limit is exceeded, with the message already set, so the caller only
    // has to return false. Each limit is the largest value of the count field written later: 255
    // for an unsigned byte, 127 for a signed one, 65535 and 32767 for the 16-bit ones.
    auto tooMany = [&](const char* what, size_t n, size_t max) {
        if (n <= max) return false;
        error = std::string(what) + ": " + std::to_string(n) + " entries, at most " + std::to_string(max);
        return true;
    };
    if (tooMany("images", f.images.size(), 255) || tooMany("clips", f.clips.size(), 65535) ||
        tooMany("reserved block A", f.reservedA1.size(), 32767) || tooMany("reserved block B", f.reservedB.size(), 32767) ||
        tooMany("pictures", f.pictures.size(), 65535) || tooMany("layers", f.layers.size(), 65535) ||
        tooMany("actions", f.actions.size(), 32767) || tooMany("sequences", f.sequences.size(), 32767) ||
        tooMany("collision boxes", f.collisionBoxes.size(), 32767) ||
        tooMany("attack boxes", f.attackBoxes.size(), 32767) ||
        tooMany("reserved block C", (f.reservedC.size() + 4) / 5, 32767) || tooMany("effects", f.effects.size(), 32767))
        return false;
    OutputStream out;
    out.WriteInt8(f.header);
    out.WriteUInt8(uint8_t(f.images.size()));
    for (const ActorImage& im : f.images) {
        if (tooMany("suits", im.suits.size(), 127)) return false;
        // The comma operator sets the message first and then yields false as the return value.
        if (!out.WriteStringUTF8(im.name)) return error = "image name too long: " + im.name, false;
        out.WriteInt8(int8_t(im.suits.size()));
        for (const std::string& s : im.suits)
            if (!out.WriteStringUTF8(s)) return error = "suit name too long: " + s, false;
    }
    out.WriteJUInt16(uint16_t(f.clips.size()));
    for (const ActorClip& c : f.clips) {
        out.WriteInt8(c.image);
        out.WriteJInt16(c.x);
        out.WriteJInt16(c.y);
        out.WriteJInt16(c.width);
        out.WriteJInt16(c.height);
    }
    out.WriteJInt16(int16_t(f.reservedA1.size()));
    for (int8_t v : f.reservedA1) out.WriteInt8(v);
    // The second list has one entry more than the first and no count of its own, so the loop runs
    // to n inclusive: even with n = 0 one value is written. Missing entries become 0 and surplus
    // ones are dropped, because the reader derives the length from n.
    for (size_t i = 0; i <= f.reservedA1.size(); ++i) out.WriteJInt16(i < f.reservedA2.size() ? f.reservedA2[i] : 0);
    out.WriteJInt16(int16_t(f.reservedB.size()));
    for (int32_t v : f.reservedB) out.WriteJInt32(v);

    out.WriteJUInt16(uint16_t(f.pictures.size()));
    for (const ActorPicture& p : f.pictures) {
        out.WriteUInt8(p.collisionBox);
        out.WriteUInt8(p.attackBox);
    }
    // The picture table is stored by column: the box pairs of all pictures, then all layer counts,
    // then all first layers. Merging these loops would interleave the columns and change the
    // format.
    for (const ActorPicture& p : f.pictures) out.WriteUInt8(p.layerCount);
    for (const ActorPicture& p : f.pictures) out.WriteJUInt16(p.firstLayer);
    // Closes the first-layer column, which thus has one entry more than there are pictures. The
    // action table below ends in the same way with actionEnd.
    out.WriteJUInt16(f.pictureEnd);

    out.WriteJUInt16(uint16_t(f.layers.size()));
    for (const ActorLayer& l : f.layers) {
        out.WriteInt8(l.transform);
        out.WriteJUInt16(l.clip);
        out.WriteJInt16(l.x);
        out.WriteJInt16(l.y);
        out.WriteJInt16(l.reserved1);
        out.WriteJInt16(l.reserved2);
        out.WriteJInt16(l.effect);
        out.WriteJInt16(l.reserved3);
    }

    out.WriteJInt16(int16_t(f.actions.size()));
    for (const ActorAction& a : f.actions) out.WriteUInt8(a.reserved);
    for (const ActorAction& a : f.actions) out.WriteUInt8(a.sequenceCount);
    for (const ActorAction& a : f.actions) out.WriteJInt16(a.firstSequence);
    out.WriteJInt16(f.actionEnd);

    out.WriteJInt16(int16_t(f.sequences.size()));
    for (const ActorSequence& s : f.sequences) {
        // These two lists belong to a single sequence, so their sizes are checked here and not
        // with the file-wide counts above.
        if (tooMany("custom values", s.custom.size(), 32767) || tooMany("zones", s.zones.size(), 32767)) return false;
        for (int16_t b : s.base) out.WriteJInt16(b);
        out.WriteUInt8(s.duration);
        out.WriteJInt16(s.picture);
        out.WriteJInt16(s.sound);
        out.WriteJInt16(s.reserved4);
        out.WriteJInt16(s.reserved5);
        out.WriteJInt16(int16_t(s.custom.size()));
        for (const auto& c : s.custom) {
            out.WriteJInt16(c.first);
            out.WriteJInt16(c.second);
        }
        out.WriteJInt16(int16_t(s.zones.size()));
        for (const ActorZone& z : s.zones) {
            out.WriteJInt16(z.id);
            out.WriteJInt16(z.x);
            out.WriteJInt16(z.y);
            out.WriteJInt16(z.width);
            out.WriteJInt16(z.height);
        }
    }

    // Both counts come before both lists, so the reader knows the two sizes before it meets the
    // first box.
    out.WriteJInt16(int16_t(f.collisionBoxes.size()));
    out.WriteJInt16(int16_t(f.attackBoxes.size()));
    for (const auto* boxes : {&f.collisionBoxes, &f.attackBoxes})
        for (const ActorBox& b : *boxes) {
            out.WriteJInt16(b.left);
            out.WriteJInt16(b.top);
            out.WriteJInt16(b.right);
            out.WriteJInt16(b.bottom);
        }
    // Rounds up to whole blocks of five bytes: 7 bytes give (7 + 4) / 5 = 2 blocks, so ten bytes
    // are written, the last three of them 0. The count field holds blocks, not bytes.
    const size_t blocks = (f.reservedC.size() + 4) / 5;
    out.WriteJInt16(int16_t(blocks));
    for (size_t i = 0; i < blocks * 5; ++i) out.WriteUInt8(i < f.reservedC.size() ? f.reservedC[i] : 0);

    out.WriteJInt16(int16_t(f.effects.size()));
    for (const ActorEffect& e : f.effects) {
        out.WriteJInt16(e.rotation);
        out.WriteJInt32(e.scaleX);
        out.WriteJInt32(e.scaleY);
        out.WriteJUInt32(e.color);
    }
    bytes = out.bytes();
    return true;
}

// Drops the error text. An empty result can only mean failure, since even an empty ActorFile
// yields its header and counts.
std::vector<uint8_t> writeActor(const ActorFile& f) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!writeActor(f, bytes, error)) bytes.clear();
    return bytes;
}

// Each count is tested against the bytes left before its list is resized or filled, so a damaged
// count cannot cause a huge allocation. Indexes between sections, such as a layer's clip, are not
// checked. On failure f keeps the sections read so far, so use it only after true.
bool readActor(const std::vector<uint8_t>& bytes, ActorFile& f, std::string& error) {
    f = ActorFile();
    fw::InputStream in(bytes.data(), static_cast<unsigned long>(bytes.size()));
    auto bad = [&](const char* what) {
        error = std::string("truncated or negative count in the ") + what;
        return false;
    };
    f.header = in.ReadInt8();
    f.images.resize(in.ReadUInt8());
    for (ActorImage& im : f.images) {
        im.name = in.ReadStringUTF8();
        const int n = in.ReadInt8();
        // A byte count of images is at most 255, so the list may be sized untested; the number of
        // suits is signed and needs the test for negatives.
        if (in.failed() || n < 0) return bad("images");
        for (int i = 0; i < n && !in.failed(); ++i) im.suits.push_back(in.ReadStringUTF8());
    }
    const uint64_t clips = in.ReadJUInt16();
    // A clip takes 9 bytes: one for the image and four 16-bit values. The count is unsigned, so no
    // negative case arises.
    if (in.failed() || clips * 9 > in.remaining()) return bad("clips");
    f.clips.resize(clips);
    for (ActorClip& c : f.clips) {
        c.image = in.ReadInt8();
        c.x = in.ReadJInt16();
        c.y = in.ReadJInt16();
        c.width = in.ReadJInt16();
        c.height = in.ReadJInt16();
    }
    const int a = in.ReadJInt16();
    // n single bytes plus n + 1 16-bit values make 3n + 2 bytes; n = 4 needs 14. The sign is
    // tested first, because a negative count turned into uint64_t would become enormous.
    if (in.failed() || a < 0 || uint64_t(a) * 3 + 2 > in.remaining()) return bad("reserved block A");
    for (int i = 0; i < a; ++i) f.reservedA1.push_back(in.ReadInt8());
    for (int i = 0; i <= a; ++i) f.reservedA2.push_back(in.ReadJInt16());
    const int b = in.ReadJInt16();
    if (in.failed() || b < 0 || uint64_t(b) * 4 > in.remaining()) return bad("reserved block B");
    for (int i = 0; i < b; ++i) f.reservedB.push_back(in.ReadJInt32());
    const uint64_t p = in.ReadJUInt16();
    // Five bytes per picture over the three columns (2 + 1 + 2), plus 2 for the end entry.
    if (in.failed() || p * 5 + 2 > in.remaining()) return bad("pictures");
    f.pictures.resize(p);
    for (ActorPicture& pic : f.pictures) {
        pic.collisionBox = in.ReadUInt8();
        pic.attackBox = in.ReadUInt8();
    }
    for (ActorPicture& pic : f.pictures) pic.layerCount = in.ReadUInt8();
    for (ActorPicture& pic : f.pictures) pic.firstLayer = in.ReadJUInt16();
    f.pictureEnd = in.ReadJUInt16();
    const uint64_t l = in.ReadJUInt16();
    if (in.failed() || l * 15 > in.remaining()) return bad("layers");
    f.layers.resize(l);
    for (ActorLayer& ly : f.layers) {
        ly.transform = in.ReadInt8();
        ly.clip = in.ReadJUInt16();
        ly.x = in.ReadJInt16();
        ly.y = in.ReadJInt16();
        ly.reserved1 = in.ReadJInt16();
        ly.reserved2 = in.ReadJInt16();
        ly.effect = in.ReadJInt16();
        ly.reserved3 = in.ReadJInt16();
    }
    const int na = in.ReadJInt16();
    if (in.failed() || na < 0 || uint64_t(na) * 4 + 2 > in.remaining()) return bad("actions");
    f.actions.resize(size_t(na));
    for (ActorAction& ac : f.actions) ac.reserved = in.ReadUInt8();
    for (ActorAction& ac : f.actions) ac.sequenceCount = in.ReadUInt8();
    for (ActorAction& ac : f.actions) ac.firstSequence = in.ReadJInt16();
    f.actionEnd = in.ReadJInt16();
    const int ns = in.ReadJInt16();
    // 21 bytes is the least a sequence can take: 17 of fixed fields and two empty list counts of 2
    // each. Longer sequences are covered by the checks on their own lists below.
    if (in.failed() || ns < 0 || uint64_t(ns) * 21 > in.remaining()) return bad("sequences");
    f.sequences.resize(size_t(ns));
    for (ActorSequence& s : f.sequences) {
        for (int16_t& v : s.base) v = in.ReadJInt16();
        s.duration = in.ReadUInt8();
        s.picture = in.ReadJInt16();
        s.sound = in.ReadJInt16();
        s.reserved4 = in.ReadJInt16();
        s.reserved5 = in.ReadJInt16();
        const int c = in.ReadJInt16();
        if (in.failed() || c < 0 || uint64_t(c) * 4 > in.remaining()) return bad("custom values");
        for (int i = 0; i < c; ++i) {
            // The id is read in its own statement because the order in which function arguments
            // are evaluated is unspecified; two reads inside the call could swap id and value.
            const int16_t id = in.ReadJInt16();
            s.custom.emplace_back(id, in.ReadJInt16());
        }
        const int z = in.ReadJInt16();
        if (in.failed() || z < 0 || uint64_t(z) * 10 > in.remaining()) return bad("zones");
        for (int i = 0; i < z; ++i) {
            ActorZone zone;
            zone.id = in.ReadJInt16();
            zone.x = in.ReadJInt16();
            zone.y = in.ReadJInt16();
            zone.width = in.ReadJInt16();
            zone.height = in.ReadJInt16();
            s.zones.push_back(zone);
        }
    }
    // Declarators in one declaration are initialised from left to right, so the collision count is
    // read first, as it was written.
    const int nc = in.ReadJInt16(), nk = in.ReadJInt16();
    if (in.failed() || nc < 0 || nk < 0 || (uint64_t(nc) + uint64_t(nk)) * 8 > in.remaining()) return bad("boxes");
    f.collisionBoxes.resize(size_t(nc));
    f.attackBoxes.resize(size_t(nk));
    for (auto* boxes : {&f.collisionBoxes, &f.attackBoxes})
        for (ActorBox& bx : *boxes) {
            bx.left = in.ReadJInt16();
            bx.top = in.ReadJInt16();
            bx.right = in.ReadJInt16();
            bx.bottom = in.ReadJInt16();
        }
    const int r = in.ReadJInt16();
    if (in.failed() || r < 0 || uint64_t(r) * 5 > in.remaining()) return bad("reserved block C");
    f.reservedC.resize(size_t(r) * 5);
    in.read(f.reservedC.data(), r * 5);
    const int ne = in.ReadJInt16();
    if (in.failed() || ne < 0 || uint64_t(ne) * 14 > in.remaining()) return bad("effects");
    f.effects.resize(size_t(ne));
    for (ActorEffect& e : f.effects) {
        e.rotation = in.ReadJInt16();
        e.scaleX = in.ReadJInt32();
        e.scaleY = in.ReadJInt32();
        e.color = in.ReadJUInt32();
    }
    if (in.failed()) return bad("file");
    // Leftover bytes are an error: they would be lost on writing the file back, and they suggest
    // that a count was misread.
    if (in.remaining() != 0) {
        error = std::to_string(in.remaining()) + " bytes after the last section";
        return false;
    }
    return true;
}

int ActorBuilder::image(const std::string& name, std::vector<std::string> suits) {
    file.images.push_back({name, std::move(suits)});
    return int(file.images.size()) - 1;
}

int ActorBuilder::clip(int im, int x, int y, int w, int h) {
    file.clips.push_back({int8_t(im), int16_t(x), int16_t(y), int16_t(w), int16_t(h)});
    return int(file.clips.size()) - 1;
}

// Appends the layers straight after those of earlier pictures, which is the order layOut relies
// on. firstLayer stays 0 until bytes() runs.
int ActorBuilder::picture(const std::vector<ActorLayer>& layers, uint8_t collisionBox, uint8_t attackBox) {
    ActorPicture p;
    p.collisionBox = collisionBox;
    p.attackBox = attackBox;
    p.layerCount = uint8_t(layers.size());
    file.pictures.push_back(p);
    file.layers.insert(file.layers.end(), layers.begin(), layers.end());
    return int(file.pictures.size()) - 1;
}

// Works like picture(): the sequences join the end of the shared list and firstSequence is filled
// in by bytes().
int ActorBuilder::action(const std::vector<ActorSequence>& sequences) {
    ActorAction a;
    a.sequenceCount = uint8_t(sequences.size());
    file.actions.push_back(a);
    file.sequences.insert(file.sequences.end(), sequences.begin(), sequences.end());
    return int(file.actions.size()) - 1;
}

int ActorBuilder::effect(int16_t rotation, int32_t scaleX, int32_t scaleY, uint32_t argb) {
    file.effects.push_back({rotation, scaleX, scaleY, argb});
    return int(file.effects.size()) - 1;
}

// May be called again after more additions, since layOut recomputes every index from the counts.
// Indexes set by hand in file are overwritten.
std::vector<uint8_t> ActorBuilder::bytes() {
    layOut(file);
    return writeActor(file);
}

// Fields not passed in keep the defaults of ActorSequence, so the custom and zone lists start
// empty. The picture is an index as returned by ActorBuilder::picture.
ActorSequence actorSequence(int picture, int duration, int sound) {
    ActorSequence s;
    s.picture = int16_t(picture);
    s.duration = uint8_t(duration);
    s.sound = int16_t(sound);
    return s;
}

ActorLayer actorLayer(int clip, int x, int y, int transform, int effect) {
    ActorLayer l;
    l.clip = uint16_t(clip);
    l.x = int16_t(x);
    l.y = int16_t(y);
    l.transform = int8_t(transform);
    l.effect = int16_t(effect);
    return l;
}

}  // namespace tools
