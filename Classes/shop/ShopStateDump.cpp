/*
 * Builds a readable text of the shop's state from three sources: the settings store, a
 * PaymentLogic object loaded just for this call, and the shared behaviour store, which is started
 * for the read and released before the text is returned.
 */
#include "shop/ShopStateDump.h"

#include <sstream>

#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/SaveText.h"
#include "engine/platform/UserDefault.h"
#include "shop/PaymentLogic.h"

namespace shopdump {

std::string describe() {
    auto& ud = engine::UserDefault::getInstance();
    PaymentLogic p;  // a reader of its own: the game's instance is left alone
    p.load();
    std::ostringstream o;
    // A key that was not written yet reads as true, so a new player is reported with ads shown.
    o << "ads: " << (ud.getBoolForKey("IsDisplayAD_Full_banner", true) ? "shown" : "removed by a purchase") << "\n";
    o << "limited products:";
    const char* names[] = {"value gift", "super gift", "revival gift", "first value gift", "first super gift"};
    const PAY_ID ids[] = {PAY_ID_VALUE_GIFT, PAY_ID_SUPER_GIFT, PAY_ID_REVIVAL_GIFT, PAY_ID_FIRST_VALUE_GIFT,
                          PAY_ID_FIRST_SUPER_GIFT};
    // names and ids are matched by index and 5 is the length of both: a new product needs an entry
    // in each array and a higher bound.
    for (size_t i = 0; i < 5; ++i)
        o << (i ? ", " : " ") << names[i] << " (" << ids[i] << ") " << (p.isPayIDEnable(ids[i]) ? "on sale" : "sold");
    o << "\n";
    std::string bought;
    // Entries whose flag is false are passed over, so flags a = true, b = false, c = true give "a,
    // c".
    for (const auto& [key, flag] : p.boughtFlags)
        if (flag) bought += (bought.empty() ? "" : ", ") + key;
    o << "server packs bought: " << (bought.empty() ? "none" : bought) << "\n";
    o << "purchases waiting for their grant: " << p.journalledPurchaseCount() << "\n";
    auto& behaviour = qel::UserBehaviorAnalyze::getInstance();
    behaviour.init();
    // Without behaviour data the whole line is left out. The pointer is used only before the
    // release below.
    if (qel::RDBehaviorData* d = behaviour.getBehaviorData()) {
        o << "rewarded videos watched: " << d->trait(qel::RDGameTrait::VideosWatched) << " (today "
          << d->trait(qel::RDGameTrait::TodayVideosWatched) << "), interstitials closed today "
          << d->trait(qel::RDGameTrait::InterstitialsToday) << ", paid " << d->trait(qel::RDGameTrait::PayTotal) << "\n";
    }
    behaviour.releaseBehaviorData();
    return o.str();
}

}  // namespace shopdump
