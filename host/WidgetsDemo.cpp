// The widgets demo (--widgets-demo): a list, a scroll view, a loading bar driven by a slider, an edit
// box and a looping video, usable in a window (mouse and keyboard) and from a host script headless
// ("tap" the field, then "text ..." / "erase" / "submit"). Each widget reports what it does as a line.
//
// Also here: the desktop side of text entry. With a window, the SDL window's typed text goes to the
// edit box being edited (installed for every run with a window, not only the demo's).
#include <cstdio>
#include <string>

#include "Host.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scale9Sprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/Slider.h"
#include "engine/ui/TextInput.h"
#include "engine/ui/VideoPlayer.h"

using namespace engine;
using namespace engine::ui;

namespace gdhost {
namespace {

// The board picks from these with an index taken modulo 6, so the number of names and that modulus
// must change together.
const char* const kPieces[] = {"red", "blue", "green", "yellow", "purple", "orange"};

// Can return null when the label cannot be made, so callers test the result before placing it.
Label* text(const std::string& s, float size, const Color4B& colour = Color4B(230, 236, 255, 255)) {
    Label* l = Label::createWithSystemFont(s, "Arial", size);
    if (l) l->setTextColor(colour);
    return l;
}

// Turns the edit box's events into report lines and a live greeting. report must be set before the
// field can be edited, because calling an empty std::function throws; greeting may stay null and
// is not owned here.
class NameDelegate : public EditBoxDelegate {
public:
    std::function<void(const std::string&)> report;
    Label* greeting = nullptr;
    void editBoxEditingDidBegin(EditBox*) override { report("edit box: editing"); }
    // Runs on each change of the text, so the greeting follows the typing; an emptied field brings
    // the question back.
    void editBoxTextChanged(EditBox*, const std::string& t) override {
        if (greeting) greeting->setString(t.empty() ? "Who are you?" : "Hello, " + t + "!");
    }
    void editBoxEditingDidEndWithAction(EditBox* box, EditBoxEndAction) override {
        report("edit box: \"" + box->getText() + "\"");
    }
    void editBoxReturn(EditBox*) override { report("edit box: return"); }
};

// Builds the whole demo scene and returns it without showing it, or returns null before creating
// anything when the sprite sheet fails to load. The edit box is given the address of names, which
// therefore has to outlive the scene; report is copied into the callbacks and need not.
Scene* makeWidgetsScene(const std::function<void(const std::string&)>& report, NameDelegate& names) {
    if (!SpriteFrameCache::getInstance().addSpriteFramesWithFile("demo/sheet.plist")) {
        logError("widgets demo: the demo sheet \"demo/sheet.plist\" is missing");
        return nullptr;
    }
    Scene* scene = Scene::create();
    Director& d = Director::getInstance();
    const Size vs = d.getVisibleSize();
    const Vec2 vo = d.getVisibleOrigin();
    // Positions below are measured down from the top edge and in from the sides, so the layout
    // follows the visible area. y grows upwards, hence the subtractions from top.
    const float left = vo.x + 40, top = vo.y + vs.height;
    scene->addChild(LayerColor::create(Color4B(22, 18, 44, 255), vs.width + vo.x * 2, vs.height + vo.y * 2), -10);
    if (Label* title = text("Widgets", 56, Color4B(255, 226, 120, 255))) {
        title->enableOutline(Color4B(90, 40, 20, 255), 3);
        title->setPosition(vo.x + vs.width / 2, top - 70);
        scene->addChild(title);
    }
    Label* status = text("Drag the list, the board and the slider; tap the field to type.", 24);
    if (status) {
        status->setPosition(vo.x + vs.width / 2, top - 130);
        scene->addChild(status);
    }
    // Sends a line to the host and shows it in the scene. The widget callbacks each hold a copy of
    // this lambda, with a plain pointer to the status label; that works because the label and the
    // widgets belong to the same scene.
    auto say = [report, status](const std::string& line) {
        report(line);
        if (status) status->setString(line);
    };

    // A list of 40 rows that snaps a row to its centre.
    ListView* list = ListView::create();
    list->setContentSize(Size(300, 440));
    list->setPosition(left, top - 600);
    list->setItemsMargin(6);
    list->setBounceEnabled(true);
    list->setMagneticType(ListView::MagneticType::CENTER);
    list->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
    list->setBackGroundColor(Color3B(40, 30, 70));
    for (int i = 1; i <= 40; ++i) {
        Layout* row = Layout::create();
        row->setContentSize(Size(280, 64));
        row->setTouchEnabled(true);
        row->setBackGroundColorType(Layout::BackGroundColorType::SOLID);
        row->setBackGroundColor(i % 2 ? Color3B(90, 60, 136) : Color3B(70, 48, 110));
        if (Label* l = text("Level " + std::to_string(i), 28)) {
            l->setPosition(140, 32);
            row->addChild(l);
        }
        // i is captured by value, so each row keeps its own number, counted from 1 like its label.
        row->addClickEventListener([say, i](Ref*) { say("list: row " + std::to_string(i)); });
        list->pushBackCustomItem(row);
    }
    list->addEventListener([say](Ref* sender, ScrollView::EventType t) {
        auto* l = static_cast<ListView*>(sender);
        // Reported only once the list has come to rest, not during the movement. getIndex counts
        // from 0, so index 11 is printed as row 12, matching the label "Level 12".
        if (t == ScrollView::EventType::SCROLLING_ENDED)
            if (Widget* w = l->getCenterItemInCurrentView())
                say("list: row " + std::to_string(l->getIndex(w) + 1) + " in the middle");
    });
    scene->addChild(list);

    // A board larger than its window, scrolled both ways, over a nine-slice frame.
    ScrollView* board = ScrollView::create();
    board->setDirection(ScrollView::Direction::BOTH);
    board->setContentSize(Size(300, 440));
    // 340 is the board's width of 300 plus the same margin of 40 that the list has on the left.
    board->setPosition(vo.x + vs.width - 340, top - 600);
    board->setBounceEnabled(true);
    // Eight columns and ten rows of 84 plus 20 of margin give 692 x 860, larger than the 300 x 440
    // window on both axes, so there is something to scroll each way.
    board->setInnerContainerSize(Size(8 * 84 + 20, 10 * 84 + 20));
    board->setBackGroundImageScale9Enabled(true);
    board->setBackGroundImageCapInsets(Rect(12, 12, 24, 24));
    board->setBackGroundImage("demo/panel.png");
    // The colour comes from the cell alone, so the board looks the same on every run. Row 1,
    // column 2 gives 7 + 6 + 2 = 15, and 15 % 6 = 3 is "yellow". The (r * c) % 5 term breaks up
    // the regular diagonals.
    for (int r = 0; r < 10; ++r)
        for (int c = 0; c < 8; ++c)
            if (Sprite* s = Sprite::createWithSpriteFrameName(std::string("demo/piece_") +
                                                              kPieces[(r * 7 + c * 3 + (r * c) % 5) % 6] + ".png")) {
                // 52 is the margin of 10 plus half a cell of 84. The last column is centred at 52
                // + 7 * 84 = 640 and its cell ends at 682, which leaves 10 before the edge at 692.
                s->setPosition(52 + c * 84, 52 + r * 84);
                s->setScale(1.1f);
                board->addChild(s);
            }
    board->addEventListener([say](Ref*, ScrollView::EventType t) {
        if (t == ScrollView::EventType::SCROLL_TO_TOP) say("board: top");
        else if (t == ScrollView::EventType::SCROLL_TO_BOTTOM) say("board: bottom");
        else if (t == ScrollView::EventType::SCROLL_TO_LEFT) say("board: left");
        else if (t == ScrollView::EventType::SCROLL_TO_RIGHT) say("board: right");
    });
    scene->addChild(board);

    // A loading bar over its track, and the slider that sets it.
    const float barY = top - 680;
    // The cap insets keep the first 10 units at their own width and stretch the 140 after them, so
    // the ends stay in shape at the wider size.
    if (Scale9Sprite* track = Scale9Sprite::create("demo/ui_track.png", Rect(10, 0, 140, 20))) {
        track->setContentSize(Size(vs.width - 80, 28));
        track->setPosition(vo.x + vs.width / 2, barY);
        scene->addChild(track);
    }
    // The bar, the label and the slider each start at 30 by their own setting. The slider's
    // listener is attached after its setPercent, so it does not bring them into line at the start;
    // change all three together.
    LoadingBar* bar = LoadingBar::create("demo/ui_fill.png", 30);
    if (bar) {
        bar->setScale9Enabled(true);
        bar->setCapInsets(Rect(10, 0, 140, 20));
        // Stops the bar from taking its size from the texture, so the size set next holds and
        // matches the track.
        bar->ignoreContentAdaptWithSize(false);
        bar->setContentSize(Size(vs.width - 80, 28));
        bar->setPosition(vo.x + vs.width / 2, barY);
        scene->addChild(bar);
    }
    Label* percent = text("30 %", 26);
    // Added after the track and the bar at the same place, so the figure is drawn on top of them.
    if (percent) {
        percent->setPosition(vo.x + vs.width / 2, barY);
        scene->addChild(percent);
    }
    Slider* slider = Slider::create("demo/ui_track.png", "demo/ui_ball.png");
    if (slider) {
        slider->loadProgressBarTexture("demo/ui_fill.png");
        slider->setScale9Enabled(true);
        slider->setCapInsets(Rect(10, 0, 140, 20));
        slider->setContentSize(Size(vs.width - 160, 20));
        slider->setPosition(vo.x + vs.width / 2, barY - 70);
        slider->setPercent(30);
        // While the ball moves, only the bar and the figure are updated; the line is printed on
        // release, so a long drag does not flood the output. Either target may be null if its
        // creation failed.
        slider->addEventListener([bar, percent, say](Ref* sender, Slider::EventType t) {
            auto* s = static_cast<Slider*>(sender);
            if (t == Slider::EventType::ON_PERCENTAGE_CHANGED) {
                if (bar) bar->setPercent(float(s->getPercent()));
                if (percent) percent->setString(std::to_string(s->getPercent()) + " %");
            } else if (t == Slider::EventType::ON_SLIDEBALL_UP) {
                say("slider: " + std::to_string(s->getPercent()) + " %");
            }
        });
        scene->addChild(slider);
    }

    // An edit box that greets.
    const float fieldY = barY - 160;
    EditBox* field = EditBox::create(Size(vs.width - 80, 64), "demo/ui_field.png");
    if (field) {
        field->setPosition(vo.x + vs.width / 2, fieldY);
        field->setFont("Arial", 30);
        field->setPlaceholderFont("Arial", 30);
        field->setPlaceHolder("Type your name");
        field->setPlaceholderFontColor(Color3B(140, 130, 170));
        field->setMaxLength(16);
        field->setInputMode(EditBox::InputMode::SINGLE_LINE);
        field->setReturnType(EditBox::KeyboardReturnType::DONE);
        // The box gets a plain pointer to the delegate, which lives in the extension and not in
        // the scene.
        field->setDelegate(&names);
        scene->addChild(field);
    }
    names.greeting = text("Who are you?", 30, Color4B(255, 226, 120, 255));
    if (names.greeting) {
        names.greeting->setPosition(vo.x + vs.width / 2, fieldY - 70);
        scene->addChild(names.greeting);
    }

    // The demo clip, looping.
    VideoPlayer* video = VideoPlayer::create();
    video->setContentSize(Size(320, 180));
    video->setKeepAspectRatioEnabled(true);
    video->setPosition(vo.x + vs.width / 2, vo.y + 150);
    video->setFileName("video/demo.mp4");
    video->setLooping(true);
    int loops = 0;
    // The lambda is mutable because it counts in its own copy of loops; the local variable stays
    // 0. The first completed pass prints "loop 1".
    video->addEventListener([say, loops](Ref*, VideoPlayer::EventType t) mutable {
        if (t == VideoPlayer::EventType::COMPLETED) say("video: loop " + std::to_string(++loops));
    });
    scene->addChild(video);
    video->play();
    return scene;
}

class WidgetsDemoExtension : public HostExtension {
public:
    const char* name() const override { return "widgets-demo"; }
    int order() const override { return 40; }
    std::vector<OptionSpec> options() const override {
        return {{"widgets-demo", "", "show the widgets demo (list, scroll view, bar, slider, edit box, video)", "mode"}};
    }
    void afterLaunch(HostContext& ctx) override {
        // Typed text reaches edit boxes in a window.
        GLView* view = Director::getInstance().getOpenGLView();
        // Comes before the option test so that it also happens in runs without the demo. The view
        // is null when drawing is switched off, and a headless one has no window to type into.
        if (view && !view->isHeadless()) installSdlTextInput();
        if (!ctx.options.has("widgets-demo")) return;
        auto print = ctx.print;
        Scene* s = makeWidgetsScene([print](const std::string& line) { print("widgets: " + line); }, names_);
        // Without its sheet the demo ends the run with exit code 1 instead of going on with an
        // empty screen.
        if (!s) {
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        // Set before the scene is shown, and so before the field can receive a touch or text.
        // print is a copy, so these callbacks keep no reference to ctx.
        names_.report = [print](const std::string& line) { print("widgets: " + line); };
        s->setName("WidgetsDemo");
        Director& d = Director::getInstance();
        // A running scene has to be replaced; runWithScene is for a director that has none yet.
        if (d.getRunningScene()) d.replaceScene(s);
        else d.runWithScene(s);
    }

private:
    // A member, not a local of afterLaunch, because the edit box goes on calling it in later
    // frames.
    NameDelegate names_;
};

GD_HOST_EXTENSION(WidgetsDemoExtension);

}  // namespace
}  // namespace gdhost
