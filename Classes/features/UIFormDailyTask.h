// "daily_task" (UIFormDailyTask): today's three daily tasks of MissionSystem, one row per task group
// 0..2 (text, icon, progress, reward, the claim button and a rewarded video), the claimed count and the
// all-tasks gift "bt5". A claim grants the row's whole reward list and shows it in "mail_get", which may
// offer to double it. Claims and the gift switch their button off in the touch itself and check the
// taken / completed flags before granting, so two taps in one frame grant once.
#pragma once

#include <vector>

#include "data/types/RewardTypes.h"
#include "qelCore/ui/UIManager.h"

namespace fw {
class UIListView;
}

namespace qel {

class UIFormDailyTask : public fw::CreateSimpleT<UIFormDailyTask, fw::UICustomBase> {
public:
    static constexpr const char* kFormName = "daily_task";
    static constexpr int kGroups = 3;
    static constexpr int kAllTasksList = 3;
    static constexpr int kFirstVideoPlacement = 17;

    explicit UIFormDailyTask(fw::CustomControlCreateFuncParameters&& params);
    ~UIFormDailyTask() override;
    void onEnter() override;
    void onExit() override;

    void initUI();
    fw::UIBase* createTaskItem(int group);
    void refreshItemGroup(fw::UIBase* row, int group);
    void refreshTaskUI();
    // Whether this claim's pop-up offers to double (the remote share of claims, by a draw).
    bool beforeEnterGetJudge();
    void showCurrentCompleteGain();

    // The claim of a group's reward (the queued part of a tap on its "bt1"); false when nothing was granted.
    bool claim(int group);
    // The all-tasks gift (a tap on "bt5"); false when nothing was granted.
    bool takeAllTasksGift();
    // The row video of a group (a tap on its "bt2").
    void watchRowVideo(int group);

    fw::UIListView* getTaskList() const { return list_; }
    const std::vector<fw::UIBase*>& getRows() const { return rows_; }

private:
    int claimedCount() const;
    void bindGiftButton(int claimed);
    void addRows();
    bool offerDouble();
    fw::UIListView* list_ = nullptr;
    std::vector<fw::UIBase*> rows_;  // owned by the list
    std::vector<int> rowGroups_;
};

}  // namespace qel
