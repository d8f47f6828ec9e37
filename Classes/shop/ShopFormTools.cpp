/*
 * Looks up labels and buttons of a shop form by element name and connects them to the player's
 * gold, to a purchase or to a given function. A missing widget ends the helper without effect; the
 * two button helpers report it with false. Callbacks outlive the call that made them, so they
 * carry a weak life token and test it before they act.
 */
#include "shop/ShopFormTools.h"

#include "data/player/GameData.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"

namespace qel {
namespace shopforms {

void bindGoldLabel(fw::UICustomBase* form, const std::string& element, int steps, bool countNow) {
    auto* label = form->findChildByName<fw::UILabelFNT>(form->getFormName(), element);
    if (!label) return;
    // The step count stays on the label, so the refresh function below need not set it again.
    label->rollSteps = steps;
    if (countNow) {
        label->rollEnabled = true;
        label->setString(GameData::getInstance()->gold);
    } else {
        label->reset(GameData::getInstance()->gold);
        label->rollEnabled = true;
    }
    std::weak_ptr<fw::NullClass> alive = form->lifeToken();
    const std::string formName = form->getFormName();
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("updateCoinUI", form, [form, alive, formName, element] {
        if (alive.expired()) return;
        // The label is looked up again at each refresh instead of being captured, so a label that
        // has left the form is skipped.
        if (auto* l = form->findChildByName<fw::UILabelFNT>(formName, element)) {
            l->rollEnabled = true;
            l->setString(GameData::getInstance()->gold);
        }
    });
}

bool wireBuyButton(fw::UIBase* root, const std::string& layout, const std::string& element, PAY_ID id,
                   std::weak_ptr<fw::NullClass> alive) {
    auto* button = root ? root->findChildByName<fw::UIButton>(layout, element) : nullptr;
    if (!button) return false;
    button->setTouchEndCallback([alive, id](fw::UIBase*) {
        if (!alive.expired()) PaymentLogic::getInstance().payIfForSale(id);
    });
    return true;
}

bool onTap(fw::UIBase* form, const std::string& element, std::function<void()> fn) {
    auto* b = form ? form->findChildByName<fw::UIButton>(form->getFormName(), element) : nullptr;
    if (!b) return false;
    std::weak_ptr<fw::NullClass> alive = form->lifeToken();
    // The token is tested before fn runs, which is why callers can capture a bare this in fn.
    b->setTouchEndCallback([alive, fn = std::move(fn)](fw::UIBase*) {
        if (!alive.expired()) fn();
    });
    return true;
}

void setText(fw::UIBase* form, const std::string& element, const std::string& text) {
    if (auto* l = form ? form->findChildByName<fw::UILabelBase>(form->getFormName(), element) : nullptr) l->setString(text);
}

}  // namespace shopforms
}  // namespace qel
