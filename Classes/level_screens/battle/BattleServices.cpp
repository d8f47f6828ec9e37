/*
 * Forwards the default booster settlement to the entry screen's static function.
 */
#include "level_screens/battle/BattleServices.h"

#include "level_screens/entry/EnterItemNode.h"

void BattleServices::balanceEnterItem() { EnterItemNode::balanceEnterItem(); }
