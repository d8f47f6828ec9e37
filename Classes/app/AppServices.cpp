#include "app/AppServices.h"

#include "data/player/PlayerServices.h"
#include "qelCore/sound/SoundManager.h"
#include "shop/ADs.h"
#include "ui/UISystem.h"

namespace qel {

void connectAppServices() {
    PlayerServices& s = PlayerServices::get();
    // The saved music and sound switches are the sound manager's.
    s.getMusicCanPlay = [] { return fw::SoundManager::getInstance().isMusicCanPlay(); };
    s.setMusicCanPlay = [](bool on) { fw::SoundManager::getInstance().setMusicCanPlay(on); };
    s.getSoundCanPlay = [] { return fw::SoundManager::getInstance().isSoundCanPlay(); };
    s.setSoundCanPlay = [](bool on) { fw::SoundManager::getInstance().setSoundCanPlay(on); };
    // The ad bridge keeps the saved remove-ads flag from the player data's load on (it installs its hooks
    // when it is made).
    ADs::getInstance();
    // The UI manager: the editor actions' UI host, the notch, the refresh events of the player data and
    // the daily features' reward pop-up.
    UISystem::connectServices();
}

}  // namespace qel
