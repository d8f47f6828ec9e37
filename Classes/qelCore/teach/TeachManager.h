#pragma once
// The tutorial runner: plays the steps of one teach of "teachData.bin" on a full-screen teach layer above
// every form and pop-up. The runner knows nothing of what a step shows: each step type id is bound at
// start-up to a set of callbacks (fw::TeachSourceTypeCallBackData) and the runner forwards the layer's
// enter, per-frame and touch events of the current step to the callbacks of that step's type. A step ends
// when its callbacks call runNextTeachData; after the last step, or at setTeachEnd, the layer goes away at
// the next engine tick and the end callback (teachEndCallBack_) runs once.
//
// A teach runs while getCurrentTeach() >= 0: the back key, the pause toggle, the board's hints, the booster
// buttons and the home screen's pop-up queue hold back then.
//
// Faults it refuses (each logged): a negative teach index; a start while a teach runs; a teach without
// steps and a step whose type has no registered callbacks end the teach at once (they would otherwise hold
// "a teach runs" for ever); a teach layer that goes away while its teach runs (its scene was replaced)
// ends the teach and drops the end callback, which belonged to that scene. The end callback is moved out
// and cleared before it is called, so a continuation never runs twice.
//
// What the runner needs of the UI framework is in TeachUIServices; the defaults use fw::UIManager: the
// layer sits on its tutorial layer (z 103, above the pop-ups; the running scene itself when the scene has
// no UI layers, logged), scroll checks resume before every step, and finger animations are named by the
// UI data. The bubble's rich text is a plain label until a rich-text widget is set (logged once).
//
// GL thread only. Reached through fw::SingletonT<fw::TeachManager>::getInstance().
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "engine/base/Geometry.h"

namespace engine {
class Event;
class Node;
class Touch;
}  // namespace engine

namespace fw {

class TeachDataManager;
class UITeachLayerBase;

// The behaviour of one step type. Callbacks left empty behave as the defaults: began claims every touch,
// the others do nothing.
class TeachSourceTypeCallBackData {
public:
    using TouchBegan =
        std::function<bool(UITeachLayerBase*, engine::Touch*, engine::Event*, int teach, int step)>;
    using TouchEvent =
        std::function<void(UITeachLayerBase*, engine::Touch*, engine::Event*, int teach, int step)>;
    using Update = std::function<void(UITeachLayerBase*, int teach, int step, float dt)>;
    using Enter = std::function<void(UITeachLayerBase*, int teach, int step)>;

    int32_t id = -1;
    TouchBegan onTouchBeganCallBack_;
    TouchEvent onTouchMovedCallBack_;
    TouchEvent onTouchEndedCallBack_;
    Update onUpdateCallBack_;
    Enter onEnter_;
};

// What the teach code needs of the UI framework and its widgets.
struct TeachUIServices {
    // The node a new teach layer is added to; null: the teach cannot start.
    std::function<engine::Node*()> topLayer;
    // Called before every new step (the UI manager stops ignoring scroll checks).
    std::function<void()> resumeScrollCheck;
    // The animation file name of a UI animation id ("" when unknown).
    std::function<std::string(int id)> aniFileName;
    // A rich-text node for the markup text inside the rectangle (size value as given); realSize gets its
    // laid-out size. Null when it cannot be built.
    std::function<engine::Node*(const std::string& text, const engine::Rect& rect, float size,
                                engine::Size& realSize)>
        richText;
};

class TeachManager {
public:
    using EndCallback = std::function<void()>;

    static TeachManager& getInstance();
    TeachManager();
    ~TeachManager();

    // Starts the teach: a new layer on the top UI layer, then step 0's enter. Nothing for an index at or
    // past the teach count; refused (logged) for a negative index or while a teach runs.
    void runTeachByIndex(int teach);
    // Ends the current step and enters the next one, or ends the teach after the last.
    void runNextTeachData();
    // The same, posted to the next engine tick; dropped when the step has changed by then.
    void postNextTeachData();
    // Ends the running teach at once: no teach runs from now; the layer is removed and the end callback
    // runs at the next tick. Nothing without a layer.
    void setTeachEnd();
    // A second registration of an id replaces the first.
    void registerTeachSourceTypeCallBack(int id, TeachSourceTypeCallBackData&& data);
    bool hasTeachSourceType(int id) const { return types_.count(id) != 0; }

    // The layer's forwarding entries.
    bool doTouchBegan(UITeachLayerBase* layer, engine::Touch* touch, engine::Event* event);
    void doTouchMoved(UITeachLayerBase* layer, engine::Touch* touch, engine::Event* event);
    void doTouchEnded(UITeachLayerBase* layer, engine::Touch* touch, engine::Event* event);
    void update(UITeachLayerBase* layer, float dt);

    // Current teach -1 and the layer forgotten without removing it.
    void clear();

    int getCurrentTeach() const { return currentTeach_; }
    int getCurrentStep() const { return currentStep_; }
    bool isTeachRunning() const { return currentTeach_ >= 0; }
    UITeachLayerBase* getCurrentLayer() const;
    // Changes whenever a step is entered or a teach ends (posted steps compare it).
    uint64_t getStepSerial() const { return stepSerial_; }

    // The layer tells the runner it is being destroyed.
    void layerDestroyed(UITeachLayerBase* layer);

    // The UI framework's services; missing members keep their defaults.
    void setUIServices(TeachUIServices services);
    const TeachUIServices& uiServices() const { return services_; }
    // The tutorial data the runner reads (fw::SingletonT<fw::TeachDataManager>).
    static TeachDataManager& data();

    // Run after the layer of an ended teach has been removed; empty at first.
    EndCallback teachEndCallBack_;

    // No teach, no layer, no end callback, no step types, the default services (tests).
    void resetForTests();

private:
    void enterStep();
    const TeachSourceTypeCallBackData* currentType() const;

    int32_t currentTeach_ = -1;
    int32_t currentStep_ = -1;
    std::map<int32_t, TeachSourceTypeCallBackData> types_;
    UITeachLayerBase* currentLayer_ = nullptr;
    uint64_t stepSerial_ = 0;
    uint64_t startSerial_ = 0;
    TeachUIServices services_;
};

// The defaults of TeachUIServices (each logs once what it lacks).
TeachUIServices defaultTeachUIServices();

}  // namespace fw
