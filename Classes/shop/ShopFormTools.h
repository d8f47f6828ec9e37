#pragma once
// What the selling forms share: the rolling gold label, the buy buttons (a purchase only of a product on
// sale) and the look of a pop-up object (the form, or the first child of its holder).
#include <functional>
#include <string>

#include "qelCore/ui/UIManager.h"
#include "shop/PaymentLogic.h"

namespace qel {
namespace shopforms {

// The number label `element` of the form shows the player's gold (counting to it from the number it
// shows when countNow, else at once) and, on "updateCoinUI", counts to the new amount in `steps` steps.
// Nothing when the form has no such label.
void bindGoldLabel(fw::UICustomBase* form, const std::string& element, int steps, bool countNow);
// The button `element` under root (found with the layout's name) buys the product on a tap while it is
// for sale; false when there is no such button.
bool wireBuyButton(fw::UIBase* root, const std::string& layout, const std::string& element, PAY_ID id,
                   std::weak_ptr<fw::NullClass> alive);
// The touch-end callback of the button `element` of the form (found with the form's name), held by the
// form's life token; false when the form has no such button.
bool onTap(fw::UIBase* form, const std::string& element, std::function<void()> fn);
// The text of the label `element` of the form; nothing when it has none.
void setText(fw::UIBase* form, const std::string& element, const std::string& text);
// The form of type T that popUpFormByName gave: the object itself or the first child of its holder.
template <class T>
T* formOf(engine::Node* popped) {
    if (!popped) return nullptr;
    if (auto* t = dynamic_cast<T*>(popped)) return t;
    if (popped->getChildren().empty()) return nullptr;
    return dynamic_cast<T*>(popped->getChildren().front());
}

}  // namespace shopforms
}  // namespace qel
