// RecallSystem: the local notification that calls the player back ("Energy Full"), scheduled through
// the platform SDK at every start-up, and the player's notification switch. The notice form
// "notice_tl" that asks the player to switch notifications on calls setIsPopRecallUI(true) when it is
// built and setRecallButtonState(true) from its two buttons. GL thread only.
#pragma once

#include <memory>
#include <string>

class RecallSystem {
public:
    static constexpr int kThirtyDays = 2592000;
    static constexpr int kRandomDelay = 60;
    static constexpr int kRecallTextCount = 4;
    // The recall texts, index 0..3; the last is the start-up text.
    static const char* recallText(int index);

    static RecallSystem& getInstance();
    static void resetInstanceForTests();

    void load();
    // Schedules the energy notification with the start-up text in 30 days.
    void cleanAllRecall();
    // random: one of the four texts in 60 s; otherwise as cleanAllRecall.
    void refreshRecallTime(bool random);
    void setRecallButtonState(bool on);
    void setIsPopRecallUI(bool shown);
    // Reads "notificationsound" from the SDK's launch extras.
    void readNotificationSound();
    void roadGiftRecallRefresh();

    // The notification-sound flag that these extras give: the member "notificationsound" of a JSON
    // object, true only for the literal true; current when the text is no such object or nests deeper
    // than kMaxExtrasDepth (logged).
    static bool notificationSoundFrom(const std::string& extras, bool current);
    static constexpr int kMaxExtrasDepth = 64;

    bool notificationSound = false;
    bool recallButtonState = false;
    bool popRecallUI = false;

private:
    static std::unique_ptr<RecallSystem>& instance();
};

// Schedules the energy notification ("PowerMessage", "Energy Full") with this text and delay; nothing
// when the SDK lacks the method.
void pushPowerMessage(const char* text, int delaySeconds);
