// The server's gift packs (their reply, sale windows, pictures and one purchase each) and the rewards
// that notifications bring. Both come from outside the game: every number is bounded, a pack id that
// is a catalogue product is refused, goods are limited to the item types a pack or a notification may
// carry, and a picture is checked (https from an allowed host, size, a real image) before one byte of
// it is written, under a file name made from the numeric gift id only.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdlib>

#include <rapidjson/document.h>

#include "common/TimeSystem.h"
#include "common/Tools.h"
#include "data/player/GameData.h"
#include "data/player/SaveText.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/base/ParseInt.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "qelCore/tools/MD5.h"
#include "qelCore/tools/UrlEncode.h"
#include "shop/PaymentLogic.h"

namespace {

engine::UserDefault& store() { return engine::UserDefault::getInstance(); }

// Declared ahead of its definition because outsideCount below already needs it.
std::string trim(const std::string& s);

// The count of a good from outside: a whole number of at least 1 (larger ones than the limit are held
// at the limit); false, logged, for 0, a negative count or a text that is no number.
bool outsideCount(const std::string& text, const char* what, int& count) {
    // Worked cases: " +12 " is trimmed and gives 12, and "007" gives 7. A lone "+" or an empty
    // text has no digits and is refused, and "1.5" or "-3" fails on the character that is no
    // digit.
    const std::string t = trim(text);
    const size_t digits = t.size() > 1 && t[0] == '+' ? 1 : 0;
    const bool number = t.size() > digits && t.find_first_not_of("0123456789", digits) == std::string::npos;
    // The second test catches zero in all its spellings: "0", "000" and "+0" consist of nothing
    // but zeros and a sign, so no character is left to find.
    if (!number || t.find_first_not_of("0+") == std::string::npos) {
        GD_FAIL("PaymentLogic: %s has a good with count \"%s\"; refused", what, text.c_str());
        return false;
    }
    count = std::clamp(engine::leadingInt(t), 1, PaymentLogic::maxOutsideGoodCount());
    return true;
}

// The item type of a good from outside: a whole number that names an item type.
bool outsideType(const std::string& text, const char* what, int& type) {
    int t = 0;
    // Both ends of the range are item types, 0 and ITEM_POWER included. The caller's type is
    // written after this test, so a refused text leaves it as it was.
    if (!savetext::parseWholeInt(text, t) || !(t >= 0 && t <= ITEM_POWER)) {
        GD_FAIL("PaymentLogic: %s has a good of item type \"%s\"; refused", what, text.c_str());
        return false;
    }
    type = t;
    return true;
}

// Strips blanks and tabs, no other white space. A text of nothing else gives an empty string;
// without that test, substr would be asked to start at npos and throw.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? std::string() : s.substr(a, b - a + 1);
}

// The result points into the parsed document, so it must not outlive it. The value passed in has
// to be a JSON object, because FindMember requires one; the callers test IsObject first.
const rapidjson::Value* stringMember(const rapidjson::Value& v, const char* name) {
    auto it = v.FindMember(name);
    return it != v.MemberEnd() && it->value.IsString() ? &it->value : nullptr;
}

// Copies by length and not up to the first NUL, so a NUL inside a JSON string survives the copy.
// The title test in prasePayInfo depends on that.
std::string str(const rapidjson::Value& v) { return std::string(v.GetString(), v.GetStringLength()); }

// Notifications are remembered by digest because their identity text may itself hold commas, which
// would break the comma-separated list it is stored in.
std::string digestOf(const std::string& text) { return MD5(text).toString(); }

std::vector<std::string> grantedNotificationDigests() {
    return savetext::split(store().getStringForKey(PaymentLogic::kGrantedNotificationsKey, ""), ',');
}

}  // namespace

// ---- the server's reply ----------------------------------------------------------------------------

void PaymentLogic::loadPaymentData() {
    // Without a client there is no request, and packsKnown_ keeps its value, so journalled pack
    // purchases go on waiting.
    if (!packServer_) return;
    std::weak_ptr<int> alive = alive_;
    packServer_->loadPaymentData(
        4,
        [this, alive](engine::HttpClient*, engine::HttpResponse* r) {
            // The life token is tested first, before anything touches this: the reply can come
            // after the instance was replaced. A reply other than 200, or one without a body,
            // changes nothing.
            if (alive.expired() || !r || r->getResponseCode() != 200) return;
            const std::vector<char>& body = r->getResponseData();
            if (body.empty()) return;
            prasePayInfo(std::string(body.begin(), body.end()));
        },
        alive_);
}

// Adds the packs of a reply to payInfos, then lets waiting pack purchases be granted and the
// pictures be fetched. The two early returns leave packsKnown_ untouched, so an unreadable reply
// does not count as a known list.
void PaymentLogic::prasePayInfo(const std::string& json) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(json.data(), json.size());  // deep nesting cannot exhaust the stack
    if (doc.HasParseError() || !doc.IsObject()) {
        GD_FAIL("PaymentLogic: the gift-pack reply is not a JSON object");
        return;
    }
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd()) {
        GD_FAIL("PaymentLogic: the gift-pack reply has no \"data\"");
        return;
    }
    if (data->value.IsObject()) {
        for (auto m = data->value.MemberBegin(); m != data->value.MemberEnd(); ++m) {
            const rapidjson::Value& v = m->value;
            if (!v.IsObject()) continue;
            const rapidjson::Value* cgid = stringMember(v, "cgid");
            const rapidjson::Value* imgurl = stringMember(v, "imgurl");
            const rapidjson::Value* saedate = stringMember(v, "saedate");
            const rapidjson::Value* atitle = stringMember(v, "atitle");
            auto goods = v.FindMember("goods");
            // A pack needs all five members, the first four as strings (the gift id too) and the
            // goods as an array. One that lacks any of them is passed over without a log line.
            if (!cgid || !imgurl || !saedate || !atitle || goods == v.MemberEnd() || !goods->value.IsArray()) continue;
            PayInfo info;
            info.giftId = engine::leadingInt(str(*cgid));
            const std::string title = str(*atitle);
            if (info.giftId <= 0) {
                GD_FAIL("PaymentLogic: gift pack \"%s\" has no usable gift id; skipped", str(*cgid).c_str());
                continue;
            }
            // Purchase results name a product by its number alone, so a pack numbered like a
            // catalogue product could not be told from it. The test sees what payConfigs holds at
            // this moment, so the catalogue has to be loaded before a reply is read.
            if (payConfigs.count(static_cast<PAY_ID>(info.giftId))) {
                GD_FAIL("PaymentLogic: gift pack %d uses the id of a catalogue product; refused", info.giftId);
                continue;
            }
            if (title.find_first_of("-,") != std::string::npos || title.find('\0') != std::string::npos) {
                // The bought flags are stored as "key-flag," and could not be read back.
                GD_FAIL("PaymentLogic: gift pack %d has a title that cannot be stored; skipped", info.giftId);
                continue;
            }
            // This stands before the limit test so that a repeated id is passed over without
            // ending the loop when the map is full. It also means a later reply does not change
            // the dates or goods of a pack already held.
            if (payInfos.count(info.giftId)) continue;  // the first pack of an id is kept
            if (payInfos.size() >= kMaxServerPacks) {
                GD_FAIL("PaymentLogic: more than %zu gift packs; the rest are skipped", kMaxServerPacks);
                break;
            }
            info.imageUrl = str(*imgurl);
            // Title "Gift" with id 7 gives the key "Gift7", under which the bought flag is looked
            // up.
            info.key = title + std::to_string(info.giftId);
            // praseDate gives either two days or none. With none, both days keep their default 0,
            // and the window is closed on any day numbered above 0.
            const std::vector<int> days = praseDate(str(*saedate));
            if (days.size() == 2) {
                info.startDay = days[0];
                info.endDay = days[1];
            }
            for (const auto& g : goods->value.GetArray()) {
                if (!g.IsObject()) continue;
                const rapidjson::Value* id = stringMember(g, "goods_id");
                const rapidjson::Value* num = stringMember(g, "goods_num");
                if (!id || !num) continue;
                const std::string what = "gift pack " + std::to_string(info.giftId);
                int type = 0, count = 0;
                if (!outsideType(str(*id), what.c_str(), type)) continue;
                // These two types are left out quietly, and before the count is read, so an odd
                // count on them logs nothing.
                if (type == ITEM_NO_EFFECT_7 || type == ITEM_FILL_CHECK_CARD) continue;
                if (!outsideCount(str(*num), what.c_str(), count)) continue;
                // Only accepted goods count towards the limit. The break leaves the goods loop
                // alone, so the pack is still added with the goods it has.
                if (info.goods.size() >= kMaxOutsideGoods) {
                    GD_FAIL("PaymentLogic: gift pack %d has more than %zu goods; the rest are dropped", info.giftId,
                            kMaxOutsideGoods);
                    break;
                }
                info.goods.push_back(RewardInfo{static_cast<ItemType>(type), count, false});
            }
            // Passing the id beside the moved pack is fine: std::move is just a cast, and moving a
            // PayInfo leaves its int giftId readable.
            payInfos.emplace(info.giftId, std::move(info));
        }
    }
    // The list is known now: purchases journalled for a pack of it can be granted.
    packsKnown_ = true;
    // Granting writes into the player's data, so it is held back until that is loaded;
    // onPlayerDataLoaded takes up the journal otherwise.
    if (playerDataLoaded_) grantWaitingJournal();
    std::weak_ptr<int> alive = alive_;
    // The task may run after the instance was replaced, so it carries the life token and checks it
    // before using this.
    engine::runOnMainThread([this, alive] {
        if (!alive.expired()) startPicturePass();
    });
}

// Reads "2024/03/05 00:00-2024/03/09 23:59" as two days, first and last. Pieces after the second
// are ignored, and a text without a dash gives an empty list.
std::vector<int> PaymentLogic::praseDate(const std::string& text) {
    const std::vector<std::string> pieces = savetext::split(text, '-');
    if (pieces.size() < 2) return {};
    return {stringToDateDays(pieces[0]), stringToDateDays(pieces[1])};
}

int PaymentLogic::stringToDateDays(const std::string& text) {
    if (text.empty()) return 0;
    const std::vector<std::string> words = savetext::split(text, ' ');
    if (words.empty()) return 0;
    // Only the part before the first blank is read, so a time of day after the date has no effect.
    const std::vector<std::string> parts = savetext::split(words[0], '/');
    if (parts.size() < 3) return 0;
    const int year = engine::leadingInt(parts[0]), month = engine::leadingInt(parts[1]),
              day = engine::leadingInt(parts[2]);
    // A date no calendar has cannot be within a window.
    if (year < 1900 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31) {
        GD_FAIL("PaymentLogic: unreadable gift-pack date \"%s\"", text.c_str());
        return 0;
    }
    // Years count from 1900 and months from 0 here, as in the C library's tm: "2024/03/05" becomes
    // getDays(124, 2, 5).
    return TimeSystem::getDays(year - 1900, month - 1, day);
}

bool PaymentLogic::checkIsBetweenDate(const PayInfo& info) const {
    const int today = TimeSystem::getInstance()->getDays();
    // Both end days belong to the window: a pack from day 100 to day 102 is open on 100, 101 and
    // 102.
    return info.startDay <= today && today <= info.endDay;
}

bool PaymentLogic::checkIsCanBeBuy(const PayInfo& info) const {
    if (!checkIsBetweenDate(info)) return false;
    // No entry means not bought. The flag hangs on title and id together, so a pack that returns
    // under the same id with another title counts as a new one.
    auto it = boughtFlags.find(info.key);
    return it == boughtFlags.end() || !it->second;
}

// True when at least one pack is inside its window and not bought yet, whatever the name suggests.
// checkActivityBetweenDate differs in that it counts bought packs too.
bool PaymentLogic::checkHasNoBuyPay() const {
    for (const auto& [id, info] : payInfos) {
        if (checkIsCanBeBuy(info)) return true;
    }
    return false;
}

bool PaymentLogic::checkActivityBetweenDate() const {
    for (const auto& [id, info] : payInfos) {
        if (checkIsBetweenDate(info)) return true;
    }
    return false;
}

int PaymentLogic::getTimeFrame() const {
    const int today = TimeSystem::getInstance()->getDays();
    for (const auto& [id, info] : payInfos) {
        // Counts today as a day left: with end day 102, day 100 gives 3 and day 102 gives 1. The
        // map is ordered by gift id, so of several open packs the one with the lowest id decides,
        // bought or not. 0 means that none is open.
        if (checkIsBetweenDate(info)) return info.endDay - today + 1;
    }
    return 0;
}

// ---- pictures --------------------------------------------------------------------------------------

std::string PaymentLogic::packPicturePath(const PayInfo& info) {
    return engine::FileUtils::getInstance().getWritablePath() + "serverpack_" + std::to_string(info.giftId) + ".png";
}

// The id stands in this key twice, since info.key already ends with it: "Gift" with id 7 gives
// "Gift77". Code that looks the texture up should build the key here and not by hand.
std::string PaymentLogic::packTextureKey(const PayInfo& info) { return info.key + std::to_string(info.giftId); }

bool PaymentLogic::pictureUrlAllowed(const std::string& url) {
    return fw::isHttpsHostAllowed(url, store().getStringForKey(kPictureHostsKey, ""));
}

void PaymentLogic::startPicturePass() {
    auto& fu = engine::FileUtils::getInstance();
    for (const auto& [giftId, info] : payInfos) {
        const std::string path = packPicturePath(info);
        if (fu.isFileExist(path)) continue;  // the form loads it from the file
        if (!pictureUrlAllowed(info.imageUrl)) {
            GD_FAIL("PaymentLogic: the picture of gift pack %d is not on an allowed https host; not fetched", giftId);
            continue;
        }
        std::weak_ptr<int> alive = alive_;
        // Id, path and key are captured as copies because the answer may come long after this
        // loop. If a fetcher answers at once, the iteration stays valid, since onPicture does not
        // touch payInfos.
        auto done = [this, alive, id = giftId, path, key = packTextureKey(info)](engine::HttpClient*, engine::HttpResponse* r) {
            if (!alive.expired()) onPicture(id, path, key, r);
        };
        // An installed fetcher takes precedence over the pack server; with neither, no picture is
        // fetched. The fetcher is not given the life token, so the check inside the callback has
        // to cover it.
        if (pictureFetcher_) {
            pictureFetcher_(info.imageUrl, std::move(done));
        } else if (packServer_) {
            packServer_->downloadImage(info.imageUrl, std::move(done), alive_);
        }
    }
}

void PaymentLogic::onPicture(int giftId, const std::string& path, const std::string& cacheKey, engine::HttpResponse* r) {
    if (!r || r->getResponseCode() != 200) return;
    const std::vector<char>& body = r->getResponseData();
    if (body.empty()) return;
    // The size is tested before decoding, so an oversized body (above 2097152 bytes) never reaches
    // the image decoder.
    if (body.size() > kMaxPictureBytes) {
        GD_FAIL("PaymentLogic: the picture of gift pack %d has %zu bytes (at most %zu); not saved", giftId,
                body.size(), kMaxPictureBytes);
        return;
    }
    // Decoding comes before writing for a reason: startPicturePass skips a pack whose file exists,
    // so a saved body that is no image would block every later fetch of that picture.
    engine::Image image;
    if (!image.initWithImageData(reinterpret_cast<const uint8_t*>(body.data()), body.size())) {
        GD_FAIL("PaymentLogic: the picture of gift pack %d is not a picture; not saved", giftId);
        return;
    }
    const engine::Bytes bytes(body.begin(), body.end());
    // A failed save is logged but does not stop the method: the decoded picture still goes into
    // the texture cache and can be shown in this run.
    if (!engine::FileUtils::getInstance().writeDataToFile(bytes, path)) {
        GD_FAIL("PaymentLogic: cannot save the picture of gift pack %d", giftId);
    }
    engine::TextureCache::getInstance().addImage(image, cacheKey);
}

int PaymentLogic::maxOutsideGoodCount() {
    const int v = store().getIntegerForKey(kMaxGoodCountKey, kMaxOutsideGoodCount);
    // A setting of 0 or less acts as 1, and 500000 acts as 100000. The lower bound also keeps the
    // clamp in outsideCount valid, whose range starts at 1.
    return std::clamp(v, 1, kMaxOutsideGoodCount);
}

// ---- notification rewards --------------------------------------------------------------------------

void PaymentLogic::praseNotificationDataInfo(const std::string& text) {
    if (!Tools::jsonNestingWithin(text, kMaxOutsideJsonDepth)) {
        GD_FAIL("PaymentLogic: notification data nest deeper than %d levels; ignored", kMaxOutsideJsonDepth);
        return;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    if (doc.HasParseError() || !doc.IsObject()) return;
    const rapidjson::Value* key = stringMember(doc, "customkey");
    if (!key || key->GetStringLength() == 0) return;
    // A notification is known by its payload's id where it has one, else by its rewards text: the same
    // notice sent again with other members (a new time stamp, a title) grants nothing more.
    std::string identity;
    auto id = doc.FindMember("id");
    // A text id "12" and a number 12 give the same identity, "id:12". An empty text id, or one of
    // another type, falls through to the rewards text. The prefixes keep an id from matching a
    // rewards text that reads the same.
    if (id != doc.MemberEnd() && id->value.IsString() && id->value.GetStringLength() > 0)
        identity = "id:" + str(id->value);
    else if (id != doc.MemberEnd() && (id->value.IsInt64() || id->value.IsUint64()))
        identity = "id:" + std::to_string(id->value.IsInt64() ? id->value.GetInt64() : int64_t(id->value.GetUint64()));
    else
        identity = "customkey:" + str(*key);
    const std::string digest = digestOf(identity);
    const std::vector<std::string> granted = grantedNotificationDigests();
    // Two memories are asked: takenNotifications_ knows what came in this run, including rewards
    // still waiting to be granted, and the stored list knows what was granted in earlier runs.
    if (takenNotifications_.count(digest) || std::find(granted.begin(), granted.end(), digest) != granted.end()) {
        engine::logWarning("PaymentLogic: a notification whose rewards were taken already came again; ignored");
        return;
    }
    // Noted before the rewards are read, so a notice counts as taken even if some or all of its
    // entries are refused below.
    takenNotifications_.insert(digest);
    pendingNotificationDigests_.push_back(digest);
    notificationPending = true;
    size_t added = 0;
    // Entries read "type_count": "2_5,3_10" asks for 5 of type 2 and 10 of type 3. An entry
    // without a second piece is skipped, and pieces after the second are ignored.
    for (const std::string& entry : savetext::split(str(*key), ',')) {
        const std::vector<std::string> parts = savetext::split(entry, '_');
        if (parts.size() < 2) continue;
        int type = 0, count = 0;
        if (!outsideType(parts[0], "a notification", type) || !outsideCount(parts[1], "a notification", count)) continue;
        // The limit applies to each notice by itself, hence the separate counter:
        // notificationRewards may still hold the goods of earlier notices.
        if (added >= kMaxOutsideGoods) {
            GD_FAIL("PaymentLogic: a notification has more than %zu rewards; the rest are dropped", kMaxOutsideGoods);
            break;
        }
        notificationRewards.push_back(RewardInfo{static_cast<ItemType>(type), count, false});
        ++added;
    }
}

RewardList PaymentLogic::grantNotificationRewards() {
    // The rewards and the notifications remembered as granted reach the disk together.
    savetext::CommitScope one;
    RewardList granted;
    // The swap empties the waiting list before anything is granted, so a further call finds
    // nothing to grant a second time.
    granted.swap(notificationRewards);
    GameData* gd = GameData::getInstance();
    for (const RewardInfo& r : granted) gd->setHaving(r.type, r.count, false);
    if (!pendingNotificationDigests_.empty()) {
        std::vector<std::string> remembered = grantedNotificationDigests();
        for (const std::string& d : pendingNotificationDigests_) remembered.push_back(d);
        // New digests are added at the end, so the oldest go first: 62 stored and 4 new make 66,
        // and the first 2 are dropped to keep 64.
        if (remembered.size() > kRememberedNotifications)
            remembered.erase(remembered.begin(), remembered.end() - static_cast<long>(kRememberedNotifications));
        std::string text;
        for (const std::string& d : remembered) text += d + ",";
        store().setStringForKey(kGrantedNotificationsKey, text);
        savetext::commit();
        // Cleared once they are in the stored text, or the next grant would add the same digests
        // again and push older ones out.
        pendingNotificationDigests_.clear();
    }
    return granted;
}
