/*
 * Gives the two shared flags their storage, both starting false.
 */
#include "level_screens/battle/UIFormPropButtonGroup.h"

namespace qel {

bool UIFormPropButtonGroup::_isPopupForm = false;
bool UIFormPropButtonGroup::_isPopItemUse = false;

}  // namespace qel
