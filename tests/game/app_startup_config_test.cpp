// Screen classification and the design-to-frame conversions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/StartupConfig.h"
#include "qelCore/config/GlobleConfig.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"

namespace {

using RT = StartupConfig::ResolutonType;
using Pol = engine::ResolutionPolicy;

// A type is chosen by r = h / w, and a band includes its lower edge: 1.6 gives kResolution1 while
// 1.599 gives kResolution3, and exactly 1.7 and 1.3 belong to the band above them.
TEST(StartupConfigTest, ScreenClassificationTable) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float w, h;
        RT before, after;
        Pol policy;
    };
    // Where a band matches, before differs from after, so a leftover type cannot pass for a
    // computed one. Where none matches, the two are equal, because init must then leave the type
    // alone.
    const std::vector<Case> cases = {
        {720, 1440, RT::kResolution0, RT::kResolution2, Pol::FixedWidth},    // r = 2.0
        {1080, 1920, RT::kResolution3, RT::kResolution0, Pol::FixedWidth},   // 1.777
        {1200, 1920, RT::kResolution0, RT::kResolution1, Pol::FixedHeight},  // 1.6
        {1536, 2048, RT::kResolution0, RT::kResolution3, Pol::FixedHeight},  // 1.333
        {1000, 1700, RT::kResolution1, RT::kResolution0, Pol::FixedWidth},   // 1.7 exactly
        {1000, 1300, RT::kResolution0, RT::kResolution3, Pol::FixedHeight},  // 1.3 exactly
        {1000, 1599, RT::kResolution0, RT::kResolution3, Pol::FixedHeight},  // just below 1.6
        {800, 1000, RT::kResolution0, RT::kResolution0, Pol::FixedWidth},    // 1.25 keeps the type
        {1920, 1080, RT::kResolution0, RT::kResolution0, Pol::FixedWidth},   // landscape
        {0, 100, RT::kResolution0, RT::kResolution2, Pol::FixedWidth},       // infinite ratio
        {100, 0, RT::kResolution0, RT::kResolution0, Pol::FixedWidth},       // r = 0
        {0, 0, RT::kResolution1, RT::kResolution1, Pol::FixedHeight},        // NaN keeps what was there
        {nan, 100, RT::kResolution3, RT::kResolution3, Pol::FixedHeight},
    };
    auto& sc = StartupConfig::getInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        // The singleton still holds the type of the previous row, so it is set before each init.
        // For 0x0 the ratio is 0/0, a NaN that fails each comparison, and the type put in here is
        // what comes out.
        sc.setResolutionType(c.before);
        sc.init(c.w, c.h);
        EXPECT_EQ(sc.getResolutionType(), c.after);
        // The policy follows the type and not the ratio: types 1 and 3 give FixedHeight, 0 and 2
        // FixedWidth. That is why 0x0 expects FixedHeight, having started from type 1.
        EXPECT_EQ(StartupConfig::policyFor(sc.getResolutionType()), c.policy);
    }
    EXPECT_EQ(sc.levelFormName, "battleui_b");
    // Each window has a ratio inside the band of its own type, for example 768 / 480 = 1.6 for
    // kResolution1 and 854 / 640 = 1.334 for kResolution3.
    const std::vector<std::pair<RT, std::pair<float, float>>> windows = {{RT::kResolution2, {480, 960}},
                                                                         {RT::kResolution0, {480, 854}},
                                                                         {RT::kResolution1, {480, 768}},
                                                                         {RT::kResolution3, {640, 854}}};
    for (const auto& [t, wh] : windows) {
        EXPECT_EQ(StartupConfig::windowSizeFor(t).width, wh.first);
        EXPECT_EQ(StartupConfig::windowSizeFor(t).height, wh.second);
    }
    sc.setResolutionType(RT::kResolution0);
}

TEST(StartupConfigTest, AdaptiveRectAndPosition) {
    auto& g = fw::GlobleConfig::getInstance();
    // The expected numbers below are worked out from this design size, which is global and is
    // reset at the end.
    g.setDesignSize(720, 1280);
    auto& sc = StartupConfig::getInstance();
    sc.setResolutionType(RT::kResolution0);
    sc.init(1200, 1920);  // type 1, fixed height, s = 1.5
    // The design height fills the frame: 1920 / 1280 = 1.5. The width becomes 720 * 1.5 = 1080,
    // and the 120 left of 1200 is split evenly, so x starts at 60.
    auto r = sc.convertToAdaptiveRect(engine::Rect(0, 0, 720, 1280));
    EXPECT_FLOAT_EQ(r.origin.x, 60.f);
    EXPECT_FLOAT_EQ(r.origin.y, 0.f);
    EXPECT_FLOAT_EQ(r.size.width, 1080.f);
    EXPECT_FLOAT_EQ(r.size.height, 1920.f);
    auto p = sc.convertToAdaptivePos(engine::Size(800, 1280));
    EXPECT_FLOAT_EQ(p.x, (800.f - 800.f) / 2.f);  // visible width 1200 / 1.5 = 800
    EXPECT_FLOAT_EQ(p.y, 0.f);

    sc.init(720, 1440);  // type 2, fixed width, s = 1
    // With the width fixed, the spare height 1440 - 1280 = 160 is halved and added to y: 20 + 80 =
    // 100.
    r = sc.convertToAdaptiveRect(engine::Rect(10, 20, 100, 50));
    EXPECT_FLOAT_EQ(r.origin.x, 10.f);
    EXPECT_FLOAT_EQ(r.origin.y, 20.f + (1440.f - 1280.f) / 2.f);
    EXPECT_FLOAT_EQ(r.size.width, 100.f);
    // The result is half of what the given size has beyond the visible size: (1600 - 1440) / 2 =
    // 80.
    p = sc.convertToAdaptivePos(engine::Size(720, 1600));
    EXPECT_FLOAT_EQ(p.x, 0.f);
    EXPECT_FLOAT_EQ(p.y, (1600.f - 1440.f) / 2.f);
    sc.setResolutionType(RT::kResolution0);
    g.resetToDefaults();
}

TEST(StartupConfigTest, InitReadsTheDirectorsView) {
    auto& d = engine::Director::getInstance();
    d.reset();
    auto& sc = StartupConfig::getInstance();
    sc.setResolutionType(RT::kResolution0);
    sc.init();  // no view: nothing happens
    EXPECT_EQ(sc.getResolutionType(), RT::kResolution0);
    // The frame size now comes from the view: 2048 / 1536 = 1.333, which is type 3.
    auto* view = engine::GLView::createWithRect("Glimmerdeep", engine::Rect(0, 0, 1536, 2048));
    d.setOpenGLView(view);
    sc.init();
    EXPECT_EQ(sc.getResolutionType(), RT::kResolution3);
    EXPECT_FLOAT_EQ(sc.getFrameSize().width, 1536.f);
    d.reset();
    sc.setResolutionType(RT::kResolution0);
}

}  // namespace
