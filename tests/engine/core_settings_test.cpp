// The settings store: its writes survive a process killed at any step, a damaged or oversized file is
// kept aside and its readable keys used, and bad lines never crash it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <chrono>
#include <vector>

#include "engine/core/Director.h"
#include "engine/platform/FileOps.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "support/ChildProcess.h"
#include "support/TempDir.h"

namespace {

std::string readFile(const std::string& path) {
    engine::Bytes raw;
    if (!engine::FileUtils::readRawFile(path, raw)) return "(missing)";
    return std::string(raw.begin(), raw.end());
}

bool exists(const std::string& path) { return ::access(path.c_str(), F_OK) == 0; }

// The steps of atomic writes as they happen ("open NAME", "write NAME", "fsync NAME", "close NAME",
// "rename FROM TO", "unlink NAME", "link FROM TO"; names relative to the folder, the folder as "./").
// It can stop the process with SIGKILL at one step (before it, or right after it; "before" a write
// writes half of it first), or make one step fail.
class StepOps : public engine::FileOps {
public:
    explicit StepOps(std::string dir) : dir_(std::move(dir)) {}
    std::vector<std::string> steps;
    int killAt = -1;        // the step that stops the process
    bool killAfter = false;  // after that step rather than before it
    int failAt = -1;         // the step that fails (EIO) instead of running

    int open(const char* path, int flags, mode_t mode) override {
        int r = -1;
        if (step("open " + name(path), [&] { return r = FileOps::open(path, flags, mode); })) names_[r] = name(path);
        return r;
    }
    ssize_t write(int fd, const void* data, size_t size) override {
        ssize_t r = -1;
        const int at = static_cast<int>(steps.size());
        if (at == killAt && !killAfter) {
            FileOps::write(fd, data, size / 2);  // a write cut in the middle
            ::raise(SIGKILL);
        }
        step("write " + names_[fd], [&] { return static_cast<int>(r = FileOps::write(fd, data, size)); });
        return r;
    }
    int fsync(int fd) override {
        int r = -1;
        step("fsync " + names_[fd], [&] { return r = FileOps::fsync(fd); });
        return r;
    }
    int close(int fd) override {
        int r = -1;
        step("close " + names_[fd], [&] { return r = FileOps::close(fd); });
        return r;
    }
    int rename(const char* from, const char* to) override {
        int r = -1;
        step("rename " + name(from) + " " + name(to), [&] { return r = FileOps::rename(from, to); });
        return r;
    }
    int unlink(const char* path) override {
        int r = -1;
        step("unlink " + name(path), [&] { return r = FileOps::unlink(path); });
        return r;
    }
    int link(const char* from, const char* to) override {
        int r = -1;
        step("link " + name(from) + " " + name(to), [&] { return r = FileOps::link(from, to); });
        return r;
    }

private:
    // Runs one step unless it is the one to fail; false when it failed.
    bool step(const std::string& what, const std::function<int()>& run) {
        const int at = static_cast<int>(steps.size());
        steps.push_back(what);
        if (at == killAt && !killAfter) ::raise(SIGKILL);
        if (at == failAt) {
            errno = EIO;
            return false;
        }
        const int r = run();
        if (at == killAt && killAfter) ::raise(SIGKILL);
        return r >= 0;
    }
    std::string name(const char* path) const {
        std::string p = path;
        std::string d = dir_;
        if (p + "/" == d || p == d) return "./";
        return p.compare(0, d.size(), d) == 0 ? p.substr(d.size()) : p;
    }
    std::string dir_;
    std::map<int, std::string> names_;
};

struct OpsScope {
    explicit OpsScope(engine::FileOps* ops) { engine::setFileOps(ops); }
    ~OpsScope() { engine::setFileOps(nullptr); }
};

constexpr int kKeys = 300;

void writeGeneration(engine::UserDefault& ud, int g) {
    for (int k = 0; k < kKeys; ++k) ud.setStringForKey("key" + std::to_string(k), std::to_string(g) + std::string(64, 'x'));
    ud.setIntegerForKey("generation", g);
}

// The steps of one flush of a new store, recorded.
std::vector<std::string> stepsOfOneFlush() {
    gdtest::TempDir tmp;
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("UserDefault.txt"));
    writeGeneration(ud, 1);
    StepOps ops(tmp.path());
    {
        OpsScope scope(&ops);
        EXPECT_TRUE(ud.flush());
    }
    ud.setFilePath(tmp.file("other.txt"));
    return ops.steps;
}

// What a flush of the store does, step by step: the data is synced before it gets the store's name, and
// the folder is synced after the rename.
TEST(UserDefaultDurability, AWriteSyncsTheTemporaryFileRenamesItAndSyncsTheFolder) {
    const std::vector<std::string> expected = {
        "open UserDefault.txt.tmp",  "write UserDefault.txt.tmp",
        "fsync UserDefault.txt.tmp", "close UserDefault.txt.tmp",
        "rename UserDefault.txt.tmp UserDefault.txt",
        "open ./",                   "fsync ./",
        "close ./",
    };
    EXPECT_EQ(stepsOfOneFlush(), expected);
}

// A step that fails leaves the old store as it was, no temporary file, and the changes pending.
TEST(UserDefaultDurability, AFailedStepLeavesTheOldStoreAndNoTemporaryFile) {
    for (int failAt = 0; failAt <= 4; ++failAt) {  // open, write, fsync, close, rename
        SCOPED_TRACE("failing step " + std::to_string(failAt));
        gdtest::TempDir tmp;
        const std::string path = tmp.file("UserDefault.txt");
        auto& ud = engine::UserDefault::getInstance();
        ud.setFilePath(path);
        writeGeneration(ud, 1);
        ASSERT_TRUE(ud.flush());
        const std::string old = readFile(path);
        writeGeneration(ud, 2);
        StepOps ops(tmp.path());
        ops.failAt = failAt;
        {
            OpsScope scope(&ops);
            EXPECT_FALSE(ud.flush());
        }
        EXPECT_TRUE(ud.isDirty());
        EXPECT_EQ(readFile(path), old);
        EXPECT_FALSE(exists(path + ".tmp"));
        EXPECT_TRUE(ud.flush());  // the changes were kept: the next flush writes them
        ud.reload();
        EXPECT_EQ(ud.getIntegerForKey("generation"), 2);
        ud.setFilePath(tmp.file("other.txt"));
    }
}

// Write-behind: the end of a tick hands the store to the writer thread, which writes it with the same
// steps as a flush; the newest text wins, a failed write leaves the changes pending (the next flush
// writes them), and a flush or reload waits for the thread first.
TEST(UserDefaultDurability, WritesBehindTheTickTakeTheSameStepsAndAFailedOneStaysPending) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    ud.setWriteBehind(true);
    {
        StepOps ops(tmp.path());
        OpsScope scope(&ops);
        writeGeneration(ud, 1);
        EXPECT_TRUE(ud.flushIfDirty());
        EXPECT_FALSE(ud.isDirty());
        EXPECT_TRUE(ud.waitForWrites());
        const std::vector<std::string> expected = {
            "open UserDefault.txt.tmp",  "write UserDefault.txt.tmp",
            "fsync UserDefault.txt.tmp", "close UserDefault.txt.tmp",
            "rename UserDefault.txt.tmp UserDefault.txt",
            "open ./",                   "fsync ./",
            "close ./",
        };
        EXPECT_EQ(ops.steps, expected);
    }
    for (int g = 2; g <= 4; ++g) {
        writeGeneration(ud, g);
        ud.flushIfDirty();
    }
    ud.reload();  // waits for the thread
    EXPECT_EQ(ud.getIntegerForKey("generation"), 4);
    {
        StepOps ops(tmp.path());
        ops.failAt = 1;  // the write
        OpsScope scope(&ops);
        writeGeneration(ud, 5);
        ud.flushIfDirty();
        EXPECT_FALSE(ud.waitForWrites());
    }
    EXPECT_TRUE(ud.isDirty());
    EXPECT_EQ(readFile(path).find("generation\t5"), std::string::npos);
    EXPECT_TRUE(ud.flush());
    ud.setWriteBehind(false);
    ud.reload();
    EXPECT_EQ(ud.getIntegerForKey("generation"), 5);
    ud.setFilePath(tmp.file("other.txt"));
}

// With write-behind on, a batch's close and flushDurable() are on disk when they return (callers tell
// others the changes are saved right after), even while the writer thread is slow; what was handed to
// the thread and not yet written is written by them too, and no older text lands after them.
TEST(UserDefaultDurability, UnderWriteBehindBatchesAndDurableFlushesAreOnDiskWhenTheyReturn) {
    // The writer thread's writes take a while; the caller's do not.
    struct SlowWriterOps : engine::FileOps {
        std::thread::id caller = std::this_thread::get_id();
        int fsync(int fd) override {
            if (std::this_thread::get_id() != caller) std::this_thread::sleep_for(std::chrono::milliseconds(200));
            return engine::FileOps::fsync(fd);
        }
    } ops;
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    OpsScope scope(&ops);
    ud.setWriteBehind(true);
    auto onDisk = [&](const std::string& line) { return readFile(path).find(line) != std::string::npos; };

    // A plain flush goes behind; then a batch closes: the plain change and the batch's are both there.
    ud.setIntegerForKey("plain", 1);
    EXPECT_TRUE(ud.flush());
    ud.setIntegerForKey("second", 2);
    EXPECT_TRUE(ud.flush());  // waits in the slot while the first is written
    {
        engine::UserDefault::Batch batch;
        ud.setIntegerForKey("goods", 100);
        EXPECT_TRUE(batch.commit());
    }
    EXPECT_TRUE(onDisk("plain\t1") && onDisk("second\t2") && onDisk("goods\t100"));

    // A text still with the thread and nothing changed since: a durable flush writes it all the same.
    ud.setIntegerForKey("third", 3);
    EXPECT_TRUE(ud.flush());
    EXPECT_FALSE(ud.isDirty());
    EXPECT_TRUE(ud.flushDurable());
    EXPECT_TRUE(onDisk("third\t3"));
    EXPECT_TRUE(ud.waitForWrites());
    EXPECT_TRUE(onDisk("third\t3") && onDisk("goods\t100"));  // nothing older landed after it

    ud.setWriteBehind(false);
    ud.setFilePath(tmp.file("other.txt"));
}

// The process is killed at every step of a flush (and in the middle of the write): the store that
// survives is the old one until the rename, the new one from then on, whole, never a mixture, and it
// reads without damage.
TEST(UserDefaultDurability, KilledAtEveryStepOfAWriteTheOldOrTheNewStoreSurvives) {
    // The steps of one flush, from a dry run.
    const std::vector<std::string> steps = stepsOfOneFlush();
    ASSERT_FALSE(steps.empty());
    // The new store is in place once it got its name (or, written any other way, after the last step).
    const auto renameStep = std::find(steps.begin(), steps.end(), "rename UserDefault.txt.tmp UserDefault.txt");
    const int renameAt = static_cast<int>(renameStep - steps.begin()) - (renameStep == steps.end() ? 1 : 0);

    for (int at = 0; at < static_cast<int>(steps.size()); ++at) {
        for (bool after : {false, true}) {
            SCOPED_TRACE(std::string(after ? "killed after " : "killed before ") + steps[static_cast<size_t>(at)]);
            gdtest::TempDir tmp;
            const std::string path = tmp.file("UserDefault.txt");
            auto& ud = engine::UserDefault::getInstance();
            ud.setFilePath(path);
            writeGeneration(ud, 1);
            ASSERT_TRUE(ud.flush());
            const std::string oldText = readFile(path);
            writeGeneration(ud, 2);
            const std::string newText = ud.serialize();

            const int status = gdtest::statusOfChild([&] {
                StepOps ops(tmp.path());
                ops.killAt = at;
                ops.killAfter = after;
                engine::setFileOps(&ops);
                ud.flush();  // exit 3: the chosen step never came
            });
            ASSERT_TRUE(gdtest::killedBySigkill(status)) << "the writer was not stopped at its step";

            const bool renamed = at > renameAt || (at == renameAt && after);
            EXPECT_EQ(readFile(path), renamed ? newText : oldText);
            ud.setFilePath(path);
            EXPECT_FALSE(exists(path + ".damaged"));
            EXPECT_EQ(ud.getIntegerForKey("generation"), renamed ? 2 : 1);
            std::set<std::string> values;
            for (int k = 0; k < kKeys; ++k) values.insert(ud.getStringForKey("key" + std::to_string(k)));
            EXPECT_EQ(values, std::set<std::string>{std::to_string(renamed ? 2 : 1) + std::string(64, 'x')});
            // The next write goes through although a temporary file may be left over.
            writeGeneration(ud, 3);
            EXPECT_TRUE(ud.flush());
            ud.setFilePath(tmp.file("other.txt"));
        }
    }
}

// A store written by the current writer ends in a marker with its length and checksum: a file cut at
// any byte, or changed anywhere, is damaged. It is kept as ".damaged", the keys that could be read are
// used, and the next flush writes a whole store again.
TEST(UserDefaultDurability, ACutOrChangedStoreIsKeptAsDamagedAndItsReadableKeysAreUsed) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    ud.setIntegerForKey("Gold", 777);
    ud.setStringForKey("boosters", "3,5,0,12");
    ud.setStringForKey("name", "ab");
    ASSERT_TRUE(ud.flush());
    const std::string whole = readFile(path);

    struct Case {
        std::string name;
        std::string text;
        std::optional<int> gold;  // nullopt: not read
    };
    std::vector<Case> cases;
    for (size_t cut = 1; cut < whole.size(); ++cut) {
        const std::string text = whole.substr(0, cut);
        // Keys on whole lines read as they were; a line the cut went through is not used (its value
        // could be cut too: 777 cut to 7).
        std::optional<int> gold;
        if (text.find("i\tGold\t777\n") != std::string::npos) gold = 777;
        cases.push_back({"cut at " + std::to_string(cut), text, gold});
    }
    std::string digit = whole;
    digit[digit.find("777")] = '1';
    cases.push_back({"a digit changed", digit, 177});
    std::string nul = whole;
    nul[nul.find("777") + 1] = '\0';
    cases.push_back({"a NUL in a value", nul, 7});
    cases.push_back({"more after the end marker", whole + "i\tGold\t5\n", 777});
    cases.push_back({"two stores in one file", whole + whole, 777});

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(engine::atomicWriteFile(path, c.text.data(), c.text.size()));
        ::unlink((path + ".damaged").c_str());
        ud.setFilePath(path);
        EXPECT_EQ(readFile(path + ".damaged"), c.text);
        EXPECT_TRUE(ud.isDirty());  // a whole store is written at the next flush
        if (c.gold) {
            EXPECT_EQ(ud.getIntegerForKey("Gold", -1), *c.gold);
        } else {
            EXPECT_FALSE(ud.hasKey("Gold"));
        }
    }
    // After the damage the store writes itself whole again, and reads clean.
    ASSERT_TRUE(engine::atomicWriteFile(path, whole.data(), whole.size() - 5));
    ud.setFilePath(path);
    ASSERT_TRUE(ud.flush());
    ::unlink((path + ".damaged").c_str());
    ud.setFilePath(path);
    EXPECT_FALSE(exists(path + ".damaged"));
    EXPECT_FALSE(ud.isDirty());
    ud.setFilePath(tmp.file("other.txt"));
}

// Where the file system refuses hard links, the damaged file is kept by a copy.
TEST(UserDefaultDurability, WithoutHardLinksADamagedStoreIsCopiedAside) {
    struct NoLinks : engine::FileOps {
        int link(const char*, const char*) override {
            errno = EPERM;
            return -1;
        }
    } noLinks;
    OpsScope scope(&noLinks);
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    const std::string cut = "# settings v2\ni\tGold\t777\ni\tGe";
    ASSERT_TRUE(engine::atomicWriteFile(path, cut.data(), cut.size()));
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    EXPECT_EQ(ud.getIntegerForKey("Gold"), 777);
    EXPECT_EQ(readFile(path + ".damaged"), cut);
    ud.setFilePath(tmp.file("other.txt"));
}

TEST(UserDefaultDurability, OlderStoresWithoutAnEndMarkerStillRead) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    const std::string old = "# settings v1\ni\tGold\t777\ns\tname\ta\\tb\nb\tsound\t1\n";
    ASSERT_TRUE(engine::atomicWriteFile(path, old.data(), old.size()));
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    EXPECT_EQ(ud.getIntegerForKey("Gold"), 777);
    EXPECT_EQ(ud.getStringForKey("name"), "a\tb");
    EXPECT_TRUE(ud.getBoolForKey("sound"));
    EXPECT_FALSE(exists(path + ".damaged"));
    EXPECT_FALSE(ud.isDirty());
    // Written again, it carries its end marker.
    ud.setIntegerForKey("Gold", 778);
    ASSERT_TRUE(ud.flush());
    EXPECT_EQ(readFile(path).rfind("# settings v2\n", 0), 0u);
    EXPECT_NE(readFile(path).find("\n# end "), std::string::npos);
    ud.setFilePath(tmp.file("other.txt"));
}

// The file is read by streaming, at most the size limit: a larger store is kept aside as damaged and the
// game starts from the keys within the limit; a store that would be written larger is not written.
TEST(UserDefaultDurability, AStoreAboveTheSizeLimitIsKeptAsideAndTheKeysWithinItAreUsed) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("UserDefault.txt");
    auto& ud = engine::UserDefault::getInstance();
    ud.setSizeLimit(4096);
    ud.setFilePath(path);
    // Written by hand (no writer makes it): forty keys and a long tail of padding.
    std::string big = "# settings v1\n";
    for (int k = 0; k < 40; ++k) big += "s\tkey" + std::to_string(k) + "\t" + std::string(60, 'a' + k % 26) + "\n";
    while (big.size() < 64 * 1024) big += "s\tpad" + std::to_string(big.size()) + "\t" + std::string(100, 'p') + "\n";
    ASSERT_TRUE(engine::atomicWriteFile(path, big.data(), big.size()));
    ud.setFilePath(path);
    EXPECT_EQ(readFile(path + ".damaged"), big);
    // The keys on lines within the limit are read (the last ones may be left out so that the store can
    // be written again within it); nothing past the limit is.
    const size_t limit = 4096;
    for (int k = 0; k < 40; ++k) EXPECT_TRUE(ud.hasKey("key" + std::to_string(k))) << k;
    for (size_t at = big.find("s\tpad"); at != std::string::npos; at = big.find("s\tpad", at + 1)) {
        const size_t tab = big.find('\t', at + 2);
        if (big.find('\n', at) >= limit) {
            EXPECT_FALSE(ud.hasKey(big.substr(at + 2, tab - at - 2))) << at;
        }
    }
    // The store is written again within the limit; one that outgrows it is not written at all.
    ASSERT_TRUE(ud.flush());
    const std::string kept = readFile(path);
    EXPECT_LE(kept.size(), limit);
    ud.setStringForKey("huge", std::string(5000, 'h'));
    EXPECT_FALSE(ud.flush());
    EXPECT_EQ(readFile(path), kept);
    ud.setSizeLimit(engine::UserDefault::kDefaultSizeLimit);
    ud.setFilePath(tmp.file("other.txt"));
}

// The store is read without blocking and only from a regular file.
TEST(UserDefaultDurability, AStoreThatIsNotARegularFileIsNotReadAndDoesNotBlock) {
    gdtest::TempDir tmp;
    const std::string fifo = tmp.file("UserDefault.txt");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    auto& ud = engine::UserDefault::getInstance();
    ::alarm(30);  // an open() that waits for a writer would block forever: end the run instead
    ud.setFilePath(fifo);
    ::alarm(0);
    EXPECT_FALSE(ud.hasKey("Gold"));
    ud.setFilePath(tmp.file("other.txt"));
}

TEST(UserDefaultFaults, DamagedFileKeepsWhatWasReadAndAFailedFlushKeepsChangesPending) {
    gdtest::TempDir tmp;
    const std::string path = tmp.file("s.txt");
    engine::Bytes text;
    const std::string body = "# settings v1\ni\tcoins\t30\nzz broken line\ni\tlater\t1\n";
    ASSERT_TRUE(engine::FileUtils::getInstance().writeStringToFile(body, path));
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(path);
    EXPECT_EQ(ud.getIntegerForKey("coins"), 30);
    EXPECT_EQ(ud.getIntegerForKey("later"), 1);  // keys after the damage are read too
    EXPECT_EQ(engine::FileUtils::getInstance().getStringFromFile(path + ".damaged"), body);
    // A folder that does not exist: the write fails, the old file is untouched, the change waits.
    ud.setFilePath(tmp.file("missing/dir/s.txt"));
    ud.setIntegerForKey("coins", 31);
    EXPECT_FALSE(ud.flush());
    EXPECT_TRUE(ud.isDirty());
    ud.setFilePath(tmp.file("other.txt"));
}

TEST(UserDefaultFaults, MalformedLinesAreSkippedWithoutACrash) {
    struct Case {
        const char* name;
        std::string text;
        std::optional<int> coinsExpected;  // nullopt: absent
    } cases[] = {
        {"good", "i\tcoins\t5\n", 5},
        {"no tabs", "i coins 5\n", std::nullopt},
        {"type of two letters", "ii\tcoins\t5\n", std::nullopt},
        {"unknown type", "q\tcoins\t5\n", std::nullopt},
        {"bad escape in a key", "i\tco\\ins\t5\n", std::nullopt},
        {"escape at the end of a string", "s\tname\tab\\\ni\tcoins\t5\n", 5},
        {"bad line before a good one", "zz\ni\tcoins\t6\n", 6},
        {"number with junk keeps its digits", "i\tcoins\t12abc\n", 12},
        {"huge number is clamped", "i\tcoins\t99999999999999999999\n", INT_MAX},
        {"huge negative number is clamped", "i\tcoins\t-99999999999999999999\n", INT_MIN},
        {"just below the int range is clamped", "i\tcoins\t-2147483649\n", INT_MIN},
        {"binary noise", std::string("i\tcoins\t7\n\x01\xff\x00\t\t\n", 14), 7},
        {"no newline at the end", "i\tcoins\t9", 9},
    };
    for (const auto& c : cases) {
        gdtest::TempDir tmp;
        const std::string path = tmp.file("s.txt");
        ASSERT_TRUE(engine::atomicWriteFile(path, c.text.data(), c.text.size()));
        auto& ud = engine::UserDefault::getInstance();
        ud.setFilePath(path);
        if (!c.coinsExpected) {
            EXPECT_FALSE(ud.hasKey("coins")) << c.name;
        } else {
            EXPECT_EQ(ud.getIntegerForKey("coins"), *c.coinsExpected) << c.name;
        }
        ud.setFilePath(tmp.file("other.txt"));
    }
}

TEST(UserDefaultFaults, NumbersOfOtherTypesReadAsClampedIntegers) {
    gdtest::TempDir tmp;
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    ud.setDoubleForKey("big", 1e300);
    ud.setDoubleForKey("small", -1e300);
    ud.setFloatForKey("nan", std::nanf(""));
    ud.setDoubleForKey("plain", 41.9);
    EXPECT_EQ(ud.getIntegerForKey("big"), 2147483647);
    EXPECT_EQ(ud.getIntegerForKey("small"), -2147483647 - 1);
    EXPECT_EQ(ud.getIntegerForKey("nan"), 0);
    EXPECT_EQ(ud.getIntegerForKey("plain"), 41);
    ud.setFilePath(tmp.file("other.txt"));
}

// A value stored as one type and read as another: what older saves and their readers rely on.
TEST(UserDefaultFaults, ValuesReadAcrossTypes) {
    using UD = engine::UserDefault;
    struct Case {
        const char* name;
        std::function<void(UD&)> store;
        bool asBool;
        int asInt;
        const char* asText;
    } cases[] = {
        {"text 1", [](UD& u) { u.setStringForKey("k", "1"); }, true, 1, "1"},
        {"text true", [](UD& u) { u.setStringForKey("k", "true"); }, true, 0, "true"},
        {"text 0", [](UD& u) { u.setStringForKey("k", "0"); }, false, 0, "0"},
        {"text with junk", [](UD& u) { u.setStringForKey("k", "12abc"); }, false, 12, "12abc"},
        {"bool true", [](UD& u) { u.setBoolForKey("k", true); }, true, 1, "true"},
        {"bool false", [](UD& u) { u.setBoolForKey("k", false); }, false, 0, "false"},
        {"negative int", [](UD& u) { u.setIntegerForKey("k", -12); }, true, -12, "-12"},
        {"int 0", [](UD& u) { u.setIntegerForKey("k", 0); }, false, 0, "0"},
        {"float", [](UD& u) { u.setFloatForKey("k", 2.5f); }, true, 2, "2.5"},
        {"double 0", [](UD& u) { u.setDoubleForKey("k", 0.0); }, false, 0, "0"},
    };
    gdtest::TempDir tmp;
    auto& ud = UD::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ud.deleteValueForKey("k");
        c.store(ud);
        EXPECT_EQ(ud.getBoolForKey("k", !c.asBool), c.asBool);
        EXPECT_EQ(ud.getIntegerForKey("k", 999), c.asInt);
        EXPECT_EQ(ud.getStringForKey("k", "default"), c.asText);
    }
    ud.setFilePath(tmp.file("other.txt"));
}

TEST(UserDefaultFaults, ChangesReachTheDiskAtTheEndOfTheTick) {
    gdtest::TempDir tmp;
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    auto& d = engine::Director::getInstance();
    d.reset();
    ud.setIntegerForKey("coins", 77);
    engine::Bytes raw;
    EXPECT_FALSE(engine::FileUtils::readRawFile(tmp.file("s.txt"), raw));
    d.tick(1.f / 60);
    ASSERT_TRUE(engine::FileUtils::readRawFile(tmp.file("s.txt"), raw));
    EXPECT_NE(std::string(raw.begin(), raw.end()).find("coins\t77"), std::string::npos);
    EXPECT_FALSE(ud.isDirty());
    d.reset();
    ud.setFilePath(tmp.file("other.txt"));
}

// A batch groups changes into one write: the flushes inside it (nested batches too) write nothing, so
// a kill inside it leaves the file as it was; closing the outermost batch writes all of it at once.
TEST(UserDefaultFaults, ABatchWritesItsChangesTogetherWhenItCloses) {
    gdtest::TempDir tmp;
    auto& ud = engine::UserDefault::getInstance();
    ud.setFilePath(tmp.file("s.txt"));
    ud.setIntegerForKey("coins", 1);
    ASSERT_TRUE(ud.flush());
    {
        engine::UserDefault::Batch outer;
        ud.setIntegerForKey("coins", 2);
        EXPECT_TRUE(ud.flush());
        {
            engine::UserDefault::Batch inner;
            ud.setIntegerForKey("hammers", 3);
            EXPECT_TRUE(inner.commit());
        }
        EXPECT_TRUE(ud.flushIfDirty());
        EXPECT_NE(readFile(tmp.file("s.txt")).find("coins\t1"), std::string::npos);
        EXPECT_EQ(readFile(tmp.file("s.txt")).find("hammers"), std::string::npos);
        EXPECT_TRUE(ud.inBatch());
        EXPECT_TRUE(outer.commit());
        EXPECT_FALSE(ud.inBatch());
        EXPECT_TRUE(outer.commit());  // once only
    }
    const std::string text = readFile(tmp.file("s.txt"));
    EXPECT_NE(text.find("coins\t2"), std::string::npos);
    EXPECT_NE(text.find("hammers\t3"), std::string::npos);
    EXPECT_FALSE(ud.isDirty());
    ud.setFilePath(tmp.file("other.txt"));
}

}  // namespace
