// Fuzzes the daily features' readers of stored and platform texts: the old settings-store mail format
// ("UserMailboxData" and "CDKeyMailData"), the road gift's stored stage lists, the unlocked costumes and
// the launch extras that give the notification-sound flag. The input is up to three texts separated by NUL bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "FuzzTexts.h"
#include "features/ClothesManager.h"
#include "features/MailSystem.h"
#include "features/RecallSystem.h"
#include "features/RoadGiftManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzztexts::quietLog();
    const auto f = fuzztexts::split<3>(data, size);

    const std::map<int, RewardList> oldKinds = {{1, {{ITEM_GOLD, 100, false}}}, {3, {}}, {6, {{ITEM_PROP_HAMMER, 0, true}}}};
    const auto mails = MailSystem::convertOldMail(f[0], f[1], oldKinds);
    for (const auto& m : mails) {
        if (m.flag != MailSystem::MAIL_RETURN_GIFT && m.flag != MailSystem::MAIL_NEW_VERSION && m.flag != MailSystem::MAIL_CDKEY)
            std::abort();
        if (m.rewards.size() > static_cast<size_t>(MailSystem::kItemTypeCount)) std::abort();
        for (const auto& r : m.rewards)
            if (r.count < 1) std::abort();
    }
    if (mails.size() > f[0].size()) std::abort();

    std::vector<RoadGiftManager::RoadLevelGiftInfo> stages(RoadGiftManager::kStageCount);
    RoadGiftManager::readStages(f[0], f[1], stages);
    if (stages.size() != static_cast<size_t>(RoadGiftManager::kStageCount)) std::abort();

    const std::vector<bool> unlocked = ClothesManager::readUnlocked(f[1], 3);
    if (unlocked.size() != 3 || !unlocked[0]) std::abort();

    const bool a = RecallSystem::notificationSoundFrom(f[2], false);
    const bool b = RecallSystem::notificationSoundFrom(f[2], true);
    if (a && !b) std::abort();  // a text that sets the flag sets it whatever it was
    return 0;
}
