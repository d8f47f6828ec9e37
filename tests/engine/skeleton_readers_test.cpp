// The skeleton JSON and atlas readers refuse bad files with a reason and never crash; the writers'
// output reads back; the compiler turns a source with pictures into files the engine loads; the demo
// skeletons have what the game asks of them.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>

#include "PictureWriter.h"
#include "SkeletonCompiler.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/SkeletonNode.h"
#include "skeleton_fixture.h"
#include "support/TempDir.h"

using namespace engine;
using namespace skeltest;

namespace {

// A small valid skeleton as text, to be broken by the cases below.
const char* const kGood = R"({
  "skeleton": {"format": "gd-skeleton", "version": 1, "name": "t"},
  "bones": [{"name": "root"}, {"name": "arm", "parent": "root", "length": 10}],
  "slots": [{"name": "s", "bone": "arm", "attachment": "pic"}],
  "skins": [{"name": "default", "attachments": [
    {"slot": "s", "name": "pic", "width": 4, "height": 4},
    {"slot": "s", "name": "m", "type": "mesh", "path": "pic", "vertices": [0, 0, 1, 0, 0, 1],
     "uvs": [0, 0, 1, 0, 0, 1], "triangles": [0, 1, 2]}]}],
  "events": [{"name": "e"}],
  "animations": [{"name": "a", "bones": [{"bone": "arm", "rotate": [{"time": 0, "angle": 1}, {"time": 1, "angle": 2}]}],
    "slots": [{"slot": "s", "attachment": [{"time": 0, "name": "pic"}]}],
    "drawOrder": [{"time": 0, "order": ["s"]}],
    "events": [{"time": 0.5, "name": "e"}]}]
})";

// Replaces the first match only, so `from` must be long enough to single out the intended place:
// "bones": [ alone hits the top-level list, while "bones": [{"bone": "arm" reaches the
// animation's. If kGood changes and a pattern no longer matches, the EXPECT reports it, since the
// unchanged text would otherwise be parsed as a valid skeleton.
std::string replaced(const std::string& from, const std::string& to) {
    std::string s = kGood;
    const size_t at = s.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? s : s.replace(at, from.size(), to);
}

TEST(SkeletonReaders, TheSkeletonReaderRefusesBadFilesWithAReason) {
    // Holds just the region "pic", so a path of "missing" has something to fail against. No
    // textures are needed for name lookups.
    auto atlas = makeAtlas({{"pic", 4, 4, 0xFFFFFFFF}}, false);
    std::string why;
    // The unbroken text has to pass first. Otherwise the cases below could be refused for a fault
    // they all share and not for the one they introduce.
    auto good = readSkeletonJson(kGood, std::strlen(kGood), atlas, &why);
    ASSERT_TRUE(good) << why;
    // The last rotate key is at 1, later than the event at 0.5, and so sets the length.
    EXPECT_EQ(good->animations[0]->getDuration(), 1.f);

    // b0 plus the 1024 bones added by the loop makes 1025 entries. Names are distinct and there
    // are no parents, so the count is the only thing to object to.
    std::string manyBones = R"({"skeleton": {"format": "gd-skeleton", "version": 1}, "bones": [{"name": "b0"})";
    for (int i = 1; i <= 1024; ++i) manyBones += ", {\"name\": \"b" + std::to_string(i) + "\"}";
    manyBones += "]}";
    struct Case {
        std::string text;
        // A fragment looked for anywhere in the message, which leaves the rest of the wording free
        // to change.
        const char* reason;
    };
    // Each entry introduces one fault and names the complaint it must cause. Parents must come
    // earlier in the list, which rules out forward references, self-parenting and therefore
    // cycles. The angle 1e40 is a valid JSON number but beyond a float's range of about 3.4e38.
    // Key times 0, 0.5, 0.25 go backwards. The 40000 open brackets check that deep nesting ends in
    // an error and not in an exhausted stack.
    const Case cases[] = {
        {replaced(R"({"name": "root"}, {"name": "arm", "parent": "root", "length": 10})",
                  R"({"name": "arm", "parent": "root"}, {"name": "root"})"),
         "is not an earlier bone"},
        {replaced(R"("parent": "root")", R"("parent": "arm")"), "is not an earlier bone"},  // its own parent
        {replaced(R"({"name": "arm", "parent")", R"({"name": "root", "parent")"), "repeated name"},
        {replaced(R"("bone": "arm", "attachment")", R"("bone": "leg", "attachment")"), "no bone \"leg\""},
        {replaced(R"({"slot": "s", "name": "pic")", R"({"slot": "x", "name": "pic")"), "no slot \"x\""},
        {replaced(R"("bones": [{"bone": "arm")", R"("bones": [{"bone": "leg")"), "no bone \"leg\""},
        {replaced(R"("slots": [{"slot": "s", "attachment")", R"("slots": [{"slot": "q", "attachment")"), "no slot"},
        {replaced(R"([{"time": 0, "name": "pic"}])", R"([{"time": 0, "name": "nothing"}])"), "no skin has"},
        {replaced(R"({"time": 0.5, "name": "e"})", R"({"time": 0.5, "name": "f"})"), "no event \"f\""},
        {replaced(R"("name": "pic", "width")", R"("name": "pic", "path": "missing", "width")"), "no region \"missing\""},
        {replaced(R"("triangles": [0, 1, 2])", R"("triangles": [0, 1, 3])"), "outside the vertices"},
        {replaced(R"("uvs": [0, 0, 1, 0, 0, 1])", R"("uvs": [0, 0, 1, 0])"), "one u, v pair per vertex"},
        {replaced(R"("vertices": [0, 0, 1, 0, 0, 1])", R"("weights": [[["nobone", 0, 0, 1]], [], []])"), "no bone"},
        {replaced(R"({"time": 1, "angle": 2})", R"({"time": 0.5, "angle": 2}, {"time": 0.25, "angle": 2})"), "go back"},
        {replaced(R"({"time": 1, "angle": 2})", R"({"time": -1, "angle": 2})"), "out of range"},
        {replaced(R"("angle": 2)", R"("angle": 1e40)"), "out of range"},
        {replaced(R"("angle": 2)", R"("angle": "2")"), "must be a number"},
        {replaced(R"("order": ["s"])", R"("order": ["s", "s"])"), "every slot once"},
        {replaced(R"("format": "gd-skeleton")", R"("format": "other")"), "not a gd-skeleton file"},
        {replaced(R"("version": 1)", R"("version": 2)"), "unsupported"},
        {replaced(R"("bones": [)", R"("bonez": [)"), "has no \"bones\""},
        {replaced(R"("attachment": "pic"})", R"("attachment": "pic", "blend": "glow"})"), "unknown blend"},
        {replaced(R"("type": "mesh")", R"("type": "sprite")"), "unknown attachment type"},
        {std::string(kGood).substr(0, 200), "not valid JSON"},
        {"[]", "not a JSON object"},
        {manyBones, "too many entries"},
        {std::string(40000, '['), "not valid JSON"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // Cleared so that a message left by the previous case can't satisfy the search below.
        why.clear();
        EXPECT_EQ(readSkeletonJson(c.text.data(), c.text.size(), atlas, &why), nullptr);
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    // Curves: a control x outside 0..1 and a made-up name are refused.
    for (const char* curve : {R"("curve": [1.5, 0, 1, 1])", R"("curve": "wobbly")", R"("curve": [0, 0, 1])"}) {
        // Rebuilds the first rotate key with the curve added before its closing brace. The three
        // curves fail on a control x of 1.5, an unknown name, and three numbers where four are
        // wanted.
        const std::string t = replaced(R"({"time": 0, "angle": 1})", std::string(R"({"time": 0, "angle": 1, )") + curve + "}");
        why.clear();
        // Only the refusal is checked here; the message isn't compared.
        EXPECT_EQ(readSkeletonJson(t.data(), t.size(), atlas, &why), nullptr) << curve;
    }
    // Without an atlas region names are not resolved (tools read that way).
    EXPECT_TRUE(readSkeletonJson(kGood, std::strlen(kGood), nullptr, &why)) << why;
}

TEST(SkeletonReaders, TheAtlasReaderRefusesBadFilesWithAReason) {
    // A region belongs to the page line most recently read above it, so a and b are on p.png and c
    // is on sub/q.png. After the name come x, y, stored width and height, the rotation and the
    // offsets.
    const std::string good = "gd-atlas 1\n# a comment\npage p.png 64 32 nearest\nregion a 0 0 10 8 0 0 0 10 8\n"
                             "region b 10 0 8 10 90 1 2 12 12\npage sub/q.png 16 16 linear\nregion c 0 0 16 16 0 0 0 16 16\n";
    AtlasData d;
    std::string why;
    ASSERT_TRUE(parseSkeletonAtlas(good.data(), good.size(), d, &why)) << why;
    // The sizes are asserted because the checks below index into both lists.
    ASSERT_EQ(d.pages.size(), 2u);
    ASSERT_EQ(d.regions.size(), 3u);
    EXPECT_FALSE(d.pages[0].linear);
    // Region b is stored 8 wide and 10 high, turned by 90, so the upright picture is 10 wide.
    // Texture coordinates use the stored rectangle: its right edge is 10 + 8 = 18 on a page 64
    // wide.
    EXPECT_TRUE(d.regions[1].rotated);
    EXPECT_EQ(d.regions[1].pictureWidth(), 10);
    EXPECT_FLOAT_EQ(d.regions[1].u2, 18.f / 64);
    EXPECT_EQ(d.regions[2].page, 1);

    struct Case {
        std::string text;
        const char* reason;
    };
    // The smallest texts that reach each check. The region at 4 with size 8 ends at 12 on a page
    // of 8. Page paths that climb out with .. or start at the file system's root are refused,
    // which keeps pictures below the atlas's folder. The twenty-digit width doesn't fit in 64 bits
    // and must be reported as out of range, not wrap round to an acceptable number.
    const Case cases[] = {
        {"", "empty atlas"},
        {"gd-atlas 2\n", "not a gd-atlas 1 file"},
        {"gd-atlas 1\nregion a 0 0 1 1 0 0 0 1 1\n", "region before any page"},
        {"gd-atlas 1\npage p.png 8 8 linear\nregion a 4 4 8 8 0 0 0 8 8\n", "outside its page"},
        {"gd-atlas 1\npage p.png 8 8 linear\nregion a -1 0 2 2 0 0 0 2 2\n", "bad rectangle"},
        {"gd-atlas 1\npage p.png 8 8 linear\nregion a 0 0 2 2 45 0 0 2 2\n", "bad rectangle or rotation"},
        {"gd-atlas 1\npage p.png 8 8 linear\nregion a 0 0 2 2 0 0 0 2 2\nregion a 0 0 2 2 0 0 0 2 2\n", "named twice"},
        {"gd-atlas 1\npage p.png 8 8 linear\nregion a 0 0 2 2 0 nan 0 2 2\n", "bad offset"},
        {"gd-atlas 1\npage p.png 8 8 linear\nregion a 0 0 2\n", "region wants"},
        {"gd-atlas 1\npage ../p.png 8 8 linear\n", "inside the atlas folder"},
        {"gd-atlas 1\npage /etc/p.png 8 8 linear\n", "inside the atlas folder"},
        {"gd-atlas 1\npage p.png 9000 8 linear\n", "page size out of range"},
        {"gd-atlas 1\npage p.png 8 8 blurry\n", "linear or nearest"},
        {"gd-atlas 1\nframe a\n", "unknown line"},
        {"gd-atlas 1\npage p.png 99999999999999999999 8 linear\n", "page size out of range"},
    };
    for (const Case& c : cases) {
        // Traces the text and not the reason, because several cases share a reason.
        SCOPED_TRACE(c.text);
        why.clear();
        // d still holds results from the valid text or an earlier case. Only the return value and
        // the reason are checked after a refusal.
        EXPECT_FALSE(parseSkeletonAtlas(c.text.data(), c.text.size(), d, &why));
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
    std::string many = "gd-atlas 1\n";
    // The inclusive bound adds one page more than kMaxAtlasPages.
    for (int i = 0; i <= int(kMaxAtlasPages); ++i) many += "page p.png 8 8 linear\n";
    EXPECT_FALSE(parseSkeletonAtlas(many.data(), many.size(), d, &why));
    EXPECT_NE(why.find("too many pages"), std::string::npos) << why;
}

TEST(SkeletonReaders, WrittenSkeletonsReadBackTheSame) {
    // Gives many fields values unlike their neighbours', so that a dropped or swapped field shows
    // up in the text comparison or in the engine checks.
    tools::SkeletonSpec s;
    s.name = "round";
    s.width = 30;
    s.bones = {bone("root"), bone("a", "root", 1.5f, -2, 33)};
    s.bones[1].inheritScale = false;
    s.bones[1].shearX = 4;
    s.slots = {slot("s", "a", "r", "screen")};
    s.slots[0].color = "ff8000c0";
    tools::SkelSkin skin;
    skin.name = "default";
    skin.attachments = {region("s", "r", 3, 4, 1, 2)};
    s.skins = {skin};
    s.events.resize(1);
    s.events[0].name = "hit";
    s.events[0].intValue = 3;
    s.events[0].floatValue = 0.25f;
    s.events[0].stringValue = "boom";
    tools::SkelKey k = key(0, 10);
    // Only cx1 and cy2 are set; the other two controls keep the defaults of the key's curve.
    k.curve.kind = "bezier";
    k.curve.cx1 = 0.25f;
    k.curve.cy2 = 0.75f;
    tools::SkelAnimation a = animation("go", {timeline("a", "rotate", {k, key(0.5f, 20)}),
                                              timeline("s", "color", {textKey(0, "ffffff00"), textKey(1, "ffffffff")})});
    // Overrides the integer alone. The key sets no float or string, so those must come from the
    // event's own definition.
    tools::SkelEventKey ek;
    ek.time = 0.25f;
    ek.name = "hit";
    ek.hasInt = true;
    ek.intValue = 9;
    a.events = {ek};
    s.animations = {a};
    const std::string json = tools::writeSkeletonJson(s);
    tools::SkeletonSpec back;
    std::string why;
    ASSERT_TRUE(tools::readSkeletonSpec(json, back, &why)) << why;
    // Comparing the two texts covers everything the writer emits without listing fields. A field
    // the writer left out would be absent from both and go unnoticed, which is why the engine's
    // view is checked as well.
    EXPECT_EQ(tools::writeSkeletonJson(back), json);

    // Loaded without an atlas, so the region name "r" stays unresolved and needs no picture.
    auto d = load(s);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->name, "round");
    EXPECT_FALSE(d->bones[1].inheritScale);
    EXPECT_FLOAT_EQ(d->bones[1].shearX, 4);
    EXPECT_EQ(d->slots[0].blend, SlotBlendMode::Screen);
    // The colour text ends in its alpha: c0 is 192, and 192 / 255 is about 0.753.
    EXPECT_NEAR(d->slots[0].color.a, 0xc0 / 255.f, 1e-6f);
    const auto& ev = d->animations[0]->getEventTimelines()[0]->getEvents()[0];
    EXPECT_EQ(ev.intValue, 9);            // from the key
    EXPECT_FLOAT_EQ(ev.floatValue, 0.25f);  // the event's default
    EXPECT_EQ(ev.stringValue, "boom");
    // The rotate keys end at 0.5 and the colour keys at 1; the longest timeline gives the
    // duration.
    EXPECT_FLOAT_EQ(d->animations[0]->getDuration(), 1);
}

TEST(SkeletonReaders, TheCompilerPacksPicturesAndWritesWhatTheEngineLoads) {
    gdtest::TempDir tmp;
    namespace fs = std::filesystem;
    // The pictures sit in a folder named after the source, hero/ beside hero.json, and attachments
    // refer to them without the extension.
    const std::string src = tmp.path() + "src/";
    fs::create_directories(src + "hero");
    ASSERT_TRUE(tools::writePngFile(src + "hero/body.png", tools::Canvas(20, 30, 0x3366FFFF)));
    ASSERT_TRUE(tools::writePngFile(src + "hero/hat.png", tools::Canvas(12, 6, 0xFF0000FF)));
    // No attachment uses this one. It must cause a warning and not a failure.
    ASSERT_TRUE(tools::writePngFile(src + "hero/unused.png", tools::Canvas(2, 2, 0)));
    const std::string source = R"({
      // Comments are allowed in sources.
      "skeleton": {"format": "gd-skeleton", "version": 1},
      "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 20}],
      "slots": [{"name": "body", "bone": "root", "attachment": "body"}, {"name": "hat", "bone": "head", "attachment": "hat"}],
      "skins": [{"name": "default", "attachments": [{"slot": "body", "name": "body"}, {"slot": "hat", "name": "hat", "width": 24}]}],
      "animations": [{"name": "idle", "bones": [{"bone": "head", "rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 10}]}]}]
    })";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // compiler opens it.
    std::ofstream(src + "hero.json") << source;
    tools::SkeletonCompileResult r;
    std::string why;
    ASSERT_TRUE(tools::compileSkeleton(src + "hero.json", tmp.path() + "out", {}, r, &why)) << why;
    EXPECT_EQ(r.files.size(), 3u);
    // Asserted because the next line reads the first warning.
    ASSERT_EQ(r.warnings.size(), 1u);
    EXPECT_NE(r.warnings[0].find("unused.png"), std::string::npos);

    // Lets the bare names below resolve to the compiled output. FileUtils is shared by the whole
    // process, so the path has to be taken out again at the end.
    FileUtils::getInstance().addSearchPath(tmp.path() + "out/", true);
    SkeletonNode* node = SkeletonNode::createWithFile("hero.json", "hero.atlas");
    ASSERT_NE(node, nullptr);
    const SkeletonData* d = node->getSkeletonData();
    // The source gives no name; the result carries the file's base name.
    EXPECT_EQ(d->name, "hero");
    const auto* body = static_cast<const RegionAttachment*>(node->getSkeleton()->getSlots()[0].getAttachment());
    const auto* hat = static_cast<const RegionAttachment*>(node->getSkeleton()->getSlots()[1].getAttachment());
    ASSERT_TRUE(body && hat);
    EXPECT_EQ(body->width, 20);  // the picture's size where the source gives none
    EXPECT_EQ(body->height, 30);
    // Width and height are filled in separately: 24 comes from the source, while the missing
    // height comes from the 12 x 6 picture.
    EXPECT_EQ(hat->width, 24);
    EXPECT_EQ(hat->height, 6);
    ASSERT_TRUE(body->region);
    // The stored width equals the picture's, so the region was packed upright; turned, it would be
    // 30.
    EXPECT_EQ(body->region->width, 20);
    EXPECT_NE(d->atlas->getPageTexture(0), nullptr);
    // Releases the node, which only the pool holds. node, d, body and hat must not be used after
    // this line.
    AutoreleasePool::current().clear();
    // Drops the added search path so that later tests in the same process don't find these files.
    FileUtils::getInstance().reset();

    // A picture that is missing, and a source the engine would refuse, write nothing.
    fs::remove(src + "hero/hat.png");
    // Writes to a new folder, so output from the successful run can't be mistaken for output of
    // the failing ones.
    EXPECT_FALSE(tools::compileSkeleton(src + "hero.json", tmp.path() + "out2", {}, r, &why));
    EXPECT_NE(why.find("hat.png"), std::string::npos) << why;
    // Bone "a" names a parent that appears only after it, the same fault the engine's reader
    // refuses. The compiler has to report it with the reader's reason.
    std::ofstream(src + "bad.json") << R"({"skeleton": {"format": "gd-skeleton", "version": 1},
        "bones": [{"name": "a", "parent": "b"}, {"name": "b"}]})";
    EXPECT_FALSE(tools::compileSkeleton(src + "bad.json", tmp.path() + "out2", {}, r, &why));
    EXPECT_NE(why.find("earlier bone"), std::string::npos) << why;
    EXPECT_FALSE(fs::exists(tmp.path() + "out2/bad.json"));
}

TEST(SkeletonReaders, TheDemoSkeletonsHaveWhatTheGameAsksFor) {
    // GD_ASSETS_DIR is a string macro that has to be defined when the test is compiled.
    const std::string dir = std::string(GD_ASSETS_DIR) + "/EFFECT/";
    const char* const colours[] = {"red", "orange", "yellow", "green", "blue", "purple"};
    struct Want {
        std::string name;
        // Names are looked up exactly as written, so renaming an animation or bone in an asset
        // fails here.
        std::vector<std::string> animations;
        std::vector<std::string> bones;
    };
    // An empty list means nothing is required of that kind; both files must still load.
    std::vector<Want> wants = {
        {"yun_san", {"animation"}, {}},
        {"shandian_gaoji", {"z_heitianbaidi", "z_heitianbaidi2", "wuyu_come", "shandian"}, {"zzz_lizi"}},
        {"xbs_ph_s", {"xbs_ph_s6"}, {"dbs_phs_kuang"}},
        {"fx_colour_colour", {"colour_colour"}, {"zzz_lizi", "b1", "b2", "b3", "b4"}},
        {"map_flag", {"wave"}, {}},
        {"map_lantern", {"idle"}, {}},
    };
    for (const char* fx : {"fx_line_v", "fx_line_h", "fx_plain_v", "fx_plain_h", "fx_bomb_bomb"}) {
        Want w{fx, {}, {"b1", "b2", "b3"}};
        // Dropping the leading "fx_" gives the animation prefix: "fx_line_v" becomes "line_v" and
        // yields "line_v_red" to "line_v_purple", one for each colour.
        std::string prefix = std::string(fx).substr(3);  // "line_v", ...
        for (const char* c : colours) w.animations.push_back(prefix + "_" + c);
        wants.push_back(w);
    }
    for (const Want& w : wants) {
        SCOPED_TRACE(w.name);
        // Atlas and skeleton share a base name. The atlas is read first because the skeleton's
        // regions are resolved against it.
        auto atlas = SkeletonAtlas::createFromFile(dir + w.name + ".atlas");
        ASSERT_TRUE(atlas);
        auto data = readSkeletonFile(dir + w.name + ".json", atlas);
        ASSERT_TRUE(data);
        for (const auto& a : w.animations) {
            const SkeletalAnimation* an = data->findAnimation(a);
            // Asserted because the duration is read through the pointer next. The bones below are
            // only compared with null, so EXPECT is enough and every missing one gets reported.
            ASSERT_NE(an, nullptr) << a;
            EXPECT_GT(an->getDuration(), 0.f) << a;
        }
        for (const auto& b : w.bones) EXPECT_NE(data->findBone(b), nullptr) << b;
    }
    // The celebration is the burst with events.
    auto atlas = SkeletonAtlas::createFromFile(dir + "yun_san.atlas");
    // This pair already loaded in the loop above; a failed ASSERT there would have ended the test.
    auto data = readSkeletonFile(dir + "yun_san.json", atlas);
    ASSERT_TRUE(data);
    // Takes the animation by position, so the one with the events has to stay first in the file.
    ASSERT_EQ(data->animations[0]->getEventTimelines().size(), 1u);
    EXPECT_EQ(data->animations[0]->getEventTimelines()[0]->getEvents().size(), 3u);
}

}  // namespace
