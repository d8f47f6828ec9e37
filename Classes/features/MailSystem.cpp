/*
 * Holds the player's reward mails in memory and keeps two stores in step with them: the behaviour
 * store, which has the mail list, and the settings store, which has the collect record and the old
 * mail format. Senders append to the list and save; collectors first take mails off the list, then
 * pass the goods to commitCollect(). The nested Mailbox answers the behaviour store from the live
 * list. load() has to run before mails are sent by kind, because it fills the rewards they copy.
 */
#include "features/MailSystem.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdint>

#include "data/analytics/AnalyticsServices.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/player/SaveText.h"
#include "data/rundata/EditorTables.h"
#include "engine/base/Log.h"
#include "engine/platform/UserDefault.h"
#include "ui/CommonTools.h"

namespace {

qel::BehaviorMailList toBehavior(const std::vector<MailSystem::UserMail>& mails) {
    qel::BehaviorMailList out;
    out.reserve(mails.size());
    for (const auto& m : mails) out.push_back({static_cast<int32_t>(m.flag), m.rewards});
    return out;
}

std::vector<MailSystem::UserMail> fromBehavior(const qel::BehaviorMailList& mails) {
    std::vector<MailSystem::UserMail> out;
    out.reserve(mails.size());
    // The kind is cast without a check, so a stored number outside the enum's names survives a
    // round trip unchanged.
    for (const auto& m : mails) out.push_back({static_cast<MailSystem::MailFlag>(m.kind), m.rewards});
    return out;
}

// The old format's kinds: redeem goods 0, returning-player gifts 1 and 3, new-version gifts 2, 4 and 6.
bool isOldKind(int kind) { return kind >= 0 && kind <= 6 && kind != 5; }

// Expects a kind that isOldKind() accepted. Whatever is not 0, 1 or 3 becomes a new-version mail,
// so an unfiltered 5 would too.
MailSystem::MailFlag newKindOf(int oldKind) {
    if (oldKind == 0) return MailSystem::MAIL_CDKEY;
    if (oldKind == 1 || oldKind == 3) return MailSystem::MAIL_RETURN_GIFT;
    return MailSystem::MAIL_NEW_VERSION;
}

}  // namespace

// Gives access to the holder without building a system, so Mailbox can tell that none exists.
// getInstance() is the one that builds on demand.
std::unique_ptr<MailSystem>& MailSystem::instance() {
    static std::unique_ptr<MailSystem> p;
    return p;
}

MailSystem& MailSystem::getInstance() {
    if (!instance()) instance() = std::make_unique<MailSystem>();
    return *instance();
}

void MailSystem::resetInstanceForTests() {
    // Emptied first, because the constructor reads the installed mailbox. With the old instance
    // still in place it would hand its mails to the new one; with a null holder Mailbox returns an
    // empty list.
    instance().reset();
    instance() = std::make_unique<MailSystem>();
}

// The behaviour store's view of the mail list: the mail system's, while there is one.
class MailSystem::Mailbox : public qel::BehaviorMailbox {
public:
    qel::BehaviorMailList getMails() override {
        auto& p = MailSystem::instance();
        return p ? toBehavior(p->mails) : qel::BehaviorMailList();
    }
    void setMails(const qel::BehaviorMailList& list) override {
        auto& p = MailSystem::instance();
        if (p) p->mails = fromBehavior(list);
    }
};

MailSystem::MailSystem() {
    // The behaviour store may have read the mailbox before this system existed (it loads first at
    // start-up): those mails are the list to start from.
    mails = fromBehavior(qel::AnalyticsServices::mailbox().getMails());
    // Static, since the store keeps using its address after the constructor ends; it has no state
    // and looks up the instance at each call. It is installed only after the list above was read:
    // the holder is still null during construction, so asking this Mailbox would give no mails.
    static Mailbox mailbox;
    qel::AnalyticsServices::installMailbox(&mailbox);
}

// The order matters: finishRecordedCollect() may replace the whole list, so mails that
// exchangeOldMail() had added before it would be lost, with their old text already cleared.
void MailSystem::load() {
    readDataFromEditor();
    finishRecordedCollect();
    exchangeOldMail();
}

namespace {
// Splits at sep and keeps empty pieces (a mail without rewards has empty row parts).
std::vector<std::string> splitAll(const std::string& s, char sep) {
    // "a||b" split at '|' gives "a", "" and "b". A text that ends with the separator gives a last
    // empty piece, and an empty text gives one empty piece.
    std::vector<std::string> out;
    size_t start = 0;
    for (;;) {
        const size_t at = s.find(sep, start);
        out.push_back(s.substr(start, at == std::string::npos ? std::string::npos : at - start));
        if (at == std::string::npos) return out;
        start = at + 1;
    }
}
constexpr const char* kRecordHead = "v1;";
constexpr size_t kMaxRecordedMails = 4096;
}  // namespace

// "v1;" then per mail its four mailbox row parts joined by "|", and ";".
std::string MailSystem::listText(const std::vector<UserMail>& mails) {
    // Two mails give "v1;a|b|c|d;e|f|g|h;". An empty list still gives "v1;", so a record saying
    // that no mail is left differs from having no record.
    std::string text = kRecordHead;
    for (const UserMail& m : mails) {
        const auto row = qel::RDBehaviorData::mailToRow({static_cast<int32_t>(m.flag), m.rewards});
        text += row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3] + ";";
    }
    return text;
}

bool MailSystem::listFromText(const std::string& text, std::vector<UserMail>& mails) {
    const std::string head = kRecordHead;
    if (text.compare(0, head.size(), head) != 0) return false;
    std::vector<UserMail> out;
    for (const std::string& piece : splitAll(text.substr(head.size()), ';')) {
        // The ';' after the last mail leaves an empty piece at the end, which is no mail.
        if (piece.empty()) continue;
        const auto parts = splitAll(piece, '|');
        if (parts.size() != 4 || out.size() >= kMaxRecordedMails) return false;
        const qel::BehaviorMail m = qel::RDBehaviorData::mailFromRow(parts[0], parts[1], parts[2], parts[3]);
        out.push_back({static_cast<MailFlag>(m.kind), m.rewards});
    }
    // Assigned only once the whole text has been read, so a damaged record leaves the caller's
    // list untouched.
    mails = std::move(out);
    return true;
}

// A record means the goods were already stored, so nothing is granted here; only the mail list is
// brought up to date.
void MailSystem::finishRecordedCollect() {
    auto& ud = engine::UserDefault::getInstance();
    const std::string record = ud.getStringForKey(kCollectRecordKey, "");
    if (record.empty()) return;
    std::vector<UserMail> after;
    if (listFromText(record, after)) {
        engine::logWarning("MailSystem: a collect was cut short after its goods were saved; its mails are removed now");
        mails = std::move(after);
        // Saved before the record is deleted. If the run ends in between, the next start finds the
        // same record and arrives at the same list.
        save();
    } else {
        engine::logError("MailSystem: the record of an interrupted collect is damaged; the mailbox stays as it is");
    }
    // Deleted for a damaged record too, otherwise each start would fail on it again.
    ud.deleteValueForKey(kCollectRecordKey);
    savetext::commit();
}

// The caller must have removed the collected mails from the list already, because the list as it
// stands is written as the state after the collect.
void MailSystem::commitCollect(const RewardList& goods) {
    auto& ud = engine::UserDefault::getInstance();
    GameData* gd = GameData::getInstance();
    {
        // Groups the goods and the record into one commit at the end of this block. Stored goods
        // without a record would let the same mails be collected again after a restart.
        savetext::CommitScope one;
        for (const RewardInfo& r : goods) {
            gd->setHaving(r.type, r.count, r.flag);
            savetext::checkpoint("good");
        }
        ud.setStringForKey(kCollectRecordKey, listText(mails));
    }
    savetext::checkpoint("saved");
    save();
    savetext::checkpoint("mailbox");
    ud.deleteValueForKey(kCollectRecordKey);
    savetext::commit();
    savetext::checkpoint("done");
}

void MailSystem::readDataFromEditor() {
    const EditorTables& t = EditorTables::current();
    configs.clear();
    const int rows = t.rowCount(kMailTable);
    for (int r = 0; r < rows; ++r) {
        const auto kind = static_cast<MailFlag>(t.value(kMailTable, r, 0));
        // emplace keeps the first row of a kind; a later row with the same kind changes nothing.
        configs.emplace(kind, MailConfig{fw::AnimationID::fromPair(t.pair(kMailTable, r, 1)), t.text(kMailTable, r, 2)});
        // Redeem goods travel in the mail itself, so this kind gets no configured rewards and
        // sendMail(MAIL_CDKEY) sends nothing.
        if (kind == MAIL_CDKEY) continue;
        configRewards.emplace(kind, t.linkedRewards(kMailTable, r));
    }
}

// Mailbox text "0-abc-1,3-x-0," with redeem text "abc-5,0,2;" gives two mails. The first is
// MAIL_CDKEY with 5 of item type 0 and 2 of type 2, the zero count being dropped. The second is
// MAIL_RETURN_GIFT with the rewards of old kind 3. The third piece of a mailbox entry must be
// present but is not used.
std::vector<MailSystem::UserMail> MailSystem::convertOldMail(const std::string& mailboxData, const std::string& redeemData,
                                                            const std::map<int, RewardList>& oldKindRewards) {
    struct OldEntry {
        int kind;
        std::string key;
    };
    std::vector<OldEntry> entries;
    for (const std::string& e : savetext::split(mailboxData, ',')) {
        const auto pieces = savetext::split(e, '-');
        if (pieces.size() < 3) continue;
        const int kind = savetext::toInt(pieces[0]);
        if (!isOldKind(kind)) {
            engine::logError("MailSystem: old mail of unknown kind %d skipped", kind);
            continue;
        }
        entries.push_back({kind, pieces[1]});
    }
    std::map<std::string, RewardList> redeemGoods;
    for (const std::string& e : savetext::split(redeemData, ';')) {
        const auto pieces = savetext::split(e, '-');
        // When a key appears twice, its first goods list counts.
        if (pieces.size() < 2 || redeemGoods.count(pieces[0])) continue;
        const auto counts = savetext::split(pieces[1], ',');
        if (counts.size() > static_cast<size_t>(kItemTypeCount))
            engine::logError("MailSystem: old redeem goods list %zu counts; those past item type %d are skipped",
                             counts.size(), kItemTypeCount - 1);
        RewardList goods;
        // The position in the list is the item type, and old goods all become plain ones.
        for (size_t j = 0; j < counts.size() && j < static_cast<size_t>(kItemTypeCount); ++j)
            goods.emplace_back(static_cast<ItemType>(j), savetext::toInt(counts[j]), false);
        redeemGoods.emplace(pieces[0], std::move(goods));
    }

    std::vector<UserMail> out;
    out.reserve(entries.size());
    for (const OldEntry& e : entries) {
        UserMail mail;
        mail.flag = newKindOf(e.kind);
        const RewardList* source = nullptr;
        if (e.kind == 0) {
            auto it = redeemGoods.find(e.key);
            if (it != redeemGoods.end()) source = &it->second;
        } else {
            auto it = oldKindRewards.find(e.kind);
            if (it != oldKindRewards.end()) source = &it->second;
        }
        if (source)
            for (const RewardInfo& r : *source)
                if (r.count >= 1) mail.rewards.push_back(r);
        // Added even when no rewards were found, so each accepted entry yields one mail, possibly
        // an empty one.
        out.push_back(std::move(mail));
    }
    return out;
}

void MailSystem::exchangeOldMail() {
    auto& ud = engine::UserDefault::getInstance();
    const std::string oldMails = ud.getStringForKey("UserMailboxData", "");
    // Empty after the first conversion, because the keys are cleared below; that is what makes
    // later starts skip it.
    if (oldMails.empty()) return;
    // The old kinds' rewards (editor table 22; old kind 0 is the redeem goods of "CDKeyMailData").
    const EditorTables& t = EditorTables::current();
    std::map<int, RewardList> oldRewards;
    const int rows = t.rowCount(kOldMailTable);
    for (int r = 0; r < rows; ++r) {
        const int kind = t.value(kOldMailTable, r, 0);
        // Old kind 0 takes its goods from the redeem text by key, so a table row for it has no
        // use.
        if (kind == 0 || !isOldKind(kind)) continue;
        oldRewards.emplace(kind, t.linkedRewards(kOldMailTable, r, kRewardTable));
    }
    for (UserMail& m : convertOldMail(oldMails, ud.getStringForKey("CDKeyMailData", ""), oldRewards))
        mails.push_back(std::move(m));
    ud.setStringForKey("UserMailboxData", "");
    ud.setStringForKey("CDKeyMailData", "");
    save();
    savetext::commit();
}

void MailSystem::sendMail(const UserMail& mail) {
    mails.push_back(mail);
    save();
}

void MailSystem::sendMail(MailFlag kind) {
    auto it = configRewards.find(kind);
    if (it == configRewards.end()) return;
    sendMail(UserMail{kind, it->second});
}

void MailSystem::pickupMail(int index) {
    if (index < 0 || index >= static_cast<int>(mails.size())) return;
    // A copy, because the erase below destroys the mail that holds the rewards.
    const RewardList rewards = mails[static_cast<size_t>(index)].rewards;
    mails.erase(mails.begin() + index);
    // Grant and removal are finished before the pop-up is tried, so a pop-up that does not open
    // costs only the display.
    commitCollect(rewards);

    qel::CommonTools& ui = qel::CommonTools::get();
    // Set before the pop-up is asked for; set afterwards, it could undo a release its callback had
    // already made.
    ui.backKeyBlocked = true;
    // The block lasts while the pop-up is up; a pop-up that cannot open must not leave the back key dead.
    const bool shown = ui.sharedUI().showRewards(rewards, [] { qel::CommonTools::get().backKeyBlocked = false; });
    if (!shown) ui.backKeyBlocked = false;
}

void MailSystem::pickupAllMail() {
    std::array<int64_t, kItemTypeCount> plain{}, timed{};
    for (const UserMail& m : mails) {
        for (const RewardInfo& r : m.rewards) {
            if (r.type < 0 || r.type >= kItemTypeCount) {
                engine::logError("MailSystem: a mail reward of item type %d is not collected", static_cast<int>(r.type));
                continue;
            }
            auto& tally = r.flag ? timed : plain;
            // Saturates: many large mails never wrap into a negative grant.
            tally[static_cast<size_t>(r.type)] =
                std::min<int64_t>(INT_MAX, std::max<int64_t>(INT_MIN, tally[static_cast<size_t>(r.type)] + r.count));
        }
    }
    // Plain x3 and x4 of type 2 plus a time-limited x1 give two grants: type 2 x7 plain and type 2
    // x1 time-limited. A total of zero gives none.
    RewardList goods;  // plain ones by item type, then the time-limited ones
    for (int type = 0; type < kItemTypeCount; ++type)
        if (plain[static_cast<size_t>(type)] != 0)
            goods.emplace_back(static_cast<ItemType>(type), static_cast<int>(plain[static_cast<size_t>(type)]), false);
    for (int type = 0; type < kItemTypeCount; ++type)
        if (timed[static_cast<size_t>(type)] != 0)
            goods.emplace_back(static_cast<ItemType>(type), static_cast<int>(timed[static_cast<size_t>(type)]), true);
    // Cleared before the commit, so the record holds the empty list. Otherwise finishing an
    // interrupted collect would bring the collected mails back.
    mails.clear();
    commitCollect(goods);
}

// Call it after the list has changed, because the store fetches the list through Mailbox instead
// of being handed it.
void MailSystem::save() {
    qel::RDBehaviorData* data = qel::UserBehaviorAnalyze::getInstance().getBehaviorData();
    if (data) data->save(qel::SaveType::MailBox);
}
