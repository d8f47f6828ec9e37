// The widget base (parts, clones, touch), node components, loading bar, slider, edit box, video player
// and the small services the widgets use (UTF-8 tests, values, open-URL, label measuring).
#include <gtest/gtest.h>

#include <SDL.h>
#include <cstring>

#include <string>
#include <vector>

#include "PictureWriter.h"
#include "VideoWriter.h"
#include "core_fixture.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/base/Value.h"
#include "engine/core/Component.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/OpenUrl.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/VideoPlayer.h"
#include "support/TempDir.h"

using namespace engine;
using namespace engine::ui;
using coretest::CoreTest;

namespace {

// Fixture for the widget tests: pictures are real PNG files in a temporary directory, so widgets
// load them by path, and touches go straight into the director's event dispatcher. The scene, the
// shared log and tick() come from CoreTest.
class WidgetTest : public CoreTest {
protected:
    // Writes a w x h picture of a single colour and returns its full path. The name alone picks
    // the file, so a second call with the same name in one test writes to the same path.
    std::string picture(const std::string& name, int w, int h, uint32_t rgba = 0xFF0000FF) {
        std::string path = dir.file(name);
        tools::writePngFile(path, tools::Canvas(w, h, rgba));
        return path;
    }
    EventDispatcher& input() { return *director().getEventDispatcher(); }
    // Sends began and ended with no tick between them, so whatever a test checks right after a tap
    // must have happened inside the dispatcher calls. Both use touch id 7, apart from the ids 1 to
    // 3 that the slider test sends itself.
    void tap(Vec2 p) {
        input().touchBegan(7, p);
        input().touchEnded(7, p);
    }
    gdtest::TempDir dir;
};

// ---- Widget base ----

TEST_F(WidgetTest, PartsAreDrawnAndLiveWithTheWidgetButAreNotChildren) {
    Widget* w = Widget::create();
    auto* part = coretest::LoggingNode::create("part", &log);
    auto* under = coretest::LoggingNode::create("under", &log);
    auto* child = coretest::LoggingNode::create("child", &log);
    // The part above is added before the part below, so the expected log tells the two orders
    // apart: entering follows the order of adding (part, under), while drawing follows the z value
    // (under at -1, then part at 1).
    w->addProtectedChild(part, 1);
    w->addProtectedChild(under, -1);
    w->addChild(child);
    EXPECT_EQ(w->getChildrenCount(), 1u);
    EXPECT_EQ(part->getParent(), w);
    scene->addChild(w);
    tick();
    // Draw order: parts below 0, (children below 0,) the widget, parts from 0, children from 0.
    EXPECT_EQ(coretest::join(log), "enter child, enter part, enter under, draw under, draw part, draw child");
    log.clear();
    // Keeps the part alive across its removal; without this reference the getParent() check below
    // could read a node that was already freed.
    RefPtr<Node> keepPart(part);
    w->removeProtectedChild(part);
    EXPECT_EQ(part->getParent(), nullptr);
    w->removeFromParent();
    // The removed part exits and is cleaned up by itself. Removing the widget then goes in two
    // passes: child and remaining part both exit before either is cleaned up.
    EXPECT_EQ(coretest::join(log), "exit part, cleanup part, exit child, exit under, cleanup child, cleanup under");
}

TEST_F(WidgetTest, APartWithAListenerGetsTouchesInDrawOrder) {
    Widget* w = Widget::create();
    w->setContentSize(Size(100, 100));
    w->setPosition(50, 50);
    w->setTouchEnabled(true);
    Widget* part = Widget::create();
    part->setContentSize(Size(100, 100));
    part->setTouchEnabled(true);
    std::vector<std::string> order;
    w->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
        if (t == Widget::TouchEventType::BEGAN) order.push_back("widget");
    });
    part->addTouchEventListener([&](Ref*, Widget::TouchEventType t) {
        if (t == Widget::TouchEventType::BEGAN) order.push_back("part");
    });
    // With swallowing left on, the part would keep the touch from the widget behind it. With
    // propagation off, the part does not pass the event on to its parent, so the single "widget"
    // entry comes from the widget's own listener.
    part->setSwallowTouches(false);
    part->setPropagateTouchEvents(false);
    w->addProtectedChild(part, 1);
    scene->addChild(w);
    tick();
    tap(Vec2(50, 50));
    EXPECT_EQ(coretest::join(order), "part, widget");
}

TEST_F(WidgetTest, CustomSizeAndIgnoringTheContentSize) {
    LoadingBar* bar = LoadingBar::create(picture("bar.png", 120, 16), 50);
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isIgnoreContentAdaptWithSize());
    EXPECT_EQ(bar->getContentSize(), Size(120, 16));
    bar->setContentSize(Size(300, 20));  // kept as the custom size while the picture decides
    EXPECT_EQ(bar->getContentSize(), Size(120, 16));
    bar->ignoreContentAdaptWithSize(false);
    EXPECT_EQ(bar->getContentSize(), Size(300, 20));
    EXPECT_EQ(bar->getCustomSize(), Size(300, 20));
    // The length that the percent is taken from follows the custom size (300), no longer the
    // picture's 120.
    EXPECT_FLOAT_EQ(bar->getTotalLength(), 300);
}

TEST_F(WidgetTest, ClonesKeepTheClassAndItsProperties) {
    Slider* s = Slider::create(picture("track.png", 200, 10), picture("ball.png", 20, 20));
    s->loadProgressBarTexture(picture("fill.png", 200, 10, 0x00FF00FF));
    // The maximum goes in first and differs from 100, so the copy must carry both numbers: percent
    // 10 of a maximum of 40.
    s->setMaxPercent(40);
    s->setPercent(10);
    s->setName("volume");
    s->setTag(9);
    s->setPosition(33, 44);
    Widget* base = Widget::create();
    // The slider sits inside a plain widget, so the clone has to go down into the children and
    // create each with its own class; the cast below would give null if the child came back as a
    // bare Widget.
    base->addChild(s);
    Widget* copy = base->clone();
    ASSERT_EQ(copy->getChildrenCount(), 1u);
    auto* sc = dynamic_cast<Slider*>(copy->getChildren()[0]);
    ASSERT_NE(sc, nullptr);
    EXPECT_NE(sc, s);
    EXPECT_EQ(sc->getName(), "volume");
    EXPECT_EQ(sc->getTag(), 9);
    EXPECT_EQ(sc->getPosition(), Vec2(33, 44));
    EXPECT_EQ(sc->getMaxPercent(), 40);
    EXPECT_EQ(sc->getPercent(), 10);
    EXPECT_EQ(sc->getContentSize(), s->getContentSize());
    ASSERT_NE(sc->getProgressBarRenderer(), nullptr);
}

// ---- Components ----

class RecordingComponent : public Component {
public:
    // Must point at a log before the component is added to a node, because the hooks write through
    // it without a null check.
    std::vector<std::string>* log = nullptr;
    void onAdd() override { log->push_back("add " + getName()); }
    void onRemove() override { log->push_back("remove " + getName()); }
    // The base call has to stay: the test below expects the touch listener to be registered once
    // the node enters, and nothing in this override does that. The same goes for onExit() and its
    // removal.
    void onEnter() override {
        log->push_back("enter " + getName());
        Component::onEnter();
    }
    void onExit() override {
        log->push_back("exit " + getName());
        Component::onExit();
    }
};

TEST_F(WidgetTest, AComponentSharesItsNodesLifeAndOwnsATouchListener) {
    Node* n = Node::create();
    auto* c = createNode<RecordingComponent>();
    c->log = &log;
    c->setName("link");
    int touches = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++touches;
        return true;
    };
    c->setTouchListener(l, -1);
    EXPECT_TRUE(n->addComponent(c));
    // The twin writes to the same log, so a refused add that still called onAdd() would show up as
    // a second "add link" in the final comparison.
    auto* twin = createNode<RecordingComponent>();
    twin->log = &log;
    twin->setName("link");
    EXPECT_FALSE(n->addComponent(twin)) << "names are unique per node";
    EXPECT_EQ(n->getComponent("link"), c);
    EXPECT_FALSE(l->isRegistered()) << "not before the node runs";
    scene->addChild(n);
    EXPECT_TRUE(l->isRegistered());
    tap(Vec2(1, 1));
    EXPECT_EQ(touches, 1);
    // Leaving the scene does not detach the component: the log shows a second "enter link" after
    // the node returns, without another "add link".
    n->removeFromParent();
    EXPECT_FALSE(l->isRegistered());
    tap(Vec2(1, 1));
    EXPECT_EQ(touches, 1);
    scene->addChild(n);
    // The node is running here, so removing the component must first take it through its exit and
    // only then through onRemove(), which gives the closing "exit link, remove link".
    EXPECT_TRUE(n->removeComponent("link"));
    EXPECT_FALSE(l->isRegistered());
    EXPECT_EQ(coretest::join(log), "add link, enter link, exit link, enter link, exit link, remove link");
}

// ---- Loading bar ----

TEST_F(WidgetTest, LoadingBarTextureRectanglePerDirectionAndPercent) {
    const std::string file = picture("bar.png", 100, 20);
    struct Case {
        LoadingBar::Direction dir;
        float percent;
        // In texture pixels of the 100 x 20 picture, so a percent and its width are the same
        // number: 30 % shows 30 pixels.
        float shownWidth;
        bool flipped;
        // The sprite hangs on the edge that the bar grows from: x 0 for LEFT and x 100 for RIGHT,
        // at half the height (20 / 2 = 10). RIGHT also flips the picture, so the rectangle can
        // start at texture x 0 in both directions.
        Vec2 anchor, position;
    } cases[] = {
        {LoadingBar::Direction::LEFT, 30, 30, false, {0, 0.5f}, {0, 10}},
        {LoadingBar::Direction::LEFT, 0, 0, false, {0, 0.5f}, {0, 10}},
        {LoadingBar::Direction::LEFT, 100, 100, false, {0, 0.5f}, {0, 10}},
        {LoadingBar::Direction::RIGHT, 30, 30, true, {1, 0.5f}, {100, 10}},
        {LoadingBar::Direction::RIGHT, 150, 100, true, {1, 0.5f}, {100, 10}},  // clamped
        {LoadingBar::Direction::RIGHT, -5, 0, true, {1, 0.5f}, {100, 10}},
    };
    for (const Case& c : cases) {
        // The bar is neither put in the scene nor ticked, so the setters must bring the sprite up
        // to date themselves, whichever is called last.
        LoadingBar* bar = LoadingBar::create(file);
        bar->setDirection(c.dir);
        bar->setPercent(c.percent);
        Sprite* s = bar->getBarSprite();
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getTextureRect(), Rect(0, 0, c.shownWidth, 20)) << c.percent;
        EXPECT_EQ(s->isFlippedX(), c.flipped);
        EXPECT_EQ(s->getAnchorPoint(), c.anchor);
        EXPECT_EQ(s->getPosition(), c.position);
        // The percent is stored clamped too, not only drawn so: 150 reads back as 100 and -5 as 0.
        EXPECT_FLOAT_EQ(bar->getPercent(), std::max(0.f, std::min(100.f, c.percent)));
    }
    // Stretched to 200 x 20: the sprite is scaled, the rectangle still counts texture pixels.
    LoadingBar* wide = LoadingBar::create(file, 30);
    wide->ignoreContentAdaptWithSize(false);
    wide->setContentSize(Size(200, 20));
    EXPECT_EQ(wide->getBarSprite()->getTextureRect(), Rect(0, 0, 30, 20));
    // 200 points over a 100 pixel picture gives a scale of 2, so the 30 pixels of the rectangle
    // cover 60 points on screen.
    EXPECT_FLOAT_EQ(wide->getBarSprite()->getScaleX(), 2);
    // Nine-slice: the picture is stretched to the percent of the length instead.
    wide->setScale9Enabled(true);
    // The insets leave a border of 4 pixels on each side: 100 - 4 - 92 = 4 across and 20 - 4 - 12
    // = 4 down.
    wide->setCapInsets(Rect(4, 4, 92, 12));
    ASSERT_NE(wide->getBarScale9(), nullptr);
    // 30 % of the length 200 is 60; the nine-slice gets that as its size and is not cropped.
    EXPECT_EQ(wide->getBarScale9()->getContentSize(), Size(60, 20));
    EXPECT_EQ(wide->getBarRenderer(), wide->getBarScale9());
    // A missing picture: logged, no renderer, nothing breaks.
    LoadingBar* none = LoadingBar::create(dir.file("missing.png"), 50);
    // create() still returns a bar for a missing picture, so code using a bar must check the
    // renderer and not just the bar itself.
    EXPECT_EQ(none->getBarRenderer(), nullptr);
    none->setPercent(10);
}

// ---- Slider ----

TEST_F(WidgetTest, SliderPercentFromTouchPositions) {
    Slider* s = Slider::create(picture("track.png", 200, 20), picture("ball.png", 24, 24));
    s->loadProgressBarTexture(picture("fill.png", 200, 20, 0x00FF00FF));
    s->setPosition(200, 100);  // anchor in the middle: the bar spans x 100..300
    scene->addChild(s);
    std::vector<Slider::EventType> events;
    s->addEventListener([&](Ref*, Slider::EventType t) { events.push_back(t); });
    // The percent is (x - 100) / 200 of the maximum, held to 0..100. The touch at 299 gives 99.5
    // and must read 100, so the value is rounded and not cut off; 90 lies left of the bar and
    // gives 0.
    struct Step {
        float x;
        int percent;
    } steps[] = {{150, 25}, {100, 0}, {200, 50}, {299, 100}, {400, 100} /* dragged past the end */, {90, 0}};
    input().touchBegan(1, Vec2(steps[0].x, 100));
    EXPECT_EQ(s->getPercent(), 25);
    for (const Step& st : steps) {
        // The first move repeats the position of the began and must leave 25 as it is. Later moves
        // go past both ends of the bar, so the slider has to keep following the touch it took at
        // the start.
        input().touchMoved(1, Vec2(st.x, 100));
        EXPECT_EQ(s->getPercent(), st.percent) << st.x;
    }
    input().touchEnded(1, Vec2(90, 100));
    // Only the first two events and the last are pinned; how many percentage events the moves in
    // between send is left open.
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), Slider::EventType::ON_SLIDEBALL_DOWN);
    EXPECT_EQ(events[1], Slider::EventType::ON_PERCENTAGE_CHANGED);
    EXPECT_EQ(events.back(), Slider::EventType::ON_SLIDEBALL_UP);
    // The progress bar shows the percent; the ball sits at it.
    s->setPercent(40);
    // 40 % of the 200 long bar is 80, counted from the slider's own left edge and not in world
    // coordinates. The fill is cropped to the same 80.
    EXPECT_FLOAT_EQ(s->getSlidBallRenderer()->getPositionX(), 80);
    EXPECT_EQ(dynamic_cast<Sprite*>(s->getProgressBarRenderer())->getTextureRect(), Rect(0, 0, 80, 20));
    // Another maximum; a disabled slider takes no touch.
    s->setMaxPercent(10);
    // x 200 is the middle of the bar, so half of the maximum 10 gives 5.
    input().touchBegan(2, Vec2(200, 100));
    input().touchEnded(2, Vec2(200, 100));
    EXPECT_EQ(s->getPercent(), 5);
    s->setEnabled(false);
    events.clear();
    // On an enabled slider this touch would give 180 / 200 x 10 = 9, so a percent that stays at 5
    // shows the touch was ignored.
    input().touchBegan(3, Vec2(280, 100));
    input().touchEnded(3, Vec2(280, 100));
    EXPECT_EQ(s->getPercent(), 5);
    EXPECT_TRUE(events.empty());
}

// ---- Edit box ----

class RecordingDelegate : public EditBoxDelegate {
public:
    // Holds the callbacks in the order they came, with the text of each change, so one joined
    // string checks both order and contents.
    std::vector<std::string> log;
    void editBoxEditingDidBegin(EditBox*) override { log.push_back("began"); }
    void editBoxTextChanged(EditBox*, const std::string& t) override { log.push_back("changed " + t); }
    // Only the return key is told apart; an end by another action is logged as plain "ended".
    void editBoxEditingDidEndWithAction(EditBox*, EditBoxEndAction a) override {
        log.push_back(a == EditBoxEndAction::RETURN ? "ended return" : "ended");
    }
    void editBoxReturn(EditBox*) override { log.push_back("return"); }
};

TEST_F(WidgetTest, EditBoxMaxLengthCountsCharactersAndThePasswordMasks) {
    EditBox* box = EditBox::create(Size(300, 40), picture("field.png", 30, 30, 0xFFFFFFFF));
    ASSERT_NE(box, nullptr);
    box->setPosition(200, 200);
    scene->addChild(box);
    RecordingDelegate d;
    box->setDelegate(&d);
    box->setMaxLength(5);
    // Headless the host script types through TextInput; nothing is attached before a tap.
    EXPECT_FALSE(TextInput::getInstance().insertText("lost"));
    tap(Vec2(200, 200));
    ASSERT_TRUE(box->isEditing());
    EXPECT_EQ(TextInput::getInstance().getAttached(), box);
    struct Case {
        const char* typed;
        // The whole text after the typing, not the part that was added: the cases run on the same
        // box and build on each other.
        const char* text;
    } cases[] = {
        {"h\xC3\xA9", "h\xC3\xA9"},                         // two characters, three bytes
        {"ll\xC3\xB6 w\xC3\xB6rld", "h\xC3\xA9ll\xC3\xB6"},  // cut at five characters
        {"more", "h\xC3\xA9ll\xC3\xB6"},                    // full
    };
    for (const Case& c : cases) {
        // The third case finds the box full. It must not report a change either: the log compared
        // below has no entry for it.
        TextInput::getInstance().insertText(c.typed);
        EXPECT_EQ(box->getText(), c.text) << c.typed;
    }
    // Removes one character, not one byte: the last letter takes two bytes, and cutting only one
    // would leave broken UTF-8.
    TextInput::getInstance().deleteBackward(1);
    EXPECT_EQ(box->getText(), "h\xC3\xA9ll");
    box->setInputFlag(EditBox::InputFlag::PASSWORD);
    // One three-byte dot for each of the four characters, although the text itself is five bytes
    // long. getText() is not masked; only the displayed text and the label are.
    EXPECT_EQ(box->getDisplayedText(), "\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F\xE2\x97\x8F");
    EXPECT_EQ(box->getTextLabel()->getString(), box->getDisplayedText());
    TextInput::getInstance().pressReturn();
    EXPECT_FALSE(box->isEditing());
    // Return ends the editing first and reports editBoxReturn() afterwards, so the delegate's
    // return handler runs on a box that is no longer being edited.
    EXPECT_EQ(coretest::join(d.log),
              "began, changed h\xC3\xA9, changed h\xC3\xA9ll\xC3\xB6, changed h\xC3\xA9ll, ended return, return");

    // Three-byte characters: a maximum of 3 keeps three of them (nine bytes).
    box->setInputFlag(EditBox::InputFlag::SENSITIVE);
    box->setText("");
    box->setMaxLength(3);
    tap(Vec2(200, 200));
    TextInput::getInstance().insertText("\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x81\xA7\xE3\x81\x99");
    EXPECT_EQ(box->getText(), "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E");
    EXPECT_EQ(utf8::length(box->getText()), 3u);
    // A tap elsewhere ends the editing.
    tap(Vec2(10, 10));
    EXPECT_FALSE(box->isEditing());
    EXPECT_EQ(TextInput::getInstance().getAttached(), nullptr);
}

TEST_F(WidgetTest, EditBoxInputModesAndPlaceholder) {
    EditBox* box = EditBox::create(Size(300, 40), picture("field.png", 30, 30, 0xFFFFFFFF));
    box->setPlaceHolder("Your code");
    // The two labels take turns: an empty box shows the placeholder and hides the text label.
    EXPECT_TRUE(box->getPlaceholderLabel()->isVisible());
    EXPECT_FALSE(box->getTextLabel()->isVisible());
    struct Case {
        EditBox::InputMode mode;
        const char* typed;
        const char* text;
    } cases[] = {
        {EditBox::InputMode::NUMERIC, "a1b2.3", "123"},
        {EditBox::InputMode::DECIMAL, "1.2.3x", "1.23"},
        {EditBox::InputMode::PHONE_NUMBER, "+1 (555) x-9", "+1 (555) -9"},
        {EditBox::InputMode::SINGLE_LINE, "two\nlines", "twolines"},
        {EditBox::InputMode::ANY, "two\nlines", "two\nlines"},
    };
    scene->addChild(box);
    for (const Case& c : cases) {
        // Starts each case from an empty box; otherwise the "123" of the first case would stand in
        // front of the second one's result.
        box->setText("");
        box->setInputMode(c.mode);
        // Attaches the box as a tap would; without it insertText() has no target and drops the
        // characters.
        box->openKeyboard();
        TextInput::getInstance().insertText(c.typed);
        // Characters the mode does not allow are dropped and the rest is kept: NUMERIC loses
        // letters and the dot, DECIMAL keeps only the first dot (1.2.3x becomes 1.23), and
        // SINGLE_LINE joins the lines.
        EXPECT_EQ(box->getText(), c.text) << c.typed;
        box->closeKeyboard();
    }
    // The last case left text in the box, so the placeholder stays hidden even though the keyboard
    // is closed.
    EXPECT_FALSE(box->getPlaceholderLabel()->isVisible());
    // A second box taking the input ends the first one's editing.
    EditBox* other = EditBox::create(Size(100, 40), picture("field.png", 30, 30, 0xFFFFFFFF));
    scene->addChild(other);
    box->openKeyboard();
    other->openKeyboard();
    EXPECT_FALSE(box->isEditing());
    EXPECT_TRUE(other->isEditing());
    other->removeFromParent();  // leaving the scene ends it too
    EXPECT_EQ(TextInput::getInstance().getAttached(), nullptr);
}

TEST_F(WidgetTest, SdlTextInputReachesTheEditedBox) {
    // The desktop seam: SDL's typed text, Backspace and Return (as a window's event loop would see them).
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0) << SDL_GetError();
    installSdlTextInput();
    EditBox* box = EditBox::create(Size(300, 40), picture("field.png", 30, 30, 0xFFFFFFFF));
    scene->addChild(box);
    // Takes the event by value, so the same typed event can be sent twice. Nothing here polls the
    // queue, so the text has to reach the box during SDL_PushEvent() itself.
    auto push = [](SDL_Event e) { SDL_PushEvent(&e); };
    SDL_Event typed{};
    typed.type = SDL_TEXTINPUT;
    // SDL's text field is a small fixed array inside the event; a longer sample must still fit it
    // with its closing zero.
    std::strcpy(typed.text.text, "h\xC3\xA9!");
    push(typed);
    EXPECT_EQ(box->getText(), "") << "nothing is being edited";
    box->openKeyboard();
    push(typed);
    EXPECT_EQ(box->getText(), "h\xC3\xA9!");
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.sym = SDLK_BACKSPACE;
    push(key);
    EXPECT_EQ(box->getText(), "h\xC3\xA9");
    key.key.keysym.sym = SDLK_RETURN;
    push(key);
    EXPECT_FALSE(box->isEditing());
    // The pushed events were never polled and still wait in SDL's queue; flushing them keeps them
    // away from whatever uses SDL next in this process.
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// ---- Video player ----

class VideoTest : public WidgetTest {
protected:
    // A clip of `frames` frames at 30 frames a second (duration frames / 30 s).
    std::string clip(int frames) {
        // The frame count is part of the name, so clips of different lengths can lie side by side
        // in one test.
        std::string path = dir.file("clip" + std::to_string(frames) + ".mp4");
        std::string error;
        // An EXPECT, because gtest's ASSERT macros return without a value and cannot be used in a
        // function that returns a string.
        EXPECT_TRUE(tools::writeVideoFile(path, tools::makePatternClip(32, 24, 30, frames), error)) << error;
        return path;
    }
    // Puts a player in the scene without starting it. The listener keeps a reference to the
    // caller's vector, so the vector must live as long as the player can still send events.
    VideoPlayer* player(const std::string& file, std::vector<VideoPlayer::EventType>& events) {
        VideoPlayer* p = VideoPlayer::create();
        p->setContentSize(Size(64, 48));
        p->setFileName(file);
        p->addEventListener([&events](Ref*, VideoPlayer::EventType t) { events.push_back(t); });
        scene->addChild(p);
        return p;
    }
    static int count(const std::vector<VideoPlayer::EventType>& e, VideoPlayer::EventType t) {
        return int(std::count(e.begin(), e.end(), t));
    }
};

TEST_F(VideoTest, TheCompletedEventFiresOncePerPlayOnTheClock) {
    ASSERT_TRUE(VideoDecoder::available());
    std::vector<VideoPlayer::EventType> events;
    VideoPlayer* p = player(clip(15), events);  // half a second: 30 ticks
    p->play();
    EXPECT_TRUE(p->isPlaying());
    // One tick short of the end: 29 of the 30 ticks, by which time about 14 of the 15 frames are
    // due. The check for more than 10 leaves room for rounding.
    tick(29);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 0);
    EXPECT_GT(p->getShownFrameCount(), 10);
    tick(2);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 1);
    EXPECT_FALSE(p->isPlaying());
    tick(60);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 1) << "once per play";
    // Played again from the start: once more. Seeking to 0 and playing (as a looping box does) too.
    p->play();
    // 40 ticks are more than the 30 the clip needs, so each play completes once and then stands
    // still.
    tick(40);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 2);
    p->seekTo(0);
    p->play();
    tick(40);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 3);
    // One for each of the three play() calls; the seek adds none.
    EXPECT_EQ(count(events, VideoPlayer::EventType::PLAYING), 3);
    // A pause holds the clock.
    p->play();
    tick(10);
    p->pause();
    const float t = p->getPlaybackTime();
    tick(60);
    EXPECT_FLOAT_EQ(p->getPlaybackTime(), t);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 3);
    p->resume();
    // 10 ticks were played before the pause, so about 20 remain and 30 are enough to finish.
    tick(30);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 4);
    p->stop();
    EXPECT_EQ(count(events, VideoPlayer::EventType::STOPPED), 0) << "a finished clip is not playing";
}

TEST_F(VideoTest, ALoopingClipCompletesOnEveryLoop) {
    std::vector<VideoPlayer::EventType> events;
    VideoPlayer* p = player(clip(6), events);  // 0.2 s: 12 ticks a loop
    p->setLooping(true);
    p->play();
    // Five loops of 12 ticks plus 2 spare make 62 ticks, well short of the 72 at which a sixth
    // loop would end.
    tick(12 * 5 + 2);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 5);
    EXPECT_TRUE(p->isPlaying());
    p->stop();
    EXPECT_EQ(count(events, VideoPlayer::EventType::STOPPED), 1);
    // Long enough for two more loops, so a count that stays at 5 shows that stop() really ended
    // the looping.
    tick(30);
    EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 5);
}

TEST_F(VideoTest, AMissingOrDamagedClipIsAnErrorAndACompletedEvent) {
    std::string junk = dir.file("junk.mp4");
    tools::writeText(junk, "this is not a clip at all");
    for (const std::string& file : {dir.file("absent.mp4"), junk}) {
        std::vector<VideoPlayer::EventType> events;
        VideoPlayer* p = player(file, events);
        std::vector<std::string> lines;
        p->play();
        // The failure is reported on the next tick and not inside play(); otherwise a handler that
        // calls play() on completion would call itself without end.
        EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 0) << "not inside play()";
        tick();
        EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 1) << file;
        tick(10);
        EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 1);
        // A handler that plays again at once (as a looping box does) gets one event per tick, no hang.
        p->addEventListener([&](Ref*, VideoPlayer::EventType t) {
            events.push_back(t);
            if (t == VideoPlayer::EventType::COMPLETED) p->play();
        });
        p->play();
        tick(5);
        // One from the first play and one for each of the 5 ticks. The new listener replaces the
        // first one; if both were kept, each of these ticks would count twice.
        EXPECT_EQ(count(events, VideoPlayer::EventType::COMPLETED), 6);
        // Takes the player away while the vector and the pointer that its listener refers to still
        // exist; both end with this pass of the loop.
        p->removeFromParent();
    }
    // Addresses other than http(s) are refused without a thread or a wait.
    std::string error;
    EXPECT_EQ(VideoDecoder::openUrl("file:///etc/passwd", error), nullptr);
    EXPECT_FALSE(error.empty());
}

// ---- Small services ----

TEST_F(WidgetTest, Utf8PunctuationAndSpaceTests) {
    for (char32_t c : {U'.', U',', U'!', U'?', U'-', U'(', U'"', U'\u3002', U'\uFF0C', U'\u2014', U'\u00BF'})
        EXPECT_TRUE(utf8::isPunctuation(c)) << uint32_t(c);
    // The plus and dollar signs are symbols in Unicode and not punctuation, so they belong with
    // the letters here.
    for (char32_t c : {U'a', U'Z', U'5', U'+', U'$', U'\u00E9', U'\u65E5', U' '})
        EXPECT_FALSE(utf8::isPunctuation(c)) << uint32_t(c);
    EXPECT_TRUE(utf8::isSpace(U'\u3000'));
    EXPECT_TRUE(utf8::isCJK(U'\u65E5'));
    EXPECT_FALSE(utf8::isCJK(U'e'));
    // The sample mixes characters of one, two and three bytes, so the round trip passes through
    // each of these lengths.
    EXPECT_EQ(utf8::fromUtf32(utf8::toUtf32("h\xC3\xA9\xE6\x97\xA5")), "h\xC3\xA9\xE6\x97\xA5");
}

TEST_F(WidgetTest, ValuesReadAsEveryKind) {
    ValueMap m;
    m["size"] = 12.5f;
    m["count"] = 3;
    m["on"] = true;
    m["text"] = "22.5";
    m["word"] = "VALUE_TEXT_LINE_NONE";
    // The fraction is cut off: 12.5 reads as 12.
    EXPECT_EQ(m["size"].asInt(), 12);
    EXPECT_EQ(m["size"].asString(), "12.5");
    EXPECT_FLOAT_EQ(m["count"].asFloat(), 3);
    EXPECT_EQ(m["on"].asString(), "true");
    EXPECT_EQ(m["on"].asInt(), 1);
    EXPECT_FLOAT_EQ(m["text"].asFloat(), 22.5f);
    // Text that is not a number reads as 0 and as false, while the word "true" below reads as
    // true.
    EXPECT_EQ(m["word"].asInt(), 0);
    EXPECT_FALSE(m["word"].asBool());
    EXPECT_TRUE(Value("true").asBool());
    EXPECT_TRUE(Value().isNull());
    // A number too large for an int stops at the largest int, and "nan" becomes 0; a plain C++
    // cast of either would be undefined.
    EXPECT_EQ(Value(1e20).asInt(), 2147483647);
    EXPECT_EQ(Value("nan").asInt(), 0);
    // A whole float prints without a decimal part.
    EXPECT_EQ(Value(24.0f).asString(), "24");
}

TEST_F(WidgetTest, OpenUrlLogsWithoutAHandlerAndRefusesControlCharacters) {
    std::vector<std::string> opened;
    // With no handler set, a well-formed address still counts as opened.
    EXPECT_TRUE(openURL("https://example.org/help"));
    setOpenUrlHandler([&](const std::string& u) {
        opened.push_back(u);
        return true;
    });
    EXPECT_TRUE(openURL("https://example.org/a"));
    EXPECT_FALSE(openURL("https://example.org/\nb"));
    EXPECT_FALSE(openURL(""));
    // The handler is shared by the whole process and refers to the local vector, so it must be
    // cleared before the test returns.
    setOpenUrlHandler(nullptr);
    // Only the accepted address got to the handler: the one with a line break and the empty one
    // were refused before it was called.
    EXPECT_EQ(opened, std::vector<std::string>{"https://example.org/a"});
}

TEST_F(WidgetTest, LabelMeasuresASubstringAsItWouldDrawIt) {
    Label* l = Label::createWithTTF("Hello wide world", "DejaVuSans.ttf", 24);
    ASSERT_NE(l, nullptr);
    l->setAdditionalKerning(2);
    l->enableBold();
    // Counts of characters: 5 ends after "Hello", 11 ends on the space after "wide", so a trailing
    // space must measure as it draws, and 16 is the whole text.
    for (size_t n : {size_t(1), size_t(5), size_t(11), size_t(16)}) {
        Label* part = Label::createWithTTF(utf8::substr(l->getString(), 0, n), "DejaVuSans.ttf", 24);
        // Kerning and bold change the size, so the comparison label needs the same settings as the
        // measured one.
        part->setAdditionalKerning(2);
        part->enableBold();
        EXPECT_EQ(l->measureSubstring(n), part->getContentSize()) << n;
    }
    EXPECT_LT(l->measureSubstring(5).width, l->measureSubstring(11).width);
    EXPECT_EQ(l->measureSubstring(0).width, 0);
    // Wrapping of the label itself does not change the measure.
    l->setMaxLineWidth(40);
    EXPECT_EQ(l->measureSubstring(16).height, l->measureText("Hello wide world").height);
    // At a width of 40 the label breaks into several lines and grows taller, while the measure
    // still counts one line.
    EXPECT_LT(l->measureSubstring(16).height, l->getContentSize().height);
}

}  // namespace
