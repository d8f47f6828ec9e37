/*
 * Plays one tutorial teach at a time: a start puts a fresh layer on the scene, and its steps
 * advance through callbacks looked up by each step's source type. The layer forwards touches and
 * frames here, they go on to the current step's callbacks, and those move the teach along with
 * runNextTeachData or setTeachEnd. Two counters guard deferred work: stepSerial_ makes a posted
 * advance stale once its step is over, and startSerial_ tells a posted end whether a newer teach
 * has begun. A step type must be registered before a step of that type is entered, or the teach
 * ends there.
 */
#include "qelCore/teach/TeachManager.h"

#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/Label.h"
#include "qelCore/base/SingletonT.h"
#include "qelCore/teach/TeachDataManager.h"
#include "qelCore/teach/UITeachLayerBase.h"
#include "qelCore/ui/UIManager.h"

namespace fw {

namespace {

// Whether the UI manager's layer is (still) part of the scene: found among the scene's first levels of
// children, so that a layer pointer left from an earlier scene is never followed.
bool isBelow(const engine::Node* layer, const engine::Node* scene, int depth = 4) {
    // With the default depth of 4 the search covers children down to the fourth level below the
    // scene. The layer pointer is only compared, so it may be stale.
    if (depth == 0) return false;
    for (const engine::Node* child : scene->getChildren())
        if (child == layer || isBelow(layer, child, depth - 1)) return true;
    return false;
}

bool claimEveryTouch(UITeachLayerBase*, engine::Touch*, engine::Event*, int, int) {
    return true;
}

}  // namespace

TeachUIServices defaultTeachUIServices() {
    TeachUIServices s;
    s.topLayer = []() -> engine::Node* {
        engine::Scene* scene = engine::Director::getInstance().getRunningScene();
        engine::Node* tutorial = UIManager::getInstance().getTutorialLayer();
        if (tutorial && scene && isBelow(tutorial, scene)) return tutorial;
        engine::logWarning(
            "teach: the running scene has no UI tutorial layer; the teach layer goes on the scene");
        return scene;
    };
    s.resumeScrollCheck = [] { UIManager::getInstance().setIgnoreScrollCheck(false); };
    s.aniFileName = [](int id) -> std::string {
        return UIManager::getInstance().getAniFileNameByUIAniID(id);
    };
    s.richText = [](const std::string& text, const engine::Rect& rect, float,
                    engine::Size& realSize) -> engine::Node* {
        static bool told = false;
        if (!told) engine::logWarning("teach: no rich-text widget; bubble texts show as plain labels");
        told = true;
        // Only the rectangle's width reaches the label, with height 0, and the size value is
        // ignored in favour of 24. realSize is read back from the built label, or is zero when
        // there is none.
        engine::Label* label =
            engine::Label::createWithSystemFont(text, "", 24.f, engine::Size(rect.size.width, 0));
        realSize = label ? label->getContentSize() : engine::Size();
        return label;
    };
    return s;
}

TeachManager& TeachManager::getInstance() {
    // The instance is never deleted, so a teach layer destroyed during shutdown can still report
    // to it from its destructor.
    static TeachManager* instance = new TeachManager();  // lives until exit; fw::SingletonT reaches it
    return *instance;
}

TeachDataManager& TeachManager::data() {
    return SingletonT<TeachDataManager>::getInstance();
}

TeachManager::TeachManager() : services_(defaultTeachUIServices()) {}

TeachManager::~TeachManager() = default;

// Replaces the whole set: a member left empty goes back to the default, even if an earlier call
// had set its own.
void TeachManager::setUIServices(TeachUIServices services) {
    TeachUIServices d = defaultTeachUIServices();
    if (!services.topLayer) services.topLayer = d.topLayer;
    if (!services.resumeScrollCheck) services.resumeScrollCheck = d.resumeScrollCheck;
    if (!services.aniFileName) services.aniFileName = d.aniFileName;
    if (!services.richText) services.richText = d.richText;
    services_ = std::move(services);
}

UITeachLayerBase* TeachManager::getCurrentLayer() const {
    return currentLayer_;
}

void TeachManager::registerTeachSourceTypeCallBack(int id, TeachSourceTypeCallBackData&& data) {
    types_[id] = std::move(data);
}

// Null when no teach runs, because index -1 yields source type -1, and also for an unregistered
// type. Map entries stay in place, so registering other ids does not invalidate the returned
// pointer.
const TeachSourceTypeCallBackData* TeachManager::currentType() const {
    const int type = data().getTeachDataSourceTypeByIndex(currentTeach_, currentStep_);
    if (type < 0) return nullptr;
    auto it = types_.find(type);
    return it == types_.end() ? nullptr : &it->second;
}

void TeachManager::runTeachByIndex(int teach) {
    if (teach < 0) {
        engine::logError("teach: refused to start teach %d (no such index)", teach);
        return;
    }
    if (teach >= data().getTeachDataCount()) return;
    if (currentTeach_ >= 0) {
        engine::logError("teach: refused to start teach %d while teach %d runs", teach, currentTeach_);
        return;
    }
    engine::Node* parent = services_.topLayer ? services_.topLayer() : nullptr;
    if (!parent) {
        engine::logError("teach: no layer to show teach %d on; it does not start", teach);
        return;
    }
    UITeachLayerBase* layer = UITeachLayerBase::create();
    if (!layer) {
        engine::logError("teach: the teach layer could not be made; teach %d does not start", teach);
        return;
    }
    // The state must be complete before anything below runs: setTeachEnd does nothing without
    // currentLayer_, so a teach without steps would otherwise stay marked as running, and step 0's
    // enter callback may already advance or end the teach.
    currentTeach_ = teach;
    currentStep_ = 0;
    ++startSerial_;
    currentLayer_ = layer;
    parent->addChild(layer);
    if (data().getTeachDataCountByIndex(teach) <= 0) {
        engine::logError("teach: teach %d has no steps; it ends at once", teach);
        setTeachEnd();
        return;
    }
    enterStep();
}

void TeachManager::enterStep() {
    // Counted up before the enter callback, so that a postNextTeachData made inside that callback
    // carries the new step's serial and stays valid.
    ++stepSerial_;
    const int teach = currentTeach_, step = currentStep_;
    const int type = data().getTeachDataSourceTypeByIndex(teach, step);
    auto it = types_.find(type);
    if (it == types_.end()) {
        engine::logError("teach: teach %d step %d has step type %d, which nothing registered; the teach ends",
                         teach, step, type);
        setTeachEnd();
        return;
    }
    if (it->second.onEnter_) it->second.onEnter_(currentLayer_, teach, step);
}

void TeachManager::runNextTeachData() {
    if (currentTeach_ < 0) return;  // the teach ended already (a late call of an ended step)
    if (services_.resumeScrollCheck) services_.resumeScrollCheck();
    ++currentStep_;
    // With 3 steps, leaving step 2 makes currentStep_ 3, which ends the teach.
    if (currentStep_ >= data().getTeachDataCountByIndex(currentTeach_)) {
        setTeachEnd();
        return;
    }
    if (currentLayer_) currentLayer_->setStepFrames(0);
    enterStep();
}

// Two posts from one step advance only once: both hold serial 7, say, the first enters the next
// step and makes it 8, and the second no longer matches.
void TeachManager::postNextTeachData() {
    const uint64_t serial = stepSerial_;
    engine::runOnMainThread([this, serial] {
        if (serial == stepSerial_) runNextTeachData();
    });
}

// Splits the end in two. The state is cleared now, so a new teach may start at once, while the
// layer is removed at the next tick because this is often reached from one of the layer's own
// callbacks, which must return to a live object.
void TeachManager::setTeachEnd() {
    if (!currentLayer_) return;
    UITeachLayerBase* layer = currentLayer_;
    currentTeach_ = -1;
    currentLayer_ = nullptr;
    ++stepSerial_;
    const uint64_t started = startSerial_;
    // The posted task holds a bare layer pointer, so this token must be checked before the pointer
    // is used; the layer's destructor lets it expire.
    auto alive = layer->lifeToken();
    engine::runOnMainThread([this, layer, alive, started] {
        if (alive.expired()) {
            // The callback is dropped only if no teach has started since; otherwise it is left for
            // the newer one.
            if (started == startSerial_ && teachEndCallBack_) {
                engine::logWarning(
                    "teach: the ended teach's layer went away first; its end callback is dropped");
                teachEndCallBack_ = nullptr;
            }
            return;
        }
        layer->removeFromParent();
        if (started != startSerial_) return;  // a newer teach owns the end callback now
        // Emptied before the call, so the callback can start another teach and set a new
        // teachEndCallBack_ without having it wiped afterwards.
        EndCallback done = std::move(teachEndCallBack_);
        teachEndCallBack_ = nullptr;
        if (done) done();
    });
}

void TeachManager::layerDestroyed(UITeachLayerBase* layer) {
    // After a normal end currentLayer_ is already null or belongs to a newer teach, so the removal
    // of the old layer stops here and leaves that teach alone.
    if (layer != currentLayer_) return;
    engine::logWarning("teach: the layer of teach %d went away while it ran; the teach ends", currentTeach_);
    currentTeach_ = -1;
    currentLayer_ = nullptr;
    teachEndCallBack_ = nullptr;
    ++stepSerial_;
}

bool TeachManager::doTouchBegan(UITeachLayerBase* layer, engine::Touch* touch, engine::Event* event) {
    const TeachSourceTypeCallBackData* type = currentType();
    // Between the end of a teach and the removal of its layer there is no current type, so touches
    // in that gap are not claimed.
    if (!type) return false;
    if (!type->onTouchBeganCallBack_)
        return claimEveryTouch(layer, touch, event, currentTeach_, currentStep_);
    return type->onTouchBeganCallBack_(layer, touch, event, currentTeach_, currentStep_);
}

void TeachManager::doTouchMoved(UITeachLayerBase* layer, engine::Touch* touch, engine::Event* event) {
    const TeachSourceTypeCallBackData* type = currentType();
    if (type && type->onTouchMovedCallBack_)
        type->onTouchMovedCallBack_(layer, touch, event, currentTeach_, currentStep_);
}

void TeachManager::doTouchEnded(UITeachLayerBase* layer, engine::Touch* touch, engine::Event* event) {
    const TeachSourceTypeCallBackData* type = currentType();
    if (type && type->onTouchEndedCallBack_)
        type->onTouchEndedCallBack_(layer, touch, event, currentTeach_, currentStep_);
}

void TeachManager::update(UITeachLayerBase* layer, float dt) {
    const TeachSourceTypeCallBackData* type = currentType();
    if (type && type->onUpdateCallBack_) type->onUpdateCallBack_(layer, currentTeach_, currentStep_, dt);
}

// Leaves the end callback and startSerial_ as they are, so an end posted earlier still removes its
// layer and runs its callback. The new step serial drops posted advances.
void TeachManager::clear() {
    currentTeach_ = -1;
    currentLayer_ = nullptr;
    ++stepSerial_;
}

void TeachManager::resetForTests() {
    clear();
    currentStep_ = -1;
    teachEndCallBack_ = nullptr;
    types_.clear();
    services_ = defaultTeachUIServices();
    // Makes an end posted before the reset count as outdated: it still removes its layer but does
    // not touch a callback set afterwards.
    ++startSerial_;
}

}  // namespace fw
