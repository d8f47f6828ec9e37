// The file layer for enciphered resources and the packed images, with fixtures from the writers.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "MetaWriter.h"
#include "OutputStream.h"
#include "PackedImageWriter.h"
#include "PictureWriter.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/image/Image.h"
#include "engine/image/ImageLoader.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "qelCore/base/InputStream.h"
#include "qelCore/file/EncryptManager.h"
#include "qelCore/file/FileEncryptManager.h"
#include "support/HeldImageLoader.h"
#include "support/TempDir.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes bytesOf(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// ASSERT_TRUE needs a void function, and a failure here leaves only this helper, not the calling
// test. The caller goes on and then fails where it reads the file.
void save(const std::string& path, const Bytes& b) {
    tools::OutputStream os;
    os.WriteBytes(b);
    ASSERT_TRUE(os.saveToFile(path));
}

// The file utilities, the encipher manager and the log sink are process-wide, so SetUp points them
// at this test's own temporary directory and TearDown undoes each of them. Tests read by relative
// name through the search path and write through tmp.file().
class FileLayer : public ::testing::Test {
protected:
    void SetUp() override {
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(tmp.path());
        fw::FileEncryptManager::getInstance().active();
        // The sink captures this and fills errors, so TearDown has to remove it before the fixture
        // and its vector are destroyed.
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l == engine::LogLevel::Error) errors.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        fw::FileEncryptManager::getInstance().deactivate();
        engine::FileUtils::getInstance().reset();
    }
    // Writes an enciphered resource (companion and parts) and a placeholder at the resource's own name.
    void encipher(const std::string& resource, const Bytes& original, size_t split, int8_t head,
                  uint16_t mask, const std::string& p1 = "", const std::string& p2 = "") {
        // Empty part names fall back to names derived from the resource: "a.txt" gets the parts
        // "a.txt.p1" and "a.txt.p2".
        std::string a = p1.empty() ? resource + ".p1" : p1, b = p2.empty() ? resource + ".p2" : p2;
        ASSERT_TRUE(tools::saveEnciphered(tmp.path(), resource, original, split, head, mask, a, b));
        // The placeholder makes a bypassed companion visible: a read that opened the resource's
        // own file would return "placeholder" instead of the original bytes.
        save(tmp.file(resource), bytesOf("placeholder"));
    }
    gdtest::TempDir tmp;
    std::vector<std::string> errors;
};

TEST_F(FileLayer, RebuildsResourcesFromTheirCompanions) {
    const Bytes original = bytesOf("The quick brown fox jumps over the lazy dog");
    // split is the number of original bytes that go into the first part, the rest going into the
    // second. head is the number of leading bytes of the first part that the companion declares as
    // masked.
    struct Case {
        const char* name;
        size_t split;
        int8_t head;
        uint16_t mask;
    };
    // The original is 43 bytes long, so split 43 leaves the second part empty and split 0 leaves
    // the first one empty. The heads cover zero, a negative count, a part of the first piece and
    // the whole of it (43 of 43, 8 of 8).
    const std::vector<Case> cases = {
        {"head0.txt", 10, 0, 0x00AA},   {"negative.txt", 10, -3, 0x00AA}, {"mask1234.txt", 20, 5, 0x1234},
        {"allfirst.txt", 43, 43, 0x7F}, {"allsecond.txt", 0, 0, 0x11},    {"headfull.txt", 8, 8, 0xFFFF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        encipher(c.name, original, c.split, c.head, c.mask);
        auto& fu = engine::FileUtils::getInstance();
        EXPECT_EQ(fu.getDataFromFile(c.name), original);  // the companion wins over the file itself
        EXPECT_EQ(fu.getStringFromFile(c.name), std::string(original.begin(), original.end()));
        // The manager is also asked directly, by the companion's own name with ".meta" appended,
        // and must give the same bytes as the ordinary read.
        EXPECT_EQ(fw::FileEncryptManager::getInstance().getUnencryptData(std::string(c.name) + ".meta"),
                  original);
    }
    // errors is not cleared inside the loop, so this covers all the cases together.
    EXPECT_TRUE(errors.empty());

    // What the companion says byte for byte: mask 0x1234 applies 0x34 to the head of the first part.
    tools::EncipheredFiles f;
    // Splitting "abcdef" at 4 gives "abcd" and "ef". Head 2 masks just the first two bytes: 'a' is
    // 0x61, and 0x61 ^ 0x34 is 0x55, while "cd" and the second part stay plain.
    ASSERT_TRUE(tools::encipher(bytesOf("abcdef"), 4, 2, 0x1234, "x", "y", f));
    EXPECT_EQ(f.first, (Bytes{'a' ^ 0x34, 'b' ^ 0x34, 'c', 'd'}));
    EXPECT_EQ(f.second, bytesOf("ef"));
    fw::CompanionInfo info;
    ASSERT_TRUE(fw::FileEncryptManager::parseCompanion(f.companion.data(), f.companion.size(), info, "t"));
    // The companion keeps the full 16-bit mask, although only its low byte showed up in the part
    // above.
    EXPECT_EQ(info.mask, 0x1234);
    EXPECT_EQ(info.headCount, 2);
    EXPECT_EQ(info.firstPart, "x");
    EXPECT_EQ(info.secondPart, "y");

    // Every reader sees the rebuilt bytes.
    tools::OutputStream os;
    os.WriteJInt32(-77);
    os.WriteStringUTF8("inside");
    // The split at 3 falls inside the 32-bit integer, so its value comes out right only if the
    // stream reads across the joined parts.
    encipher("data.bin", os.bytes(), 3, 3, 0x99);
    fw::InputStream in("data.bin");
    EXPECT_EQ(in.ReadJInt32(), -77);
    EXPECT_EQ(in.ReadStringUTF8(), "inside");
    EXPECT_FALSE(in.failed());

    // Files without a companion read as they are.
    save(tmp.file("plain.txt"), bytesOf("plain"));
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile("plain.txt"), "plain");
}

TEST_F(FileLayer, ResourcesShippedOnlyAsPartsRebuildByName) {
    const Bytes original = bytesOf("only the parts are shipped");
    // Unlike encipher(), this writes no placeholder: the directory holds the companion and the two
    // parts, but nothing called img/only.txt.
    ASSERT_TRUE(
        tools::saveEnciphered(tmp.path(), "img/only.txt", original, 5, 3, 0x42, "img/o.1", "img/o.2"));
    fw::FileUtilsExtendAndroid layer;
    Bytes out;
    ASSERT_TRUE(layer.readByName("img/only.txt", out));
    EXPECT_EQ(out, original);
    // out still holds the bytes of the successful read above, so a failed read has to empty it as
    // well as return false.
    EXPECT_FALSE(layer.readByName("img/none.txt", out));
    EXPECT_TRUE(out.empty());

    // The engine's ordinary reads reach it too, with no file at the resource's own name.
    auto& fu = engine::FileUtils::getInstance();
    // Existence must be answered from the companion too; otherwise callers that check before they
    // read would skip a resource that can be rebuilt.
    EXPECT_TRUE(fu.isFileExist("img/only.txt"));
    EXPECT_EQ(fu.getDataFromFile("img/only.txt"), original);
    fw::InputStream in("img/only.txt");
    EXPECT_TRUE(in.valid());
    EXPECT_EQ(in.size(), original.size());
    EXPECT_FALSE(fu.isFileExist("img/none.txt"));
    EXPECT_TRUE(fu.getDataFromFile("img/none.txt").empty());
}

// Parts are looked up through the same layer as any resource. outer.txt names inner.part as its
// first part, and inner.part has a companion and two parts of its own. Without the nested rebuild
// the result would be "placeholder-tail".
TEST_F(FileLayer, PartsMayThemselvesBeEnciphered) {
    const Bytes inner = bytesOf("0123456789");
    encipher("inner.part", inner, 4, 2, 0x21);
    Bytes second = bytesOf("-tail");
    save(tmp.file("outer.p2"), second);
    Bytes companion;
    // Mask 0 with head 0 leaves the joined bytes as they are, so the expected text is simply the
    // two parts one after the other.
    ASSERT_TRUE(tools::writeMetaCompanion(companion, 0, 0, "inner.part", "outer.p2"));
    save(tmp.file("outer.txt.meta"), companion);
    save(tmp.file("outer.txt"), bytesOf("placeholder"));
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile("outer.txt"), "0123456789-tail");
}

// A companion that exists but cannot be honoured makes the read fail: no data, an error in the
// log, and no fallback to the file at the resource's own name.
TEST_F(FileLayer, BadCompanionsAreErrorsWithoutData) {
    struct Case {
        const char* name;
        std::string first, second;
        int8_t head;
        const char* extraFile;  // created so that a bad path would otherwise resolve
    };
    // This part is three bytes long, which is what makes a head of 4 too large. It also exists, so
    // the "absolute" case is refused for the form of its path and not because the file is absent.
    save(tmp.file("ok.part"), bytesOf("abc"));
    const std::vector<Case> cases = {
        {"dotdot", "../escape", "ok.part", 0, nullptr},
        {"dotdot inside", "a/../../x", "ok.part", 0, nullptr},
        {"absolute", tmp.file("ok.part"), "ok.part", 0, nullptr},
        {"empty name", "", "ok.part", 0, nullptr},
        {"backslash", "a\\b", "ok.part", 0, nullptr},
        {"missing part", "ok.part", "nothing.here", 0, nullptr},
        {"head beyond first part", "ok.part", "ok.part", 4, nullptr},
        {"itself", "self.txt", "ok.part", 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // The "itself" case needs a resource called self.txt, because its companion names self.txt
        // as the first part. The other cases share bad.txt and overwrite its companion on each
        // turn.
        const std::string resource = std::string(c.name == std::string("itself") ? "self" : "bad") + ".txt";
        Bytes companion;
        // The writer accepts these names and heads without complaint, so the refusal checked below
        // comes from the reading side.
        ASSERT_TRUE(tools::writeMetaCompanion(companion, 0x44, c.head, c.first, c.second));
        save(tmp.file(resource + ".meta"), companion);
        save(tmp.file(resource), bytesOf("placeholder"));
        // Starting with three bytes in out shows that a failed read clears the caller's buffer
        // instead of leaving old content in it.
        Bytes out{1, 2, 3};
        EXPECT_FALSE(engine::FileUtils::getInstance().getDataFromFile(resource, out));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(errors.empty());
        // A stream opened on such a resource must report itself invalid, so callers of either
        // interface can notice the failure.
        fw::InputStream in(resource);
        EXPECT_TRUE(in.invalid());
    }

    // A ring of two companions.
    Bytes ca, cb;
    // ringA.txt needs ringB.txt as its first part, and ringB.txt needs ringA.txt. Following the
    // names would never end, so the read has to notice the cycle, log it and return nothing, even
    // though a plain file exists under both names.
    ASSERT_TRUE(tools::writeMetaCompanion(ca, 0, 0, "ringB.txt", "ok.part"));
    ASSERT_TRUE(tools::writeMetaCompanion(cb, 0, 0, "ringA.txt", "ok.part"));
    save(tmp.file("ringA.txt.meta"), ca);
    save(tmp.file("ringB.txt.meta"), cb);
    save(tmp.file("ringA.txt"), bytesOf("x"));
    save(tmp.file("ringB.txt"), bytesOf("x"));
    errors.clear();
    EXPECT_TRUE(engine::FileUtils::getInstance().getDataFromFile("ringA.txt").empty());
    EXPECT_FALSE(errors.empty());
}

// Cutting the companion at each length from 0 to one byte short of the whole ends it inside or
// between the fields. Every such prefix must be refused, since a partly read companion would
// otherwise pass with missing names.
TEST_F(FileLayer, TruncatedCompanionsFailAtEveryLength) {
    Bytes companion;
    ASSERT_TRUE(tools::writeMetaCompanion(companion, 0x1234, 2, "first.part", "second.part"));
    for (size_t n = 0; n < companion.size(); ++n) {
        fw::CompanionInfo info;
        // The copy holds exactly n bytes, so the parser gets the real end of the data and not a
        // shortened length over a complete buffer.
        Bytes cut(companion.begin(), companion.begin() + static_cast<long>(n));
        EXPECT_FALSE(fw::FileEncryptManager::parseCompanion(cut.data(), cut.size(), info, "cut")) << n;
    }
    fw::CompanionInfo info;
    EXPECT_TRUE(fw::FileEncryptManager::parseCompanion(companion.data(), companion.size(), info, "whole"));
}

// A small RGBA picture as a real PNG file, made with libpng.
Bytes makePng(int w, int h) {
    std::vector<uint8_t> rgba(static_cast<size_t>(w * h * 4));
    // The bytes run 11, 48, 85 and so on, wrapping at 256, so neighbouring pixels differ and alpha
    // varies too.
    for (size_t i = 0; i < rgba.size(); ++i) rgba[i] = static_cast<uint8_t>(i * 37 + 11);
    png_image img{};
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(w);
    img.height = static_cast<png_uint_32>(h);
    img.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports how many bytes the file needs; the second call writes
    // into a buffer of that size. The final resize keeps the length that the second call reports.
    png_image_write_to_memory(&img, nullptr, &size, 0, rgba.data(), 0, nullptr);
    Bytes out(size);
    png_image_write_to_memory(&img, out.data(), &size, 0, rgba.data(), 0, nullptr);
    out.resize(size);
    return out;
}

TEST_F(FileLayer, PackedImagesRoundTrip) {
    const Bytes png = makePng(5, 3);
    Bytes stripped;
    ASSERT_TRUE(tools::packPngStripped(png, stripped));
    // A PNG starts with an 8-byte signature and ends with a 12-byte IEND chunk. Packing drops
    // these 20 bytes and puts an 8-byte header in front, so the result is 12 bytes shorter than
    // the PNG.
    EXPECT_EQ(stripped.size(), png.size() - 20 + 8);
    Bytes image;
    ASSERT_TRUE(fw::EncryptManager::unpack(stripped.data(), stripped.size(), image, "k0"));
    EXPECT_EQ(image, png);  // signature and IEND restored: the very same PNG file
    Bytes whole = tools::packImageWhole(png);
    ASSERT_TRUE(fw::EncryptManager::unpack(whole.data(), whole.size(), image, "k1"));
    EXPECT_EQ(image, png);

    save(tmp.file("ANIMATION/hero/run_01.bin"), stripped);
    // The caller asks for the .png name, while the file on disk ends in .bin; the loader maps one
    // to the other before it reads.
    ASSERT_TRUE(fw::EncryptManager::loadImageBytes("ANIMATION/hero/run_01.png", image));
    EXPECT_EQ(image, png);
    errors.clear();
    EXPECT_FALSE(fw::EncryptManager::loadImageBytes("ANIMATION/hero/none.png", image));
    EXPECT_FALSE(errors.empty());
}

// packRaw takes the length field, the kind field and the payload, so a header can contradict its
// data. The payload is ten bytes: length 11 is one too many, while length 10 is right and leaves
// the kind as the only thing wrong.
TEST_F(FileLayer, CorruptPackedImagesAreRefused) {
    const Bytes payload = bytesOf("0123456789");
    struct Case {
        const char* name;
        Bytes file;
    };
    const std::vector<Case> cases = {
        {"empty", {}},
        {"short header", {0, 0, 0, 1, 0, 0}},
        {"length beyond data", tools::packRaw(11, 1, payload)},
        {"negative length", tools::packRaw(-1, 1, payload)},
        {"huge length", tools::packRaw(0x7FFFFFFF, 0, payload)},
        {"unknown kind", tools::packRaw(10, 2, payload)},
        {"negative kind", tools::packRaw(10, -1, payload)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        errors.clear();
        // The byte put in beforehand must be gone after a refusal, so that no caller can mistake
        // old content for an image.
        Bytes image{9};
        EXPECT_FALSE(fw::EncryptManager::unpack(c.file.data(), c.file.size(), image, c.name));
        EXPECT_TRUE(image.empty());
        EXPECT_FALSE(errors.empty());
    }
    // A shorter length than the data is fine: the rest is ignored.
    Bytes longer = tools::packRaw(4, 1, payload);
    Bytes image;
    ASSERT_TRUE(fw::EncryptManager::unpack(longer.data(), longer.size(), image, "longer"));
    EXPECT_EQ(image, bytesOf("0123"));
    Bytes notPng = bytesOf("not a png at all, not at all");
    // The text is 28 bytes, more than the 20 that stripping removes, so it must be refused for its
    // content and not for its length.
    EXPECT_FALSE(tools::packPngStripped(notPng, image));
}

// Only a dot after the last slash counts as an extension: "a.dir/b" stays as it is because its dot
// belongs to the directory. Of several extensions just the last one is replaced, so "x.tar.png"
// becomes "x.tar.bin".
TEST(PackedImageName, ReplacesOnlyTheFilesOwnExtension) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"img/a.png", "img/a.bin"}, {"ANIMATION/hero/run_01.png", "ANIMATION/hero/run_01.bin"},
        {"a.dir/b", "a.dir/b"},     {"a.dir/b.jpg", "a.dir/b.bin"},
        {"noext", "noext"},         {"x.tar.png", "x.tar.bin"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(fw::EncryptManager::packedName(in), out) << in;
}

TEST_F(FileLayer, PackedImagesBecomeCachedTextures) {
    tools::Canvas c(6, 4, 0xFF0000FF);
    c.fillRect(0, 0, 3, 2, 0x00FF00FF);
    Bytes png;
    ASSERT_TRUE(tools::encodePngCanvas(c, png));
    Bytes stripped;
    ASSERT_TRUE(tools::packPngStripped(png, stripped));
    save(tmp.file("ANIMATION/hero/run_01.bin"), stripped);
    save(tmp.file("ANIMATION/hero/whole.bin"), tools::packImageWhole(png));
    // This container is well formed, with length 3, kind 1 and three bytes. Unpacking gets through
    // it, and the failure comes later, when "abc" is decoded as an image.
    save(tmp.file("ANIMATION/hero/bad.bin"), tools::packRaw(3, 1, bytesOf("abc")));

    auto& cache = engine::TextureCache::getInstance();
    // The cache outlives a single test, and another test here uses the same key, so it is emptied
    // before and after. A leftover texture would hide a failing load.
    cache.removeAllTextures();
    auto& em = fw::EncryptManager::getInstance();
    engine::Texture2D* t = em.addEncryptImage("ANIMATION/hero/run_01.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getPixelsWide(), 6);
    EXPECT_EQ(t->getPixelsHigh(), 4);
    // The cache key is the packed name with .bin, not the name the caller passed.
    EXPECT_EQ(cache.getTextureForKey("ANIMATION/hero/run_01.bin"), t);
    std::remove(tmp.file("ANIMATION/hero/run_01.bin").c_str());
    EXPECT_EQ(em.addEncryptImage("ANIMATION/hero/run_01.png"), t);  // cached: the file is not read again

    // The stripped PNG decodes to the same picture as the full one.
    Bytes rebuilt;
    ASSERT_TRUE(fw::EncryptManager::unpack(stripped.data(), stripped.size(), rebuilt, "k0"));
    engine::Image a, b;
    ASSERT_TRUE(a.initWithImageData(png.data(), png.size()));
    ASSERT_TRUE(b.initWithImageData(rebuilt.data(), rebuilt.size()));
    EXPECT_EQ(a.getData(), b.getData());
    // Whatever extension is asked for is replaced, so "whole.jpg" finds whole.bin although it
    // holds a PNG.
    EXPECT_NE(em.addEncryptImage("ANIMATION/hero/whole.jpg"), nullptr);

    for (const char* bad : {"ANIMATION/hero/missing.png", "ANIMATION/hero/bad.png"}) {
        errors.clear();
        EXPECT_EQ(em.addEncryptImage(bad), nullptr) << bad;
        EXPECT_FALSE(errors.empty()) << bad;
    }
    cache.removeAllTextures();
}

// A packed image preloaded on the loader thread is read, unpacked and decoded there: the first use
// takes the finished texture (it reads no file, so one removed meanwhile does not matter), with the
// same premultiplied pixels as one decoded in place; a missing or corrupt one is logged and gives null.
TEST_F(FileLayer, PackedImagesPreloadedOffTheMainThread) {
    // The colours are partly transparent so that premultiplying changes them: red 0x80 at alpha
    // 0x80 becomes about 0x40. With opaque colours both forms would be equal.
    tools::Canvas c(6, 4, 0x80402080);
    c.fillRect(0, 0, 3, 2, 0x00FF0040);
    Bytes png;
    ASSERT_TRUE(tools::encodePngCanvas(c, png));
    Bytes stripped;
    ASSERT_TRUE(tools::packPngStripped(png, stripped));
    save(tmp.file("ANIMATION/hero/run_01.bin"), stripped);
    save(tmp.file("ANIMATION/hero/same.bin"), stripped);
    save(tmp.file("ANIMATION/hero/bad.bin"), tools::packRaw(3, 1, bytesOf("abc")));
    auto& cache = engine::TextureCache::getInstance();
    cache.removeAllTextures();
    auto& em = fw::EncryptManager::getInstance();
    // The loader has to be held before the first preload is requested. Otherwise the worker could
    // finish early, and the "still loading" check below would depend on timing.
    gdtest::HeldImageLoader held;  // "on its way" for as long as the test needs
    for (const char* p :
         {"ANIMATION/hero/run_01.png", "ANIMATION/hero/bad.png", "ANIMATION/hero/missing.png"})
        em.preloadEncryptImage(p);
    EXPECT_TRUE(em.isEncryptImageLoading("ANIMATION/hero/run_01.png"));
    EXPECT_EQ(cache.getTextureForKey("ANIMATION/hero/run_01.bin"), nullptr);
    held.open();
    // Waiting comes before the file is removed, because the loader must have read it by then.
    // After that the texture can come only from the preloaded picture.
    engine::ImageLoader::getInstance().wait();
    std::remove(tmp.file("ANIMATION/hero/run_01.bin").c_str());
    engine::Texture2D* t = em.addEncryptImage("ANIMATION/hero/run_01.png");
    ASSERT_NE(t, nullptr) << ::testing::PrintToString(errors);
    EXPECT_FALSE(em.isEncryptImageLoading("ANIMATION/hero/run_01.png"));
    EXPECT_EQ(cache.getTextureForKey("ANIMATION/hero/run_01.bin"), t);
    EXPECT_EQ(t->getPixelsWide(), 6);
    EXPECT_EQ(t->getPixelsHigh(), 4);
    EXPECT_TRUE(t->hasPremultipliedAlpha());
    // No file to read it again from after a lost context: the texture keeps its pixels.
    EXPECT_EQ(t->getSourcePath(), "");
    // same.bin has the same bytes but was not preloaded, so this call reads and decodes it on the
    // spot. Both routes must agree on the alpha flags, or the same picture would blend differently
    // depending on how it was loaded.
    engine::Texture2D* inPlace = em.addEncryptImage("ANIMATION/hero/same.png");
    ASSERT_NE(inPlace, nullptr);
    EXPECT_EQ(inPlace->hasPremultipliedAlpha(), t->hasPremultipliedAlpha());
    EXPECT_EQ(inPlace->hasAlpha(), t->hasAlpha());
    for (const char* bad : {"ANIMATION/hero/bad.png", "ANIMATION/hero/missing.png"}) {
        // A failed preload no longer counts as loading, so code that waits for it to end is not
        // kept waiting.
        EXPECT_FALSE(em.isEncryptImageLoading(bad)) << bad;
        // Clearing here drops what the preload may have logged: the later request must log an
        // error of its own.
        errors.clear();
        EXPECT_EQ(em.addEncryptImage(bad), nullptr) << bad;
        EXPECT_FALSE(errors.empty()) << bad;
    }
    // Tasks still queued for the main thread run before the cache is emptied, so they do not carry
    // over into a later test.
    engine::MainThreadQueue::getInstance().drain();
    cache.removeAllTextures();
}

}  // namespace
