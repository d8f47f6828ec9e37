/*
 * Binds each numeric control type to the widget class that is built for it. A small template makes
 * one table entry per class, and the public function runs it for the whole set after hooking a
 * cache clean-up into scene starts.
 */
#include "qelCore/ui/widgets/UIWidgets.h"

#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIAniBox.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UICheckBox.h"
#include "qelCore/ui/widgets/UIEffectBoxes.h"
#include "qelCore/ui/widgets/UIInputWidgets.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "qelCore/ui/widgets/UIPanels.h"
#include "qelCore/ui/widgets/UIProgressBar.h"

namespace fw {

namespace {
// The class name in the entry is looked up from the number, while the creator comes from W, so
// number and class must be paired correctly in the calls below.
template <class W>
void add(int type) {
    addUIDefaultCreater(type, uiSourceControlClassName(type), makeUIControlCreater<W>());
}
}  // namespace

void addUIWidgetCreaters() {
    // A scene start leaves no video box of the old scene in the pause cache.
    UIManager::getInstance().addSceneStartHook([] { UIVideoPlayBoxCache::getInstance().clear(); });
    // These numbers are the type ids found in form data; changing one makes existing forms build
    // another widget.
    add<UIAniBox>(0);
    add<UIButton>(1);
    add<UILabelTTF>(2);
    add<UILabelFNT>(3);
    add<UIProgressBar>(4);
    add<UICheckBox>(5);
    add<UICheckBoxGroup>(6);
    add<UIMultiLayerCheckBoxGroup>(7);
    add<UIListView>(8);
    add<UISkillButton>(9);
    add<UIJoyStick>(10);
    add<UISlider>(11);
    add<UIEditBox>(13);
    add<UIJoyStickWithFourButton>(14);
    add<UIFlowLayoutPanel>(15);
    add<UIShrinkGroup>(16);
    add<UIParticleBox>(17);
    add<UIScale9SpriteBox>(18);
    add<UIVideoPlayBox>(19);
    add<UIClipBox>(20);
    add<UIRelativeBox>(21);
    add<UIBGSprite>(22);
    add<UIDynamicCheckBoxGroup>(23);
}

}  // namespace fw
