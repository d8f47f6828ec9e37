/*
 * Schedules the "Energy Full" local notification, keeps two switches in the settings store and
 * reads the notification sound switch from the launch extras. load() brings the stored switches
 * into memory, and their setters write memory and store together and commit. The sound switch is
 * not stored here: it changes only when the extras are read.
 */
#include "features/RecallSystem.h"

#include <rapidjson/document.h>

#include "common/Tools.h"
#include "data/player/SaveText.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/UserDefault.h"
#include "features/RoadGiftManager.h"
#include "platform/QelSDK.h"

namespace {
const char* const kRecallTexts[RecallSystem::kRecallTextCount] = {
    "Dear friend, start your energetic day!",
    "Don't miss all your energy. Come and have a good time!",
    "Wow~Wow~ You are full of energy, come and challenge!",
    "Sign in now to receive full energy.",
};
}  // namespace

void pushPowerMessage(const char* text, int delaySeconds) {
    // A null text is sent as an empty one.
    QelSDK::pushLocalMessage("PowerMessage", "Energy Full", text ? text : "", delaySeconds, 0, false, "", "");
}

const char* RecallSystem::recallText(int index) {
    return index >= 0 && index < kRecallTextCount ? kRecallTexts[index] : "";
}

std::unique_ptr<RecallSystem>& RecallSystem::instance() {
    static std::unique_ptr<RecallSystem> p;
    return p;
}

RecallSystem& RecallSystem::getInstance() {
    if (!instance()) instance() = std::make_unique<RecallSystem>();
    return *instance();
}

void RecallSystem::resetInstanceForTests() { instance() = std::make_unique<RecallSystem>(); }

void RecallSystem::load() {
    auto& ud = engine::UserDefault::getInstance();
    recallButtonState = ud.getBoolForKey("RecallButtonState", false);
    popRecallUI = ud.getBoolForKey("IsPopRecallUI", false);
}

// Pushes the fixed sign-in text with the kThirtyDays delay.
void RecallSystem::cleanAllRecall() { pushPowerMessage(kRecallTexts[3], kThirtyDays); }

void RecallSystem::refreshRecallTime(bool random) {
    if (!random) {
        cleanAllRecall();
        return;
    }
    // The upper bound is the last index, 3 for the four texts, so the sign-in text can be drawn
    // here too.
    const int index = engine::randomInt(0, kRecallTextCount - 1);
    pushPowerMessage(kRecallTexts[index], kRandomDelay);
}

void RecallSystem::setRecallButtonState(bool on) {
    recallButtonState = on;
    engine::UserDefault::getInstance().setBoolForKey("RecallButtonState", on);
    savetext::commit();
}

void RecallSystem::setIsPopRecallUI(bool shown) {
    popRecallUI = shown;
    engine::UserDefault::getInstance().setBoolForKey("IsPopRecallUI", shown);
    savetext::commit();
}

// Without the member, or with text that does not parse to an object, the current value stays. A
// member that is present decides: true gives true, while false or a non-boolean such as 1 gives
// false.
bool RecallSystem::notificationSoundFrom(const std::string& extras, bool current) {
    // Depth is checked before parsing, and the parser runs iteratively, so deep nesting cannot use
    // up the stack.
    if (!Tools::jsonNestingWithin(extras, kMaxExtrasDepth)) {
        engine::logError("RecallSystem: the launch extras nest deeper than %d levels; ignored", kMaxExtrasDepth);
        return current;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(extras.c_str(), extras.size());
    if (doc.HasParseError() || !doc.IsObject()) return current;
    auto it = doc.FindMember("notificationsound");
    if (it == doc.MemberEnd()) return current;
    return it->value.IsBool() && it->value.GetBool();
}

void RecallSystem::readNotificationSound() {
    // Starts as an empty object, so extras left unfilled keep the current setting.
    std::string extras = "{}";
    QelSDK::getExtraData(extras);
    notificationSound = notificationSoundFrom(extras, notificationSound);
}

void RecallSystem::roadGiftRecallRefresh() {
    if (RoadGiftManager::getInstance().checkIsTimeOver() || !recallButtonState) return;
    // The chain runs and notifications are on: the time is read, nothing more is scheduled.
    (void)engine::WallClock::nowSeconds();
}
