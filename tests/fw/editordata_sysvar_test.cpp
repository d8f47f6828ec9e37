// System variables of "Scene/questvar.bin": scopes from the file, 16-bit values, local resets and the
// listener modes.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "QuestVarWriter.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "engine/base/MainThreadQueue.h"

namespace {

// Builds small variable files in memory, loads them into the shared editor-data manager and checks
// what its getters and listeners report. The manager outlives each test, so the fixture reloads
// four variables before each of its tests and detaches their listeners afterwards. The last test
// does its own loads and ends with an empty store.
fw::EditorDataManager& edm() { return fw::EditorDataManager::getInstance(); }

bool loadQuestVar(const tools::QuestVarFile& f) {
    std::vector<unsigned char> bytes = tools::buildQuestVar(f);
    return edm().initSystemVariatesAndQuestVarWithData(bytes.empty() ? nullptr : bytes.data(), bytes.size(), "qv");
}

// Each pair is an index and its scope. The local reset keeps values of scopes 0 and 1 and zeroes
// those of 2 and 5.
tools::QuestVarFile fourVariables() {
    tools::QuestVarFile f;
    f.entries = {{0, 0}, {1, 1}, {2, 2}, {3, 5}};
    return f;
}

class SystemVariates : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(loadQuestVar(fourVariables()));
        engine::MainThreadQueue::getInstance().clear();
    }
    void TearDown() override {
        // The listeners refer to a vector local to the test body, which is gone by now; one left
        // attached would write to dead memory.
        for (int i = 0; i < 4; ++i) edm().removeSystemVariateListener(i);
        engine::MainThreadQueue::getInstance().clear();
    }
};

TEST_F(SystemVariates, ValuesAreSixteenBitAndLocalOnesReset) {
    EXPECT_EQ(edm().getSystemVariateCount(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(edm().getSystemVariateValue(i), 0);
    EXPECT_EQ(edm().getSystemVariateScope(3), 5);
    EXPECT_EQ(edm().getSystemVariateValue(4), -1);
    EXPECT_EQ(edm().getSystemVariateValue(-1), -1);

    // 70000 keeps its low 16 bits: 70000 - 65536 = 4464. Taking off 5000 gives -536, which fits
    // without wrapping.
    edm().setSystemVariateValue(0, 70000);
    EXPECT_EQ(edm().getSystemVariateValue(0), 4464);
    edm().changeSystemVariateValue(0, -5000);
    EXPECT_EQ(edm().getSystemVariateValue(0), -536);
    edm().setSystemVariateValue(1, -1);
    EXPECT_EQ(edm().getSystemVariateValue(1), -1);
    // -1 + 32769 = 32768, one above the signed 16-bit maximum, so it reads back as -32768.
    edm().changeSystemVariateValue(1, 32768 + 1);  // wraps in 16 bits
    EXPECT_EQ(edm().getSystemVariateValue(1), -32768);
    edm().setSystemVariateValue(2, 9);
    edm().setSystemVariateValue(3, 11);
    edm().setSystemVariateValue(4, 11);  // out of range: ignored
    edm().changeSystemVariateValue(-1, 1);

    edm().resetLocalLSystemVariates();
    EXPECT_EQ(edm().getSystemVariateValue(0), -536);
    EXPECT_EQ(edm().getSystemVariateValue(1), -32768);
    EXPECT_EQ(edm().getSystemVariateValue(2), 0);
    EXPECT_EQ(edm().getSystemVariateValue(3), 0);
    edm().clearAllSystemVariates();
    EXPECT_EQ(edm().getSystemVariateValue(0), 0);
    EXPECT_EQ(edm().getSystemVariateValue(1), 0);
}

TEST_F(SystemVariates, ListenerModesOrderTheCallAndTheStore) {
    struct Seen {
        int oldValue, newValue, storedDuringCall;
    };
    std::vector<Seen> seen;
    // The index is captured by value because the returned callback outlives this call. Reading the
    // variable inside the callback shows whether the store has happened yet.
    auto listener = [&seen](int index) {
        return [&seen, index](int o, int n) { seen.push_back({o, n, edm().getSystemVariateValue(index)}); };
    };
    // Seeding before the listeners are attached leaves seen empty and gives each mode the same old
    // value, 3.
    edm().setSystemVariateValue(0, 3);
    edm().setSystemVariateValue(1, 3);
    edm().setSystemVariateValue(2, 3);
    edm().setSystemVariateValue(3, 3);

    // mode 0: told before the store
    edm().setSystemVariateListener(0, 0, listener(0));
    edm().setSystemVariateValue(0, 8);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].oldValue, 3);
    EXPECT_EQ(seen[0].newValue, 8);
    EXPECT_EQ(seen[0].storedDuringCall, 3);
    EXPECT_EQ(edm().getSystemVariateValue(0), 8);

    // mode 1: stored, then told
    edm().setSystemVariateListener(1, 1, listener(1));
    edm().setSystemVariateValue(1, 9);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].oldValue, 3);
    EXPECT_EQ(seen[1].storedDuringCall, 9);

    // mode 2: stored now, told on the next drain of the GL-thread queue
    edm().setSystemVariateListener(2, 2, listener(2));
    edm().setSystemVariateValue(2, 10);
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(edm().getSystemVariateValue(2), 10);
    EXPECT_EQ(engine::MainThreadQueue::getInstance().drain(), 1u);
    ASSERT_EQ(seen.size(), 3u);
    // The old value travelled with the queued call: the variable already held 10 before the drain.
    EXPECT_EQ(seen[2].oldValue, 3);
    EXPECT_EQ(seen[2].newValue, 10);

    // another mode: neither stored nor told
    edm().setSystemVariateListener(3, 7, listener(3));
    edm().setSystemVariateValue(3, 12);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(edm().getSystemVariateValue(3), 3);

    // change tells nobody
    edm().changeSystemVariateValue(1, 1);
    // Variable 1 still has its mode 1 listener, which a set would call; here 9 becomes 10 in
    // silence.
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_EQ(edm().getSystemVariateValue(1), 10);
}

TEST(SystemVariateFile, EntriesOutsideTheListAreSkippedAndBadFilesLoadNothing) {
    tools::QuestVarFile f;
    f.entries = {{0, 2}, {7, 3}, {-1, 3}, {2, 4}};
    ASSERT_TRUE(loadQuestVar(f));
    // The count is the length of the list, not of its usable entries: indices 7 and -1 are
    // dropped, and slots 1 and 3 stay at scope 0.
    EXPECT_EQ(edm().getSystemVariateCount(), 4);
    EXPECT_EQ(edm().getSystemVariateScope(0), 2);
    EXPECT_EQ(edm().getSystemVariateScope(1), 0);
    EXPECT_EQ(edm().getSystemVariateScope(2), 4);
    EXPECT_EQ(edm().getSystemVariateScope(3), 0);

    const std::vector<unsigned char> good = tools::buildQuestVar(fourVariables());
    for (size_t n = 0; n < good.size(); ++n) {
        std::vector<unsigned char> cut(good.begin(), good.begin() + static_cast<long>(n));
        EXPECT_FALSE(edm().initSystemVariatesAndQuestVarWithData(cut.empty() ? nullptr : cut.data(), cut.size()))
            << n;
        // The first pass starts with four variables loaded, so it shows that a failed load
        // discards the old ones.
        EXPECT_EQ(edm().getSystemVariateCount(), 0);
    }
    tools::QuestVarFile negative;
    negative.countOverride = 0x8001;
    EXPECT_FALSE(loadQuestVar(negative));
    EXPECT_FALSE(edm().initSystemVariatesAndQuestVarWithFile("/nonexistent/questvar.bin"));
    EXPECT_EQ(edm().getSystemVariateValue(0), -1);
}

}  // namespace
