// MailSystem: the player's reward mails. A mail is a kind and a list of rewards; kinds 0 (returning-
// player gift) and 1 (new-version gift) carry the rewards that editor table 32 configures, kind 3
// carries the goods of a redeem code. The list lives in the behaviour store's table "UserMailBox"
// (the store reads it at start-up and asks this system for it whenever it saves); every change is
// saved at once. Collecting grants through GameData::setHaving. GL thread only.
//
// A collect happens exactly once: the goods and the mail list as it is after the collect
// ("MailCollectPending") are written in one commit of the settings store, then the list goes to the
// mailbox table, then the record is cleared. A start-up that finds the record (a kill came between the
// two stores) writes its list to the mailbox, so the collected mails are gone and nothing is granted
// twice.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/types/RewardTypes.h"
#include "qelCore/component/editorData/AnimationID.h"

class MailSystem {
public:
    enum MailFlag : int32_t {
        MAIL_RETURN_GIFT = 0,  // returning-player gift (configured rewards)
        MAIL_NEW_VERSION = 1,  // new-version gift (configured rewards)
        MAIL_CDKEY = 3,        // redeem-code goods (rewards come with the mail)
    };

    struct MailConfig {
        fw::AnimationID icon;
        std::string title;
    };

    struct UserMail {
        MailFlag flag = MAIL_RETURN_GIFT;
        RewardList rewards;
    };

    static constexpr int kMailTable = 32;
    static constexpr int kOldMailTable = 22;
    static constexpr int kRewardTable = 15;
    // Item types that collecting all mails adds up (0..16).
    static constexpr int kItemTypeCount = 17;

    // The process-wide instance. Building it takes over the mails the behaviour store has read so far
    // and makes this system the owner of the store's mail list.
    static MailSystem& getInstance();
    // Replaces the instance by a fresh one with no mails (tests).
    static void resetInstanceForTests();

    MailSystem();
    MailSystem(const MailSystem&) = delete;
    MailSystem& operator=(const MailSystem&) = delete;

    // Start-up: the kinds from the editor data, then the one-time conversion of the old format.
    void load();
    void readDataFromEditor();
    void exchangeOldMail();
    // The mails of the old settings-store format: "UserMailboxData" entries "kind-key-flag," and the
    // redeem goods of "CDKeyMailData" ("key-count,count,...;"), with the rewards of each old kind.
    static std::vector<UserMail> convertOldMail(const std::string& mailboxData, const std::string& redeemData,
                                                const std::map<int, RewardList>& oldKindRewards);

    void sendMail(const UserMail& mail);
    // Sends a mail of a configured kind with a copy of its rewards; nothing for a kind without.
    void sendMail(MailFlag kind);
    // Collects one mail and shows its rewards in the reward pop-up; an index out of range does nothing.
    void pickupMail(int index);
    // Collects every mail at once: one grant per item type (plain, then time-limited); no pop-up.
    void pickupAllMail();
    // Writes the mail list to the behaviour store (nothing without a store).
    void save();
    // Finishes a collect that a kill interrupted after its goods were saved (see the top); load() runs it.
    void finishRecordedCollect();

    static constexpr const char* kCollectRecordKey = "MailCollectPending";
    // The text form of a mail list in the record, and back (false for a damaged text).
    static std::string listText(const std::vector<UserMail>& mails);
    static bool listFromText(const std::string& text, std::vector<UserMail>& mails);

    std::map<MailFlag, RewardList> configRewards;
    std::map<MailFlag, MailConfig> configs;
    std::vector<UserMail> mails;

private:
    class Mailbox;
    static std::unique_ptr<MailSystem>& instance();
    // Grants (in memory), records the list as it is now and commits both; then the mailbox, then the
    // record cleared.
    void commitCollect(const RewardList& goods);
};
