// The simple rich-text widget: real size and rows right after construction, anchor placement, the two
// own tags, and "netImage" against a loopback server (allow-list, refused, oversized, cached, and the
// re-layout of the widget whose text showed the picture).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <iterator>
#include <thread>

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/network/HttpClient.h"
#include "engine/nodes/Label.h"
#include "engine/render/TextureCache.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/online/ServerFunction.h"
#include "qelCore/ui/richtext/RichText.h"
#include "qelCore/ui/richtext/UIRichTextSimple.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "support/HttpTestServer.h"
#include "support/TempDir.h"

namespace {

using engine::Rect;
using engine::Size;
using fw::RichElement;
using fw::UIRichTextSimple;

// Checks a widget that parses and lays out its markup as soon as it is created or given a new
// string, so sizes and rows are read with no separate layout call. For pictures from the network,
// the markup's URL is tested against an allow-list, a default picture is shown, and the download's
// answer comes back through the main-thread queue, which the tests must drain by hand. The answer
// fills the texture cache and lays the widget out again. Settings, cache, HTTP client and queue
// are shared by all tests, so the fixture cleans them up in a fixed order.
const std::string kMono = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";

// The widget's create() takes no font settings, so face and size have to travel in the markup. Its
// size must match the one passed to cell() for widths to come out as whole characters.
std::string mono(const std::string& body, int size = 20) {
    return "<font face='" + kMono + "' size='" + std::to_string(size) + "'>" + body + "</font>";
}

Size cell(float size = 20) { return engine::Label::createWithTTF("a", kMono, size)->getContentSize(); }

// A w x h PNG as bytes.
std::string pngBytes(const gdtest::TempDir& tmp, int w, int h, const std::string& name) {
    // Four bytes per pixel, all of the same value; the tests care about the picture's dimensions
    // and its length in bytes, not about what it shows.
    std::vector<uint8_t> px(size_t(w * h * 4), 200);
    engine::Image img;
    // EXPECT is used because an ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(img.initWithRawData(px.data(), w, h, false));
    EXPECT_TRUE(img.saveToPNG(tmp.file(name), true));
    std::ifstream in(tmp.file(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class RichTextWidgetTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::getInstance().reset();
        // Editor coordinates count from the top, so the design height of 1280 enters the expected
        // y positions in the anchor test.
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        scene = engine::Scene::create();
        engine::Director::getInstance().runWithScene(scene);
        // Warnings and anything more severe are collected for logged(). The sink holds a pointer
        // to this fixture, so it must be taken out before the fixture goes away.
        engine::setLogSink([this](engine::LogLevel level, const std::string& line) {
            if (level >= engine::LogLevel::Warning) logs.push_back(line);
        });
    }
    void TearDown() override {
        // Requests are cancelled first and the queue is drained next, so that answers already
        // queued run now, while the sink and the singletons they may use are still in place, and
        // not in the middle of a later test.
        engine::HttpClient::getInstance()->cancelAll();
        engine::MainThreadQueue::getInstance().drain();
        engine::setLogSink(nullptr);
        UIRichTextSimple::netImageSettings() = {};
        fw::ServerFunction::getInstance().resetForTests();
        engine::TextureCache::getInstance().removeAllTextures();
        engine::Director::getInstance().reset();
        fw::GlobleConfig::getInstance().resetToDefaults();
    }
    // Nothing else runs the main-thread queue here, so waiting means draining it in a loop. After
    // 500 rounds with a pause of 10 ms, about five seconds, it gives up and returns false, so a
    // lost answer fails the test instead of hanging it.
    static bool pumpUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 500; ++i) {
            engine::MainThreadQueue::getInstance().drain();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    static void settle() {
        pumpUntil([] { return engine::HttpClient::getInstance()->getPendingCount() == 0; });
        // In pumpUntil() the queue is drained before the condition is tested, so the last request
        // may finish in between and leave its callback queued. This extra drain delivers it.
        engine::MainThreadQueue::getInstance().drain();
    }
    bool logged(const std::string& part) const {
        for (const std::string& l : logs)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    engine::Scene* scene = nullptr;
    std::vector<std::string> logs;
};

TEST_F(RichTextWidgetTest, RealSizeIsExactRightAfterConstruction) {
    const Size c = cell();
    UIRichTextSimple* w = UIRichTextSimple::create(mono("aaaa<br/>bb<br/>ccc"), Rect(100, 100, 400, 300), false, 6);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->getRenderElementsRowCount(), 3);
    const Size real = w->getRealSize();
    // The spacing of 6 is counted once per row, the last one included: 3 * 6 = 18. This differs
    // from the real size of the inner rich text, which leaves the spacing out.
    EXPECT_NEAR(real.height, 3 * c.height + 18, 0.01);
    EXPECT_NEAR(real.width, 4 * c.width, 0.01);

    // Wrapped by the box width: three rows of a long text.
    UIRichTextSimple* wrapped =
        UIRichTextSimple::create(mono("aaaa bbbb cccc"), Rect(0, 0, 5 * c.width, 300), false, 0);
    ASSERT_NE(wrapped, nullptr);
    // A box of five characters holds one word of four, while "aaaa bbbb" would need nine, so each
    // word gets a row.
    EXPECT_EQ(wrapped->getRenderElementsRowCount(), 3);
}

TEST_F(RichTextWidgetTest, AnchorTypesPlaceTheBoxAndTheText) {
    const Size c = cell();
    const Rect rect(100, 200, 400, 300);  // editor coordinates: top-left (100, 200)
    UIRichTextSimple* w = UIRichTextSimple::create(mono("ab"), rect, false, 0);
    ASSERT_NE(w, nullptr);
    // Centred: the element at the box centre, the text centred on it.
    EXPECT_NEAR(w->getPositionX(), 300, 0.01);
    // The middle of the box lies 200 + 150 = 350 below the top edge, and node positions count up
    // from the bottom, which gives 930.
    EXPECT_NEAR(w->getPositionY(), 1280 - 350, 0.01);
    // The rich text (anchored at its middle) from the element's middle (200, 150 in its content box).
    EXPECT_NEAR(w->getRichText()->getPositionX() - 200, (400 - 2 * c.width) / 2, 0.01);
    EXPECT_NEAR(w->getRichText()->getPositionY() - 150, (c.height - 300) / 2, 0.01);
    // So the laid-out text's box is centred on the element's: its left edge and top.
    const engine::Rect textBox = w->getRichText()->getBoundingBox();
    const float textLeft = textBox.origin.x, textTop = textBox.origin.y + textBox.size.height;
    EXPECT_NEAR(textLeft, 200 - 2 * c.width / 2, 0.01);
    EXPECT_NEAR(textTop, 150 + c.height / 2, 0.01);
    // Top-left: the element at the corner, the text box hanging down and right from it.
    w->setAnchorType(fw::UIBase::TopLeft);
    EXPECT_NEAR(w->getPositionX(), 100, 0.01);
    // The corner is 200 below the top edge, so its height from the bottom is 1080.
    EXPECT_NEAR(w->getPositionY(), 1280 - 200, 0.01);
    EXPECT_NEAR(w->getRichText()->getPositionX() - 200, 200, 0.01);
    // Half the box size to the right and down puts the rich text's top-left corner exactly on the
    // middle of the element's content box, whatever the size of the text.
    EXPECT_NEAR(w->getRichText()->getPositionY() - 150, -150, 0.01);
    // Changing the anchor type moves the element, and the stored home position has to move with
    // it.
    EXPECT_EQ(w->getHomePosition(), w->getPosition());
}

TEST_F(RichTextWidgetTest, StringsAndTheOwnTags) {
    UIRichTextSimple* w = UIRichTextSimple::create("x", Rect(0, 0, 200, 100), false, 0);
    ASSERT_NE(w, nullptr);
    w->setString(5);
    EXPECT_EQ(w->getString(), "5");
    // One element shows that the new string replaced the old content instead of being added to it,
    // and it makes the [0] access below valid.
    ASSERT_EQ(w->getRichText()->getElements().size(), 1u);
    EXPECT_EQ(static_cast<fw::RichElementText*>(w->getRichText()->getElements()[0])->text, "5");
    w->setString("shown", true);  // translated and shown, not stored
    EXPECT_EQ(w->getString(), "5");
    EXPECT_EQ(static_cast<fw::RichElementText*>(w->getRichText()->getElements()[0])->text, "shown");

    // aniplayer without a name or with action -1: a line break.
    for (const char* m : {"a<aniplayer name='x' action='-1'/>b", "a<aniplayer action='2'/>b",
                          "a<aniplayer name='no_such_animation' action='0'/>b"}) {
        SCOPED_TRACE(m);
        w->setString(m);
        const auto& e = w->getRichText()->getElements();
        ASSERT_EQ(e.size(), 3u);
        EXPECT_TRUE(e[1]->equalType(RichElement::Type::NEWLINE));
        // The row count is already right without a call to format the text, so setString() must
        // lay the widget out itself.
        EXPECT_EQ(w->getRenderElementsRowCount(), 2);
    }
}

// Forms set and read the text of every text widget through the label base; the rich text is one.
TEST_F(RichTextWidgetTest, TheRichTextIsALabel) {
    UIRichTextSimple* w = UIRichTextSimple::create("x", Rect(0, 0, 200, 100), false, 0);
    ASSERT_NE(w, nullptr);
    // Going through UIBase first hides the concrete type, so the label base has to be found at run
    // time, as for code that holds just a UIBase pointer.
    fw::UILabelBase* label = dynamic_cast<fw::UILabelBase*>(static_cast<fw::UIBase*>(w));
    ASSERT_NE(label, nullptr);
    label->setString("through the base");
    EXPECT_EQ(label->getString(), "through the base");
    EXPECT_EQ(static_cast<fw::RichElementText*>(w->getRichText()->getElements()[0])->text, "through the base");
    label->setString(42);
    EXPECT_EQ(w->getString(), "42");
}

TEST_F(RichTextWidgetTest, NetImageAllowList) {
    // This is a reference to the shared settings, so changes to the list take effect at once;
    // TearDown() empties it again.
    auto& s = UIRichTextSimple::netImageSettings();
    EXPECT_TRUE(s.allowedPrefixes.empty());
    EXPECT_FALSE(UIRichTextSimple::isNetImageAllowed("https://cdn.example.com/a.png"));  // empty by default
    s.allowedPrefixes = {"https://cdn.example.com/pics/", "http://127.0.0.1:8080/", "https://", "http://evil.com/"};
    struct Case {
        const char* url;
        bool allowed;
    };
    // Dots are decoded and the path is resolved before the prefix is compared.
    // "pics/%2e%2e/other/a.png" turns into "/other/a.png" and is refused, while
    // "other/../pics/a.png" ends up below "/pics/" and is allowed. Because the listed prefix has a
    // slash after the host, "cdn.example.com.evil.com" does not match it.
    const Case cases[] = {
        {"https://cdn.example.com/pics/a.png", true},
        {"https://cdn.example.com/other/a.png", false},
        {"https://cdn.example.com.evil.com/pics/a.png", false},
        {"https://cdn.example.com/pics/@evil.com/a.png", true},  // a path: the host is still cdn.example.com
        {"https://cdn.example.com/pics@evil.com/a.png", false},
        {"https://user@cdn.example.com/pics/a.png", false},
        {"http://cdn.example.com/pics/a.png", false},  // https only
        {"http://evil.com/a.png", false},              // plain http only for a listed loopback host
        {"http://127.0.0.1:8080/a.png", true},
        {"http://127.0.0.1:9090/a.png", false},
        {"https://anything.com/a.png", false},  // a bare scheme allows nothing
        {"file:///etc/passwd", false},
        {"", false},
        {"https://cdn.example.com/pics/a b.png", false},
        // The path as the server resolves it is tested, not its spelling.
        {"https://cdn.example.com/pics/../../x", false},
        {"https://cdn.example.com/pics/../other/a.png", false},
        {"https://cdn.example.com/pics/%2e%2e/other/a.png", false},
        {"https://cdn.example.com/pics/%2E%2e/%2e%2E/x", false},
        {"https://cdn.example.com/pics/.%2e/x", false},
        {"https://cdn.example.com/pics/%2f../x", false},
        {"https://cdn.example.com/pics/sub/../a.png", true},
        {"https://cdn.example.com/pics/./a.png", true},
        {"https://cdn.example.com/other/../pics/a.png", true},
        {"https://cdn.example.com/pics/a.png?x=../../y", true},  // a query is not a path
    };
    for (const Case& c : cases) EXPECT_EQ(UIRichTextSimple::isNetImageAllowed(c.url), c.allowed) << c.url;
}

// Each test gets its own loopback server and two pictures of different size, so the widget's real
// size tells which of them is on show: 4 x 4 for the default, 40 x 30 for the downloaded one.
class NetImageTest : public RichTextWidgetTest {
protected:
    void SetUp() override {
        RichTextWidgetTest::SetUp();
        defaultPng = pngBytes(tmp, 4, 4, "default.png");
        remotePng = pngBytes(tmp, 40, 30, "remote.png");
        server.route("/pic.png", {200, remotePng});
        // The server's address is plain http, which passes because it is a listed loopback host.
        // The slash at the end closes the host and port part of the prefix.
        UIRichTextSimple::netImageSettings().allowedPrefixes = {server.baseUrl() + "/"};
    }
    // The extra attributes are appended straight after a closing quote, so a caller has to begin
    // them with a space.
    std::string markup(const std::string& extra = "", const std::string& path = "/pic.png") const {
        return "<netImage url='" + server.url(path) + "' default='" + tmp.file("default.png") + "'" + extra +
               "/>";
    }
    gdtest::TempDir tmp;
    gdtest::HttpTestServer server;
    std::string defaultPng, remotePng;
};

TEST_F(NetImageTest, AnAllowedPictureShowsTheDefaultThenRelaysOutAtItsRealSize) {
    UIRichTextSimple* w = UIRichTextSimple::create(markup(), Rect(0, 0, 300, 200), false, 0);
    ASSERT_NE(w, nullptr);
    // create() leaves the widget to the autorelease pool. The extra reference keeps it alive while
    // the test waits, and needs the matching release() at the end.
    w->retain();
    EXPECT_EQ(w->getRealSize(), Size(4, 4));
    // The width is polled because the second layout happens when the queued answer is handled, at
    // no fixed moment.
    ASSERT_TRUE(pumpUntil([&] { return w->getRealSize().width == 40; }));
    EXPECT_EQ(w->getRealSize(), Size(40, 30));
    EXPECT_EQ(server.requestCount(), 1u);
    // Now cached: shown at once, no new download.
    UIRichTextSimple* again = UIRichTextSimple::create(markup(), Rect(0, 0, 300, 200), false, 0);
    EXPECT_EQ(again->getRealSize(), Size(40, 30));
    // Without this wait the count below could be read before a needless second request had reached
    // the server.
    settle();
    EXPECT_EQ(server.requestCount(), 1u);
    w->release();
}

TEST_F(NetImageTest, GivenSizesNeedNoRelayout) {
    UIRichTextSimple* w = UIRichTextSimple::create(markup(" width='20' height='10'"), Rect(0, 0, 300, 200), false, 0);
    ASSERT_NE(w, nullptr);
    w->retain();
    // With both sizes given, the small default picture already takes the 20 x 10 box, so the
    // layout is the same before and after the download.
    EXPECT_EQ(w->getRealSize(), Size(20, 10));
    // Waiting for the request first proves that the download is made at all; otherwise the
    // unchanged size below would prove nothing.
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    EXPECT_EQ(w->getRealSize(), Size(20, 10));
    w->release();
}

TEST_F(NetImageTest, RefusedAndOversizedPicturesKeepTheDefault) {
    UIRichTextSimple::netImageSettings().allowedPrefixes = {};
    UIRichTextSimple* refused = UIRichTextSimple::create(markup(), Rect(0, 0, 300, 200), false, 0);
    ASSERT_NE(refused, nullptr);
    refused->retain();
    settle();
    // A refused URL must not reach the server at all. It is not enough that its answer is dropped.
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_EQ(refused->getRealSize(), Size(4, 4));
    EXPECT_TRUE(logged("not on the allowed list"));
    refused->release();

    UIRichTextSimple::netImageSettings().allowedPrefixes = {server.baseUrl() + "/"};
    // One byte less than the picture's length is the closest limit that must still refuse it.
    fw::ServerFunction::getInstance().setMaxImageBytes(remotePng.size() - 1);
    UIRichTextSimple* big = UIRichTextSimple::create(markup(), Rect(0, 0, 300, 200), false, 0);
    big->retain();
    ASSERT_TRUE(server.waitForRequests(1));
    settle();
    EXPECT_EQ(big->getRealSize(), Size(4, 4));
    EXPECT_TRUE(logged("over the limit"));
    // The request was sent, so the refusal comes with the answer. A picture over the limit must
    // not enter the cache, where a later widget would find it.
    EXPECT_EQ(engine::TextureCache::getInstance().getTextureForKey(server.url("/pic.png")), nullptr);
    big->release();

    server.route("/junk.png", {200, "not a picture"});
    // The limit is raised again so that this answer fails because it cannot be read as a picture,
    // not because of its length.
    fw::ServerFunction::getInstance().setMaxImageBytes(1 << 20);
    UIRichTextSimple* junk = UIRichTextSimple::create(markup("", "/junk.png"), Rect(0, 0, 300, 200), false, 0);
    junk->retain();
    // The server's count runs on through the test: the refused picture added nothing, the
    // oversized one was the first request and this is the second.
    ASSERT_TRUE(server.waitForRequests(2));
    settle();
    EXPECT_EQ(junk->getRealSize(), Size(4, 4));
    EXPECT_TRUE(logged("not a picture"));
    junk->release();
}

TEST_F(NetImageTest, TheWidgetThatShowedThePictureIsLaidOutAgainNotTheLastRegistered) {
    UIRichTextSimple* shower = UIRichTextSimple::create(mono("first"), Rect(0, 0, 300, 200), false, 0);
    ASSERT_NE(shower, nullptr);
    shower->retain();
    // Another widget initialises afterwards and takes over the shared tag table; then the first one
    // shows the picture, parsed with the handlers the second registered.
    UIRichTextSimple* later = UIRichTextSimple::create(mono("plain"), Rect(0, 0, 300, 200), false, 0);
    later->retain();
    // Kept for comparison and never read through: parsing the markup again would replace the
    // elements, so the same pointer afterwards means that this widget was left alone.
    RichElement* laterElement = later->getRichText()->getElements().at(0);
    shower->setString(markup());
    EXPECT_EQ(shower->getRealSize(), Size(4, 4));
    ASSERT_TRUE(pumpUntil([&] { return shower->getRealSize().width == 40; }));
    EXPECT_EQ(later->getRichText()->getElements().at(0), laterElement);  // not rebuilt
    later->release();
    shower->release();
}

TEST_F(NetImageTest, AWidgetGoneBeforeTheAnswerIsLeftAlone) {
    UIRichTextSimple* w = UIRichTextSimple::create(markup(), Rect(0, 0, 300, 200), false, 0);
    ASSERT_NE(w, nullptr);
    // This widget is not retained, so the pool holds the last reference, and clearing it destroys
    // the widget while its download may still be under way.
    engine::AutoreleasePool::current().clear();  // the widget is destroyed
    ASSERT_TRUE(server.waitForRequests(1));
    // The answer is delivered here, after the widget is gone, so the callback must notice that and
    // not touch it.
    settle();
    // The picture still arrived in the cache.
    EXPECT_NE(engine::TextureCache::getInstance().getTextureForKey(server.url("/pic.png")), nullptr);
}

TEST_F(NetImageTest, TheDownloadedPicturesAreBounded) {
    fw::ServerFunction& f = fw::ServerFunction::getInstance();
    f.setMaxCachedImages(2);
    server.route("/b.png", {200, remotePng});
    server.route("/c.png", {200, remotePng});
    std::vector<std::string> answered;  // transfers may finish in any order
    for (const char* p : {"/pic.png", "/b.png", "/c.png"})
        f.cacheImage(server.url(p), [&answered, url = server.url(p)](engine::Texture2D* t) {
            EXPECT_NE(t, nullptr);
            answered.push_back(url);
        });
    ASSERT_TRUE(pumpUntil([&] { return answered.size() == 3; }));
    // Keys are kept in order of arrival with the oldest first. Three answers against a limit of
    // two push out the first, so the expectation is built from the recorded order and not from the
    // order of the calls.
    EXPECT_EQ(f.cachedKeys(), (std::deque<std::string>{answered[1], answered[2]}));
    auto& cache = engine::TextureCache::getInstance();
    EXPECT_EQ(cache.getTextureForKey(answered[0]), nullptr);  // the oldest was dropped
    EXPECT_NE(cache.getTextureForKey(answered[1]), nullptr);
    EXPECT_NE(cache.getTextureForKey(answered[2]), nullptr);

    bool failed = false;
    // Nothing is expected to listen on port 1, so the connection fails. The callback must still
    // run, with a null texture, or a caller would wait for ever.
    f.cacheImage("http://127.0.0.1:1/none.png", [&](engine::Texture2D* t) { failed = t == nullptr; });
    ASSERT_TRUE(pumpUntil([&] { return failed; }));
    EXPECT_TRUE(logged("Error buffer: "));
}

}  // namespace
