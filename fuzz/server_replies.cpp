// Fuzzes the readers of the ranking and server-API replies: the server API client's reply records, the
// ranking record, the data server's log-in reply, the level-info text and the game-file list. Input: the
// first byte chooses the reader (byte % 14), the rest is the reply body.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/base/Log.h"
#include "online/DataServerTools.h"
#include "online/DownloadProcessors.h"
#include "online/RankManager.h"
#include "qelCore/online/ServerFunction.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool quiet = [] {
        engine::setLogSink([](engine::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    if (size == 0) return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    namespace sj = fw::serverjson;
    switch (data[0] % 14) {
        case 0: sj::parseReplies(body); break;
        case 1: sj::parseAnnouncements(body); break;
        case 2: sj::parseLamps(body); break;
        case 3: sj::parseEmails(body); break;
        case 4: sj::parseActivities(body); break;
        case 5: sj::parseLevelActivities(body); break;
        case 6: sj::parseLeaderBoard(body); break;
        case 7: sj::parseRankIncentives(body, (size & 1) != 0); break;
        case 8: sj::parseCDkeyRewards(body); break;
        case 9: sj::parseChallenges(body); break;
        case 10: {
            DataServerTools::user_ID = "u7";
            const qel::RankInfo r = qel::RankManager::parseUserDefaultJson(body);
            qel::RankManager::setUpUserDefaultJson(r);
            break;
        }
        case 11: DataServerTools::initUserID(body); break;
        case 12: {
            AssetExLevelInfoManager m;
            m.praseLevelInfo(body);
            break;
        }
        default: LevelConfigUpdateProcessor::parseFileList(body); break;
    }
    return 0;
}
