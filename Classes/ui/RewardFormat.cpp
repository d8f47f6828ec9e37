/*
 * Writes reward counts as short label text, reading the count as minutes for ITEM_BOUNDLESS_POWER.
 */
#include "ui/RewardFormat.h"

#include <cstdio>

std::string formatLifeTime(int minutes) {
    char buf[32];
    // The remainder picks the format before rounding, so 61 minutes gives "1.0h" but 60 gives
    // "1h".
    if (minutes % 60 > 0) {
        std::snprintf(buf, sizeof buf, "%.1fh", double(minutes) / 60.0);
    } else {
        std::snprintf(buf, sizeof buf, "%dh", minutes / 60);
    }
    return buf;
}

std::string rewardCountText(const RewardInfo& reward) {
    switch (reward.type) {
        case ITEM_GOLD:
        case ITEM_SECONDARY_GOLD: return std::to_string(reward.count);
        case ITEM_BOUNDLESS_POWER: return formatLifeTime(reward.count);
        default: return "x" + std::to_string(reward.count);
    }
}
