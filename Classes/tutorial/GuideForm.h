#pragma once
// The system-guide form "mojing" as GuideManager::popGuideForm shows it (nothing in the game starts the
// system guide; the UI start-up installs this presenter so that it works when something does).
class GuideManager;

namespace qel {

// Pops "mojing" for the guide's animation action: "or3" plays "jingzidonghua" (that action, looping) and,
// 0.66 s on, the sound "sounds/ui_guide_glasshit.mp3"; "bt1" is untouchable until the animation opens it;
// a tap on it grants 50 gold, shows the reward pop-up and runs the form's leave animation.
void presentGuideForm(GuideManager& guide, int action);

}  // namespace qel
