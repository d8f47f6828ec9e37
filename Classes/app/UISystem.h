#pragma once
// The one start-up entry of the UI framework: qel::UISystem::start() reads "UI/uiform.bin" and
// "UI/uicontrol.bin" into fw::UIManager, registers the widget creators and the game forms
// (qel::RuntimeConfigManager::registerUI), installs the manager as the editor actions' UI host, gives it
// the platform's notch answer, and connects the game's UI hooks (the named refresh events of the player
// data, the shared reward pop-up "mail_get" of the daily features, the system-guide form "mojing").
// Scenes then call fw::UIManager::initUISystem with their root node.
#include "data/types/RewardTypes.h"

namespace qel {

class UISystem {
public:
    // False when a layout file is missing or damaged (logged); the hooks are connected either way.
    static bool start();
    // What start() does besides reading the layouts and registering the creators (the game's launch
    // calls it and leaves those two to the preload's steps): the editor actions' UI host, the notch
    // answer and the hooks.
    static void connectServices();
    // The hooks alone (connectServices() calls it).
    static void connectHooks();
    // The payments' and ads' part of the hooks (connectHooks calls it).
    static void connectShopHooks();
    // The rewards of the newest "mail_get" opened for the daily features (its form lists them).
    static const RewardList& shownRewards();
};

}  // namespace qel
