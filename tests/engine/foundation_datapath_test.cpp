// The one guard for data-named paths, with both rules, and the joiner the tile maps use.
#include <gtest/gtest.h>

#include "engine/platform/DataPath.h"

namespace {

using engine::DataPathRule;
using engine::isSafeDataPath;

// Runs one table of paths through the guard under its default rule and under StrictRelative, so
// each row shows whether the two agree. No row passes the strict rule and fails the default one.
// Joining is separate: it only folds text, and the guard then judges the result.
TEST(DataPath, EachRuleRefusesWhatClimbsOutOrIsAbsolute) {
    struct Case {
        const char* path;
        bool relative, strict;
    } cases[] = {
        {"page.png", true, true},
        {"fonts/page_0.png", true, true},
        {"./page.png", true, false},
        {"a//b.png", true, false},
        {"c:x", true, false},
        {"a\x01"
         "b",
         true, false},
        {"", false, false},
        {"/etc/passwd", false, false},
        {"../up.png", false, false},
        {"a/../../b", false, false},
        {"a/..", false, false},
        {"a\\b", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(isSafeDataPath(c.path), c.relative) << c.path;
        EXPECT_EQ(isSafeDataPath(c.path, DataPathRule::StrictRelative), c.strict) << c.path;
    }
    // Length alone separates the rules here: 2000 plain letters pass the default rule and fail the
    // strict one.
    EXPECT_TRUE(isSafeDataPath(std::string(2000, 'a')));
    EXPECT_FALSE(isSafeDataPath(std::string(2000, 'a'), DataPathRule::StrictRelative));
}

TEST(DataPath, JoinFoldsIntoTheFolder) {
    EXPECT_EQ(engine::joinDataPath("maps/", "../tiles/t.png"), "tiles/t.png");
    EXPECT_EQ(engine::joinDataPath("maps", "./a//b.png"), "maps/a/b.png");
    // The first .. uses up maps; the second has nothing left to fold and stays in front, where the
    // guard can refuse it.
    EXPECT_EQ(engine::joinDataPath("maps/", "../../x.png"), "../x.png");
    EXPECT_FALSE(isSafeDataPath(engine::joinDataPath("maps/", "../../x.png")));
}

}  // namespace
