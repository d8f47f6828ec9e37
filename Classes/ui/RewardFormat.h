#pragma once
// How the reward displays write a count.
#include <string>

#include "data/types/RewardTypes.h"

// A duration in minutes as hours: "1.5h" for 90, "1.7h" for 100, "2h" for 120, "0h" for 0 (whole
// hours without a fraction).
std::string formatLifeTime(int minutes);

// The count label of a reward cell: the number for gold and the second currency, the hours of
// unlimited energy (formatLifeTime), "x%d" for everything else.
std::string rewardCountText(const RewardInfo& reward);
