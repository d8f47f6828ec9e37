#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/MainThreadQueue.h"
#include "engine/base/PtrMap.h"
#include "engine/base/SinCos.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/TempDir.h"

namespace {

// The table's sine and cosine stay with the library's for angles on both sides of zero, at the table's
// steps and between them, and fall back to the library far out and for values that are not numbers.
TEST(SinCosTable, MatchesTheLibraryOnBothSidesOfZero) {
    for (float a : {0.f, 1e-4f, 0.5f, 1.5707964f, 3.1415927f, 4.f, 6.2831855f, 7.5f, -0.3f, -3.1415927f, -10.f,
                    100.f, -250.5f, 0.0015339808f /* one step */}) {
        float s = 9.f, c = 9.f;
        engine::SinCosTable::get(a, s, c);
        // Far from zero the float angle itself is coarser: the bound grows with it.
        const float tolerance = 2e-6f + std::fabs(a) * 1e-7f;
        EXPECT_NEAR(s, std::sin(a), tolerance) << a;
        EXPECT_NEAR(c, std::cos(a), tolerance) << a;
    }
    float s = 0.f, c = 0.f;
    engine::SinCosTable::get(1e9f, s, c);
    EXPECT_EQ(s, std::sin(1e9f));
    engine::SinCosTable::get(NAN, s, c);
    EXPECT_TRUE(std::isnan(s) && std::isnan(c));
}


TEST(MainThreadQueue, PostedWhileDrainingRunsNextDrain) {
    auto& q = engine::MainThreadQueue::getInstance();
    q.clear();
    std::string order;
    q.post([&] {
        order += "a";
        q.post([&] { order += "c"; });
    });
    q.post([&] { order += "b"; });
    EXPECT_EQ(q.drain(), 2u);
    EXPECT_EQ(order, "ab");
    EXPECT_EQ(q.drain(), 1u);
    EXPECT_EQ(order, "abc");
}

TEST(UserDefault, TypedValuesSurviveReload) {
    gdtest::TempDir tmp;
    const std::string& dir = tmp.path();
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(dir + "settings.txt");
    ud.setBoolForKey("flag", true);
    ud.setIntegerForKey("coins", 300);
    ud.setFloatForKey("vol", 0.123456789f);
    ud.setDoubleForKey("d", 1.0 / 3.0);
    ud.setStringForKey("list", "3,5,8,\ttab\nline\\");
    ASSERT_TRUE(ud.flush());
    ud.reload();
    EXPECT_TRUE(ud.getBoolForKey("flag"));
    EXPECT_EQ(ud.getIntegerForKey("flag"), 1);  // an old flag reads as a number
    EXPECT_EQ(ud.getIntegerForKey("coins"), 300);
    EXPECT_FLOAT_EQ(ud.getFloatForKey("vol"), 0.123456789f);
    EXPECT_DOUBLE_EQ(ud.getDoubleForKey("d"), 1.0 / 3.0);
    EXPECT_EQ(ud.getStringForKey("list"), "3,5,8,\ttab\nline\\");
    EXPECT_EQ(ud.getIntegerForKey("missing", 7), 7);
}

TEST(FileUtils, SearchPathsAndAtomicWrite) {
    gdtest::TempDir tmp;
    const std::string& dir = tmp.path();
    auto& fu = engine::FileUtils::getInstance();
    fu.reset();
    fu.addSearchPath(dir + "a");
    fu.setWritablePath(dir + "w");
    ASSERT_TRUE(fu.createDirectory(dir + "a/sub"));
    ASSERT_TRUE(fu.writeStringToFile("hello", dir + "a/sub/x.txt"));
    EXPECT_EQ(fu.getStringFromFile("sub/x.txt"), "hello");
    EXPECT_TRUE(fu.isFileExist("sub/x.txt"));
    EXPECT_FALSE(fu.isFileExist("sub/y.txt"));
    EXPECT_TRUE(fu.getDataFromFile("nope").empty());
    fu.reset();
}

// A folder where a file is expected (a settings store or a script named by mistake) reads as a failure.
TEST(FileUtils, ReadingAFolderFailsWithoutAllocatingItsSize) {
    gdtest::TempDir tmp;
    auto& fu = engine::FileUtils::getInstance();
    ASSERT_TRUE(fu.createDirectory(tmp.file("store")));
    engine::Bytes out{1, 2, 3};
    EXPECT_FALSE(engine::FileUtils::readRawFile(tmp.file("store"), out));
    EXPECT_TRUE(out.empty());
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("store"));
    EXPECT_FALSE(ud.hasKey("coins"));
    ud.setFilePath(tmp.file("other.txt"));
}

}  // namespace

namespace {
struct Counted : engine::Ref {
    static int alive;
    Counted() { ++alive; }
    ~Counted() override { --alive; }
    bool init(bool ok) { return ok; }
};
int Counted::alive = 0;
}  // namespace

TEST(RefHelpers, CreateInitHandsBackAutoreleasedOrDeletesAndAdoptTakesTheOneReference) {
    auto& pool = engine::AutoreleasePool::current();
    pool.clear();
    Counted* made = engine::createInit(new Counted(), &Counted::init, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getReferenceCount(), 1u);
    EXPECT_TRUE(pool.contains(made));
    EXPECT_EQ(engine::createInit(new Counted(), [](Counted& c) { return c.init(false); }), nullptr);
    EXPECT_EQ(Counted::alive, 1) << "a failed init deletes the object";
    pool.clear();
    EXPECT_EQ(Counted::alive, 0);
    {
        auto held = engine::RefPtr<Counted>::adopt(new Counted());
        EXPECT_EQ(held->getReferenceCount(), 1u);
        engine::RefPtr<Counted> second = held;
        EXPECT_EQ(held->getReferenceCount(), 2u);
    }
    EXPECT_EQ(Counted::alive, 0) << "no reference is left behind";
}

namespace {

// The address map keeps exactly what a standard map keeps through a long run of inserts, finds and
// erases on colliding addresses (the erase moves later entries back into the hole: a wrong move loses
// an entry or finds one that was erased).
TEST(PtrMap, AgreesWithAStandardMapThroughInsertsAndErases) {
    engine::PtrMap<const int*, int> map;
    std::unordered_map<const int*, int> ref;
    static int cells[4096];
    uint32_t seed = 12345;
    auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    for (int step = 0; step < 60000; ++step) {
        // A few hundred live keys at most, so the table grows, runs collide and erases shift them.
        const int* key = &cells[next() % (step < 30000 ? 600u : 4096u)];
        switch (next() % 3) {
            case 0: map[key] = step; ref[key] = step; break;
            case 1: EXPECT_EQ(map.erase(key), ref.erase(key)); break;
            default: {
                auto it = map.find(key);
                auto r = ref.find(key);
                ASSERT_EQ(it != map.end(), r != ref.end()) << step;
                if (it != map.end()) {
                    EXPECT_EQ(it->second, r->second);
                    map.erase(it);
                    ref.erase(r);
                }
            }
        }
        ASSERT_EQ(map.size(), ref.size()) << step;
    }
    for (const auto& [k, v] : ref) {
        auto it = map.find(k);
        ASSERT_NE(it, map.end());
        EXPECT_EQ(it->second, v);
    }
    map.clear();
    EXPECT_TRUE(map.empty());
    EXPECT_EQ(map.find(&cells[0]), map.end());
}

}  // namespace
