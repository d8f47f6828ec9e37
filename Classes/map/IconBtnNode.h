#pragma once
// One side button of the home screen: the control "or10" of the layout "node_list" dressed by the
// record of its kind in editor table 42 (icon on "bt5", decoration on "or13", an editor action on
// "or12", the form a tap opens). A tap on "bt5" runs the click function when one is set.
#include <functional>
#include <memory>
#include <string>

#include "engine/core/Node.h"

namespace fw {
class UIBase;
}

namespace qel {

// The kinds of the home screen's side buttons.
enum MapSaleProductType : int32_t {
    MAP_SALE_VALUE_GIFT = 0,
    MAP_SALE_SUPER_GIFT = 1,
    MAP_SALE_EVENT_GIFTS = 2,
    MAP_SALE_FIRST_PURCHASE = 3,
    MAP_SALE_FREE_COINS = 4,
    MAP_SALE_STAR_BOX = 5,
    MAP_SALE_DAILY_TASKS = 6,
};

class IconBtnNode : public engine::Node {
public:
    static constexpr const char* kLayout = "node_list";
    static constexpr const char* kControl = "or10";

    // Null when the engine node cannot be made; a node without its control (a layout without "or10")
    // is made all the same and stays bare.
    static IconBtnNode* create(MapSaleProductType kind);
    ~IconBtnNode() override;

    bool init(MapSaleProductType kind);
    void initNode();
    // A tap opens the record's form by name.
    void registerOnlyPopForm();
    void setLabelString(const std::string& text);
    void setTipsVisible(bool visible);
    // "or24" follows test() whenever event fires (registered with "or24" as owner), and once now.
    void registerTipsVisibleCallback(const std::string& event, std::function<bool()> test);

    MapSaleProductType getKind() const { return kind_; }
    const std::string& getFormName() const { return formName_; }
    fw::UIBase* getControl() const { return control_; }
    void setClickFunction(std::function<void()> fn) { click_ = std::move(fn); }
    bool hasClickFunction() const { return static_cast<bool>(click_); }
    // Expires when the node is destroyed: the home screen's fly targets hold it, not the node.
    std::weak_ptr<char> lifeToken() const { return life_; }

private:
    fw::UIBase* element(const char* name) const;

    fw::UIBase* control_ = nullptr;
    MapSaleProductType kind_ = MAP_SALE_VALUE_GIFT;
    std::function<void()> click_;
    std::string formName_;
    std::shared_ptr<char> life_ = std::make_shared<char>();
};

}  // namespace qel
