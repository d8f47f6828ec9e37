#pragma once
// Helpers the widget classes share: reading an element's layout values and control fields, colours of
// the packed 0xAARRGGBB fields, animation players from a layout triple, the shared 4x4 white texture,
// touch listeners bound to a widget, and the move of an element into another parent that keeps its
// schedules, actions and refresh registrations.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/base/Geometry.h"
#include "qelCore/component/editorData/AnimationID.h"
#include "qelCore/ui/UIBase.h"
#include "qelCore/ui/UIData.h"

namespace engine {
class Texture2D;
class Touch;
class Event;
class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
class EventListener;
}  // namespace engine

namespace fw {

class AniPlayer;
class UIManager;

namespace widget {

UIManager& ui();
// Layout value k of the element (0 for an unknown element).
int layoutValue(const UIBase* w, int k);
// The re-layout of the animation and nine-slice boxes (layout value 17 of 1 to 3): places the element at
// the centre of its scaled layout rectangle (also its home position and layout rectangle) and gives the
// scaled size. The mode, or 0 when the element is not re-laid out.
int relayoutFromLayout(UIBase* w, engine::Size& scaledSize);
// The same for a widget built in code: relayout mode `mode` over its editor rectangle `rect`.
int relayoutFromRect(UIBase* w, int mode, const engine::Rect& rect, engine::Size& scaledSize);
int fieldInt(const UISourceControlData& d, size_t k, int def = 0);
unsigned fieldUInt(const UISourceControlData& d, size_t k, unsigned def = 0);
float fieldFloat(const UISourceControlData& d, size_t k, float def = 0.f);
std::string fieldString(const UISourceControlData& d, size_t k, const std::string& def = "");

inline engine::Color3B rgbOf(uint32_t argb) {
    return engine::Color3B(uint8_t((argb >> 16) & 0xFF), uint8_t((argb >> 8) & 0xFF), uint8_t(argb & 0xFF));
}
inline uint8_t alphaOf(uint32_t argb) { return uint8_t((argb >> 24) & 0xFF); }
inline engine::Color4B rgbaOf(uint32_t argb) {
    return engine::Color4B(uint8_t((argb >> 16) & 0xFF), uint8_t((argb >> 8) & 0xFF), uint8_t(argb & 0xFF),
                           alphaOf(argb));
}

// The animation record of a UI animation id and an action: the animation id is the scene
// configuration's for the file name of the UI animation (-1 when not listed or uiAni is negative).
AnimationID animationOf(int uiAni, int action, int sequence = 0, AniPlayState state = ANI_PLAY_LOOP);
// A player of the UI animation uiAni: sequence -1 shows sequence 0; stoppedWhenSequenceSet picks the
// state: true gives state 2 when a sequence is given (the box and label rule), false gives state 2 when
// it is not (the joystick rule). Null when uiAni is negative or no player can be built.
AniPlayer* playerOf(int uiAni, int action, int sequence, bool stoppedWhenSequenceSet);

// The shared 4x4 opaque white texture under "/qel_4x4_white_image".
engine::Texture2D* whiteTexture();

// Touch listeners: create one, set its handlers, then listen() registers it with scene-graph priority on
// the node (a listener without its began handler is refused by the dispatcher).
engine::EventListenerTouchOneByOne* addOneByOne(engine::Node* node, bool swallow);
engine::EventListenerTouchAllAtOnce* addAllAtOnce(engine::Node* node);
void listen(engine::Node* node, engine::EventListener* listener);
// The touch modes of a picture box: mode 1 takes taps inside its touch rectangle (while visible and not
// fully transparent), mode 2 every touch while visible (modal); a mode-2 touch that ends outside runs
// the editor action outsideAction (negative: none). checkUserTouch adds the element's user-touch switch
// and touch mask to the began test. The listener swallows and is registered on the box.
engine::EventListenerTouchOneByOne* listenBoxTouches(UIBase* box, int mode, int outsideAction, bool checkUserTouch,
                                                     std::function<void()> onEnter, std::function<void()> onEnd);
// Whether the element's touch mask is allowed by the manager's.
bool touchMaskAllowed(const UIBase* w);
// Whether the element and all its ancestors are visible.
bool visibleInTree(const engine::Node* n);

// Moves a created element under another parent: no clean-up and, while it is running, no exit/enter
// side effects (its schedules, actions and refresh registrations stay).
void moveElement(UIBase* element, engine::Node* newParent, int z);

// The point of a size named by an anchor type: 0 centre, 1 top-left, 2 bottom-left, 3 top-right,
// 4 bottom-right, 5 top middle, 6 bottom middle, 7 left middle, 8 right middle.
engine::Vec2 anchorPoint(int type, const engine::Size& s);

}  // namespace widget
}  // namespace fw
