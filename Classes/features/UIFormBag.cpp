/*
 * Builds a fixed set of cells, fills them from GameData and shows one shared detail panel for the
 * touched cell. The list must be built before the items are placed, since initItem looks its cell
 * up by index in cells_. A touch passes that index to showItemInfo, which has changeItemInfo
 * choose the page and then runs a timed show and hide sequence. A one-second timer rewrites the
 * countdown label from the start time saved at the last choice. Callbacks that use the form hold a
 * life token and test it first.
 */
#include "features/UIFormBag.h"

#include <algorithm>
#include <cstdio>

#include "common/TimeSystem.h"
#include "data/player/GameData.h"
#include "data/rundata/RDItemData.h"
#include "engine/actions/Actions.h"
#include "engine/base/Clock.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"

namespace qel {

namespace {

constexpr const char* kCellLayout = "bag_list";
constexpr const char* kPanelLayout = "nbag_elist";
constexpr float kPictureScale = 0.8f;

fw::UIManager& ui() { return fw::UIManager::getInstance(); }

// Pairs the kind used to ask GameData for amounts with the item type used for the picture and the
// detail page. The order of the two tables below is the order on screen.
struct Shown {
    GamePropsType kind;
    ItemType item;
};
constexpr Shown kStock[] = {{GAME_PROPS_HAMMER, ITEM_PROP_HAMMER},   {GAME_PROPS_CROSS, ITEM_PROP_CROSS},
                            {GAME_PROPS_COLOR, ITEM_PROP_COLOR},     {GAME_PROPS_REVIVE, ITEM_PROP_REVIVE},
                            {GAME_PROPS_REFRESH, ITEM_PROP_REFRESH}, {GAME_PROPS_EXCHANGE, ITEM_PROP_EXCHANGE}};
constexpr Shown kTimeLimited[] = {{GAME_PROPS_HAMMER, ITEM_PROP_HAMMER},
                                  {GAME_PROPS_CROSS, ITEM_PROP_CROSS},
                                  {GAME_PROPS_COLOR, ITEM_PROP_COLOR},
                                  {GAME_PROPS_REFRESH, ITEM_PROP_REFRESH},
                                  {GAME_PROPS_EXCHANGE, ITEM_PROP_EXCHANGE}};

}  // namespace

UIFormBag::UIFormBag(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initListView();
    initUI();
}

// The timer's lambda holds a bare this, so it is removed under the same key it was scheduled with.
UIFormBag::~UIFormBag() { unschedule("updateTimeLimitItemTime"); }

// Leaves one cells_ entry per grid position, even where a control could not be created. Without
// the list cells_ stays empty, and initItem then ignores every index.
void UIFormBag::initListView() {
    auto* list = findChildByName<fw::UIListView>(getFormName(), "tb2");
    if (!list) {
        engine::logError("bag: the layout has no item list \"tb2\"");
        return;
    }
    fw::UIBase* row = nullptr;
    float rowsHeight = 0;
    for (int i = 0; i < kCells; ++i) {
        // A new row starts at cells 0, 3, 6, 9 and 12.
        if (i % kColumns == 0) {
            row = ui().createUIControlByName(kFormName, "or7", true);
            if (row) {
                row->setVisible(true);  // the layout's copy of the row is a hidden template
                list->pushBackCustomItem(row);
                rowsHeight += row->getContentSize().height;
            }
        }
        fw::UIBase* cell = ui().createUIControlByName(kCellLayout, "or1", true);
        if (cell) {
            cellHeight_ = cell->getContentSize().height;
            if (row) {
                // Centred in its third of the row.
                const engine::Size rowSize = row->getContentSize();
                const engine::Size size = cell->getContentSize();
                const engine::Vec2 anchor = cell->getAnchorPoint();
                const float slot = rowSize.width / kColumns;
                // Works for any anchor point: in a row 600 wide with a cell 160 wide and anchor
                // 0.5, cell 4 is in column 1 and gets x = 200 + 20 + 80 = 300, the middle of the
                // second slot.
                cell->setPosition(engine::Vec2(slot * static_cast<float>(i % kColumns) + (slot - size.width) / 2 + anchor.x * size.width,
                                               (rowSize.height - size.height) / 2 + anchor.y * size.height));
                row->addChild(cell);
            }
        }
        // A cell without a row has no parent and can't be shown, so its entry holds null; the
        // entry is still added to keep positions and indices in step.
        cells_.push_back(BagInfo{row ? cell : nullptr, ITEM_GOLD, -1});
    }
    list->forceDoLayout();
    if (fw::CustomListView* view = list->getListView()) {
        const engine::Size size = view->getContentSize();
        // The container is never lower than the view: rows of 600 in a view of 500 give 600, rows
        // of 400 give 500.
        view->setInnerContainerSize(engine::Size(size.width, std::max(size.height, rowsHeight)));
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        view->addEventListener([this, alive](engine::Ref*, engine::ui::ScrollView::EventType type) {
            if (alive.expired() || type != engine::ui::ScrollView::EventType::SCROLLING_BEGAN) return;
            // The panel belongs to the form and is placed once per touch, so it would stay behind
            // while the cells move.
            if (panel_ && panel_->isVisible()) hidePanel();
        });
    }
}

void UIFormBag::initUI() {
    panel_ = ui().createUIControlByName(kPanelLayout, "or1", true);
    if (panel_) {
        panel_->setVisible(false);
        // The panel is a child of the form rather than of a cell, with a high order so that it
        // draws over the list.
        addChild(panel_, 1000);
        panel_->setPosition(engine::Vec2(0, 0));
    }
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    ui().registerUIRefreshFunctionWithName("UpdateFuncForBack", this, [this, alive] {
        if (!alive.expired() && panel_ && panel_->isVisible()) hidePanel();
    });
    if (auto* close = findChildByName<fw::UIButton>(getFormName(), "bt1")) {
        // The button only raises the shared refresh name; the function registered above does the
        // hiding. It captures nothing, so it needs no token.
        close->setTouchEndCallback([](fw::UIBase*) { ui().callUIRefreshFunctionsWithName("UpdateFuncForBack", false); });
    }
    GameData* gd = GameData::getInstance();
    // Advances only for boosters that are shown, so the grid has no gaps: stocks of 3, 0 and 2
    // take cells 0 and 1. The two tables need at most 11 of the 15 cells.
    int next = 0;
    for (const Shown& s : kStock) {
        const int stock = gd->getProp(s.kind);
        if (stock >= 1) initItem(next++, s.item, stock, -1);
    }
    // Must run before the lists are read, because the loop takes their size and first entry as
    // they stand.
    gd->refreshTimeLimitProp();
    for (const Shown& s : kTimeLimited) {
        const std::vector<int>& entries = gd->getTimeLimitPropByType(s.kind);
        if (!entries.empty()) initItem(next++, s.item, static_cast<int>(entries.size()), entries.front());
    }
    schedule([this](float dt) { updateTimeLimitItemTime(dt); }, 1.0f, "updateTimeLimitItemTime");
}

// Fills one cell; start is -1 for stock and otherwise the start time in seconds. Each call adds
// another picture to the button, so a cell is filled once.
void UIFormBag::initItem(int index, ItemType item, int count, int start) {
    if (index < 0 || index >= static_cast<int>(cells_.size()) || !cells_[index].cell) return;
    BagInfo& info = cells_[index];
    info.type = item;
    info.start = start;
    if (auto* button = info.cell->findChildByName<fw::UIButton>(kCellLayout, "tb1")) {
        auto* items = RunDataManager::getInstance().getTable<RDItemData>(RunDataManager::ITEM);
        const Item* record = items ? items->getItemByType(item) : nullptr;
        if (record) {
            // Stock boosters use the record's anim1, time-limited ones its picture.
            const fw::AnimationID& id = start == -1 ? record->anim1 : record->picture;
            if (id.isValid()) {
                if (fw::AniPlayer* p = fw::AniPlayer::create(id)) {
                    const engine::Size s = button->getContentSize();
                    p->setPosition(engine::Vec2(s.width / 2, s.height / 2));
                    p->setScale(kPictureScale);
                    button->addChild(p);
                }
            }
        }
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        // Captures the index, not the BagInfo reference, and showItemInfo checks its range again.
        button->setTouchEnterCallback([this, alive, index](fw::UIBase*) {
            if (!alive.expired()) showItemInfo(index);
        });
    }
    if (auto* label = info.cell->findChildByName<fw::UILabelBase>(kCellLayout, "tb2")) {
        char text[32];
        std::snprintf(text, sizeof text, "x %d", count);
        label->setString(text);
    }
}

// Restarts the panel for the given cell, whatever state an earlier touch left it in.
void UIFormBag::showItemInfo(int index) {
    if (!panel_ || index < 0 || index >= static_cast<int>(cells_.size())) return;
    changeItemInfo(index);
    // An earlier sequence would otherwise go on and hide the new details too soon: after touches
    // at 0 s and 2 s, the first one would start fading at 3 s.
    panel_->stopAllActions();
    panel_->setVisible(false);
    // A fade, finished or stopped midway, leaves the opacity below full.
    panel_->setOpacity(255);
    if (fw::UIBase* cell = cells_[index].cell) {
        // The cell lies inside a row of the scrolling list, so its origin goes through world space
        // into the form's space, where the panel is placed.
        const engine::Vec2 origin = convertToNodeSpace(cell->convertToWorldSpace(engine::Vec2(0, 0)));
        panel_->setPosition(engine::Vec2(origin.x, origin.y + cellHeight_ / 2));
    }
    using namespace engine;
    panel_->runAction(Sequence::create(
        {Show::create(), DelayTime::create(kPanelSeconds), FadeOut::create(kPanelFadeSeconds), Hide::create()}));
}

// Gives the number in the page's control name, "or3" for stock hammers. For the five boosters with
// a time-limited form that page is the stock number plus 10, so hammers move from 3 to 13.
int UIFormBag::pageOf(ItemType type, bool timeLimited) {
    switch (type) {
        case ITEM_PROP_HAMMER: return timeLimited ? 13 : 3;
        case ITEM_PROP_CROSS: return timeLimited ? 19 : 9;
        case ITEM_PROP_COLOR: return timeLimited ? 21 : 11;
        case ITEM_PROP_REFRESH: return timeLimited ? 15 : 5;
        case ITEM_PROP_EXCHANGE: return timeLimited ? 17 : 7;
        case ITEM_PROP_REVIVE:
        case ITEM_FILL_CHECK_CARD: return 29;
        case ITEM_TURNTABLE_TICKET: return 28;
        case ITEM_NO_EFFECT_10: return 31;
        default: return 0;
    }
}

// Gives the number in the label's name. For the five time-limited boosters it is their page number
// less 6: page "or13" goes with label "tb7".
int UIFormBag::countdownLabelOf(ItemType type) {
    switch (type) {
        case ITEM_PROP_HAMMER: return 7;
        case ITEM_PROP_CROSS: return 13;
        case ITEM_PROP_COLOR: return 15;
        case ITEM_PROP_REFRESH: return 9;
        case ITEM_PROP_EXCHANGE: return 11;
        case ITEM_PROP_REVIVE:
        case ITEM_FILL_CHECK_CARD: return 17;
        case ITEM_TURNTABLE_TICKET: return 16;
        case ITEM_NO_EFFECT_10: return 18;
        default: return 0;
    }
}

// Holds the rest between 0 and 3600 seconds. For a start of 1000, a clock at 1600 gives 3000, one
// at 5000 gives 0, and one set back to 900 gives 3600 instead of 3700. The sum is 64-bit, and the
// limits make the cast to int lossless.
std::string UIFormBag::timeLeftText(int start) {
    const int64_t now = engine::WallClock::nowSeconds();
    const int64_t left = std::min<int64_t>(static_cast<int64_t>(start) + kTimeLimitSeconds - now, kTimeLimitSeconds);
    return TimeSystem::formatTime(static_cast<int>(std::max<int64_t>(0, left)), true, false, false);
}

void UIFormBag::changeItemInfo(int index) {
    if (!panel_ || index < 0 || index >= static_cast<int>(cells_.size())) return;
    const std::string& layout = panel_->getFormName();
    auto hide = [&](int page) {
        char name[16];
        std::snprintf(name, sizeof name, "or%d", page);
        if (fw::UIBase* e = panel_->findChildByName(layout, name)) {
            if (e->isVisible()) e->setVisible(false);
        }
    };
    // The page of the previous touch is still visible, so the odd numbers 3 to 21, which cover
    // both stock and time-limited pages, are hidden before one is shown.
    for (int page = 3; page <= 21; page += 2) hide(page);
    hide(28);
    hide(29);
    const BagInfo& info = cells_[index];
    const bool timeLimited = info.start != -1;
    char name[16];
    std::snprintf(name, sizeof name, "or%d", pageOf(info.type, timeLimited));
    if (fw::UIBase* page = panel_->findChildByName(layout, name)) page->setVisible(true);
    if (!timeLimited) return;
    // Switched off before the label changes; if the new label isn't found, countdown_ is null and
    // the timer does nothing.
    countdownOn_ = false;
    if (countdown_) countdown_->setString("");
    std::snprintf(name, sizeof name, "tb%d", countdownLabelOf(info.type));
    countdown_ = panel_->findChildByName<fw::UILabelBase>(layout, name);
    if (countdown_) {
        countdownStart_ = info.start;
        // Set at once, since the next tick can be up to a second away.
        countdown_->setString(timeLeftText(countdownStart_));
        countdownOn_ = true;
    }
}

void UIFormBag::updateTimeLimitItemTime(float) {
    if (countdownOn_ && countdown_) countdown_->setString(timeLeftText(countdownStart_));
}

// Stops the sequence as well, so that no pending step acts on the hidden panel. Callers make sure
// panel_ is not null.
void UIFormBag::hidePanel() {
    panel_->stopAllActions();
    panel_->setVisible(false);
}

}  // namespace qel
