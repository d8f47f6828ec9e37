// Multi-language text: lookups by table, language switches, fonts, and files that are missing or cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "LanguageFileWriter.h"
#include "OutputStream.h"
#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "qelCore/i18n/MultiLanguageManager.h"
#include "support/TempDir.h"

namespace {

using fw::MultiLanguageManager;
using Bytes = std::vector<uint8_t>;

void save(const std::string& path, const Bytes& b) {
    tools::OutputStream os;
    os.WriteBytes(b);
    ASSERT_TRUE(os.saveToFile(path));
}

// The tables lead from a source text to a number, and each language file leads from that number to
// its translation. The data holds the awkward cases on purpose: the key "k" twice, "开始" with the
// ids 1 and 99, an empty font name for "en", and a font list for "de" that is shorter than the
// default one.
tools::LanguageBase sampleBase() {
    tools::LanguageBase base;
    base.pairs = {{"k", "v"}, {"k", "second"}};
    base.fonts = {{"zh", {"fonts/a.ttf", "fonts/b.ttf", "fonts/c.ttf"}},
                  {"en", {"fonts/en_a.ttf", "", "fonts/en_c.ttf"}},
                  {"de", {"fonts/de_a.ttf"}}};
    // The order matters: the first tag is the default language, and the position in this list is
    // the language index.
    base.tags = {"zh", "en", "de", "fr"};
    base.textIds[0] = {{"only-in-0", 7}};
    base.textIds[1] = {{"开始", 1}, {"继续", 2}, {"开始", 99}};
    // Id 5 has no text in the English file below, so this key is known but cannot be translated.
    base.textIds[2] = {{"no text", 5}};
    return base;
}

// "开始" has id 1 in table 1, which gives "Start" here. The second entry for id 1 must lose against
// the first.
tools::LanguageTexts englishTexts() {
    tools::LanguageTexts t;
    t.texts[0] = {{7, "zero"}};
    t.texts[1] = {{1, "Start"}, {2, "Continue"}, {1, "Duplicate"}};
    return t;
}

// The manager is a singleton, so it is cleared before and after each test. SetUp writes the base
// file and texts for "en" and "de" but loads nothing; "zh" and "fr" are listed in the base and
// have no text file.
class Languages : public ::testing::Test {
protected:
    void SetUp() override {
        auto& fu = engine::FileUtils::getInstance();
        fu.reset();
        fu.addSearchPath(tmp.path());
        mgr().clear();
        engine::setLogSink([this](engine::LogLevel l, const std::string& line) {
            if (l == engine::LogLevel::Error) errors.push_back(line);
        });
        Bytes b;
        ASSERT_TRUE(tools::writeLanguageBase(sampleBase(), b));
        save(tmp.file("i18n/i18n.bin"), b);
        ASSERT_TRUE(tools::writeLanguageTexts(englishTexts(), b));
        save(tmp.file("i18n/en/data.bin"), b);
        tools::LanguageTexts de;
        // German translates id 1 alone. After a switch from English, id 2 shows whether old texts
        // are left behind.
        de.texts[1] = {{1, "Anfang"}};
        ASSERT_TRUE(tools::writeLanguageTexts(de, b));
        save(tmp.file("i18n/de/data.bin"), b);
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        mgr().clear();
        engine::FileUtils::getInstance().reset();
    }
    static MultiLanguageManager& mgr() { return MultiLanguageManager::getInstance(); }
    gdtest::TempDir tmp;
    std::vector<std::string> errors;
};

// SetUp has only written the files, so the manager still has no languages. Texts and font paths
// then come back unchanged, and a failed load of a missing base file is reported through the
// return value.
TEST_F(Languages, BeforeTheBaseFileEverythingPassesThrough) {
    EXPECT_EQ(mgr().getString("开始"), "开始");
    EXPECT_FALSE(mgr().changeLanguageByTag("en"));
    EXPECT_EQ(mgr().getCurrentLanguageTag(), "");
    EXPECT_EQ(mgr().getCurrentLanguageFontPath("fonts/a.ttf"), "fonts/a.ttf");
    EXPECT_EQ(mgr().getCurrentLanguageIndex(), -1);  // no known language at all
    EXPECT_FALSE(mgr().initWithFile("i18n/missing.bin"));
}

TEST_F(Languages, LookupsByTableAndLanguage) {
    ASSERT_TRUE(mgr().initWithFile("i18n/i18n.bin"));
    EXPECT_EQ(mgr().getLanguageCount(), 4);
    EXPECT_EQ(mgr().getDefaultLanguageTag(), "zh");
    EXPECT_EQ(mgr().getLanguageTagsByIndex().at(3), "fr");
    EXPECT_EQ(mgr().getStringPairs().at("k"), "v");  // first occurrence wins
    EXPECT_EQ(mgr().getCurrentLanguageIndex(), 0);

    // Default language: keys come back even when a translation exists.
    EXPECT_EQ(mgr().getString("开始"), "开始");

    int changes = 0;
    std::vector<void*> objects;
    // Plain listeners are removed by the id returned here, while object listeners are registered
    // under a pointer and get that pointer back when the language changes.
    int id = mgr().addChangeListener([&] { ++changes; });
    int a = 0, b = 0;
    mgr().addObjectListener(&b, [&](void* o) { objects.push_back(o); });
    mgr().addObjectListener(&a, [&](void* o) { objects.push_back(o); });
    ASSERT_TRUE(mgr().changeLanguageByTag("en"));
    EXPECT_EQ(changes, 1);
    ASSERT_EQ(objects.size(), 2u);
    // The call order follows the addresses, not the order of registration, so the check compares
    // the pointers and does not expect a particular variable first.
    EXPECT_LT(objects[0], objects[1]);  // ascending pointer order
    EXPECT_EQ(mgr().getCurrentLanguageIndex(), 1);
    EXPECT_EQ(mgr().getLoadedLanguageTag(), "en");

    // table is where the search starts, and all says whether the other tables may be searched when
    // the key is not found there. A key that ends without a text comes back as itself, never as an
    // empty string.
    struct Case {
        std::string key;
        MultiLanguageManager::InterpretDataType table;
        bool all;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"开始", MultiLanguageManager::kTable1, true, "Start"},  // first id and first text win
        {"继续", MultiLanguageManager::kTable1, false, "Continue"},
        {"only-in-0", MultiLanguageManager::kTable1, true, "zero"},  // found through the other tables
        {"only-in-0", MultiLanguageManager::kTable1, false, "only-in-0"},
        {"no text", MultiLanguageManager::kTable2, true, "no text"},  // id without text
        {"unknown", MultiLanguageManager::kTable1, true, "unknown"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(mgr().getString(c.key, c.table, c.all), c.text);
        EXPECT_EQ(mgr().getStringBySaveMoment(c.key, c.table, c.all), c.text);
    }
    EXPECT_TRUE(mgr().isStringExists("继续"));
    // This key does have an id, in table 2, but an id without a text does not count as an existing
    // string.
    EXPECT_FALSE(mgr().isStringExists("no text"));

    // Fonts map by position in the default list.
    EXPECT_EQ(mgr().getCurrentLanguageFontPath("fonts/a.ttf"), "fonts/en_a.ttf");
    EXPECT_EQ(mgr().getCurrentLanguageFontPath("fonts/b.ttf"), "fonts/b.ttf");  // empty entry
    EXPECT_EQ(mgr().getCurrentLanguageFontPath("fonts/c.ttf"), "fonts/en_c.ttf");
    EXPECT_EQ(mgr().getCurrentLanguageFontPath("fonts/other.ttf"), "fonts/other.ttf");
    ASSERT_TRUE(mgr().changeLanguageByTag("de"));
    EXPECT_EQ(mgr().getCurrentLanguageFontPath("fonts/c.ttf"), "fonts/c.ttf");  // missing entry
    EXPECT_EQ(mgr().getString("开始"), "Anfang");
    EXPECT_EQ(mgr().getString("继续"), "继续");  // the texts were replaced, not merged

    // Unknown tags and languages without a file change nothing.
    EXPECT_FALSE(mgr().changeLanguageByTag("xx"));
    errors.clear();
    EXPECT_FALSE(mgr().changeLanguageByTag("fr"));
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(mgr().getCurrentLanguageTag(), "de");
    EXPECT_EQ(mgr().getString("开始"), "Anfang");
    // The two counted changes are "en" and "de"; the failed switches did not call the listener.
    EXPECT_EQ(changes, 2);

    mgr().removeChangeListener(id);
    // Going back to the default language works although no text file for "zh" was written, since
    // its texts are the keys themselves.
    ASSERT_TRUE(mgr().changeLanguageByTag("zh"));
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(mgr().getString("开始"), "开始");
}

// With a single tag the text tables must still be read from the right place, which the successful
// load and the sizes confirm. Table 3 is filled, so there is data after the language part.
TEST_F(Languages, SingleLanguageBaseReadsTheTablesAfterIt) {
    tools::LanguageBase base;
    base.tags = {"en"};
    base.textIds[3] = {{"x", 1}};
    Bytes b;
    ASSERT_TRUE(tools::writeLanguageBase(base, b));
    ASSERT_TRUE(mgr().initWithData(b.data(), b.size(), "one"));
    EXPECT_EQ(mgr().getLanguageCount(), 1);
    EXPECT_EQ(mgr().getLanguageTagsByIndex().size(), 1u);

    // A base file that lists no language (count 0) still names the default tag and holds the tables.
    base.languageCountOverride = 0;
    base.textIds[3] = {{"y", 2}};
    ASSERT_TRUE(tools::writeLanguageBase(base, b));
    ASSERT_TRUE(mgr().initWithData(b.data(), b.size(), "none"));
    EXPECT_EQ(mgr().getLanguageCount(), 0);
    ASSERT_EQ(mgr().getLanguageTagsByIndex().size(), 1u);
    EXPECT_EQ(mgr().getLanguageTagsByIndex().at(0), "en");
    EXPECT_EQ(mgr().getCurrentLanguageIndex(), 0);
    EXPECT_FALSE(mgr().changeLanguageByTag("zh"));
}

// The tag becomes part of the path of the text file, so a tag that climbs out of the folder must
// be refused even when it is listed in the base file.
TEST_F(Languages, LanguageTagsStayInsideTheLanguageFolder) {
    tools::LanguageBase base;
    base.tags = {"zh", "../en", "en"};
    Bytes b;
    ASSERT_TRUE(tools::writeLanguageBase(base, b));
    ASSERT_TRUE(mgr().initWithData(b.data(), b.size(), "tags"));
    tools::LanguageTexts t;
    ASSERT_TRUE(tools::writeLanguageTexts(t, b));
    // A valid text file is put at the outside location, so the switch cannot fail merely because
    // nothing is there.
    save(tmp.file("en/data.bin"), b);  // where "i18n/../en/data.bin" would lead
    errors.clear();
    EXPECT_FALSE(mgr().changeLanguageByTag("../en"));
    EXPECT_FALSE(errors.empty());
    EXPECT_EQ(mgr().getCurrentLanguageTag(), "zh");
    // The ordinary tag from the same list still works, using the file that SetUp wrote.
    EXPECT_TRUE(mgr().changeLanguageByTag("en"));
}

TEST_F(Languages, TruncatedFilesChangeNothing) {
    Bytes base;
    ASSERT_TRUE(tools::writeLanguageBase(sampleBase(), base));
    for (size_t n = 0; n < base.size(); ++n) {
        Bytes cut(base.begin(), base.begin() + static_cast<long>(n));
        EXPECT_FALSE(mgr().initWithData(cut.data(), cut.size(), "cut")) << n;
        // No base has been loaded yet, so a count other than 0 would mean that a cut file had been
        // partly taken over.
        EXPECT_EQ(mgr().getLanguageCount(), 0) << n;
    }
    ASSERT_TRUE(mgr().initWithData(base.data(), base.size(), "whole"));
    ASSERT_TRUE(mgr().changeLanguageByTag("en"));

    Bytes texts;
    ASSERT_TRUE(tools::writeLanguageTexts(englishTexts(), texts));
    // English is active at this point, and every cut version must be refused with "Start" still in
    // place. The new texts may therefore replace the old ones only once the whole file has been
    // read.
    for (size_t n = 0; n < texts.size(); ++n) {
        Bytes cut(texts.begin(), texts.begin() + static_cast<long>(n));
        EXPECT_FALSE(mgr().loadLanguageData(cut.data(), cut.size(), "cut")) << n;
        EXPECT_EQ(mgr().getString("开始"), "Start") << n;
    }
    // A count far beyond the data is refused at once.
    tools::OutputStream huge;
    // The stream contains nothing but this count, so a reader that reserved room for it first
    // would ask for a huge amount of memory. The negative count below must be refused as well.
    huge.WriteJInt32(0x7FFFFFFF);
    EXPECT_FALSE(mgr().loadLanguageData(huge.bytes().data(), huge.size(), "huge"));
    tools::OutputStream negative;
    negative.WriteJInt32(-1);
    EXPECT_FALSE(mgr().loadLanguageData(negative.bytes().data(), negative.size(), "negative"));
    EXPECT_EQ(mgr().getString("开始"), "Start");
}

}  // namespace
