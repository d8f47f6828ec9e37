/*
 * Builds the mail list from MailSystem's mails and empties it again as they are collected. initUI
 * takes a snapshot of the mail count and gives the pooled list two callbacks: makeRow creates a
 * bare row, and initListviewItemUI fills it for an index, again whenever the row node is reused. A
 * collect switches touch off, lets MailSystem pick up, then goes through rebuildLater, which
 * clears the list and runs initUI once more. The callbacks that use the form through a captured
 * pointer first check its life token, because they can run after it is gone.
 */
#include "features/UIFormMailbox.h"

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/base/MainThreadQueue.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Widget.h"
#include "features/MailSystem.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "ui/CommonTools.h"
#include "ui/RewardFormat.h"

namespace qel {

namespace {

const char* const kForm = "mail_box";
// A short list is padded to four rows: with 2 mails, rows 2 and 3 exist but initListviewItemUI
// hides them.
constexpr int kFewRows = 4;       // rows (and row nodes) of a short list
constexpr int kManyRowNodes = 6;  // row nodes of a longer one
constexpr float kWideCountExtra = 30.f;

struct IconChild {
    ItemType type;
    const char* child;
};
// Maps a reward type to the child of the reward cell that pictures it. A type without an entry
// yields an empty name, and its cell then shows only the count.
const IconChild kIconChildren[] = {{ITEM_GOLD, "or2"},           {ITEM_PROP_HAMMER, "or3"},
                                   {ITEM_PROP_CROSS, "or4"},      {ITEM_PROP_COLOR, "or5"},
                                   {ITEM_PROP_REFRESH, "or6"},    {ITEM_PROP_EXCHANGE, "or7"},
                                   {ITEM_TURNTABLE_TICKET, "or8"}, {ITEM_BOUNDLESS_POWER, "or9"},
                                   {ITEM_SECONDARY_GOLD, "or10"}};

// Accepts a null parent, so lookups can be chained without a check at each step.
fw::UIBase* child(fw::UIBase* parent, const std::string& form, const char* name) {
    return parent ? parent->findChildByName(form, name) : nullptr;
}

}  // namespace

UIFormMailbox::UIFormMailbox(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormMailbox::~UIFormMailbox() = default;

std::string UIFormMailbox::getIconUINameByItemType(ItemType type) {
    for (const IconChild& c : kIconChildren)
        if (c.type == type) return c.child;
    return std::string();
}

std::string UIFormMailbox::countText(const RewardInfo& reward) {
    return reward.type == ITEM_BOUNDLESS_POWER ? formatLifeTime(reward.count) : std::to_string(reward.count);
}

// Counts decimal digits by repeated division, ignoring the sign: 1234 goes 1234, 123, 12, 1 and
// gives 4. Zero gives 0, not 1. The value is widened before it is negated because the smallest int
// has no positive counterpart in int.
int UIFormMailbox::get_length(int n) {
    int digits = 0;
    for (long long v = n < 0 ? -static_cast<long long>(n) : n; v > 0; v /= 10) ++digits;
    return digits;
}

// Anything outside 1 to 5 gives an empty list, which a caller has to allow for.
std::vector<int> UIFormMailbox::getItemTagByItemCount(int n) {
    switch (n) {
        case 1: return {2};
        case 2: return {6, 7};
        case 3: return {1, 2, 3};
        case 4: return {5, 6, 7, 8};
        case 5: return {0, 1, 2, 3, 4};
        default: return {};
    }
}

// An element that is already hidden is skipped whole, so its label keeps its old text.
void UIFormMailbox::refreshItemUI(fw::UIBase* row) {
    if (!row) return;
    for (int i = 2; i <= 8; ++i) {
        const std::string name = "or" + std::to_string(i);
        fw::UIBase* e = row->findChildByName(row->getFormName(), name);
        if (!e || !e->isVisible()) continue;
        e->setVisible(false);
        if (auto* label = e->findChildByName<fw::UILabelBase>(row->getFormName(), "tb1")) label->setString("");
    }
}

// The move is relative to where the node stands, 1000 units in half a second, and done runs when
// it ends. With a null node done is never called, so nothing may depend on it in that case.
void UIFormMailbox::itemAction(engine::Node* node, bool toLeft, std::function<void()> done) {
    if (!node) return;
    node->runAction(engine::Sequence::create(
        {engine::EaseSineOut::create(engine::MoveBy::create(0.5f, engine::Vec2(toLeft ? -1000.f : 1000.f, 0))),
         engine::CallFunc::create([done] {
             if (done) done();
         })}));
}

// Runs from the constructor and again after each collect, so it has to be repeatable: visibility
// is set in both directions, and callbacks replace the earlier ones.
void UIFormMailbox::initUI() {
    if (auto* close = findChildByName<fw::UIButton>(getFormName(), "bt1"))
        close->setTouchEndCallback([](fw::UIBase*) { CommonTools::get().host().afterBackClose(kForm, true, 0.41f); });

    // Row indexes are checked against this snapshot, which stays fixed until the next initUI even
    // if MailSystem's list changes in between.
    _mailCount = static_cast<int>(MailSystem::getInstance().mails.size());
    const bool empty = _mailCount == 0;
    fw::UIBase* all = findChildByName(getFormName(), "bt2");
    if (all) {
        all->setVisible(!empty);
        all->setEnableUserTouch(!empty);
    }
    if (fw::UIBase* e = findChildByName(getFormName(), "or7")) e->setVisible(!empty);
    if (fw::UIBase* e = findChildByName(getFormName(), "or9")) e->setVisible(empty);

    if (auto* list = findChildByName<fw::UIListView>(getFormName(), "tb1")) {
        // The row size is measured once on a probe control and kept in the form, so later rebuilds
        // skip the probe. If the control is missing, both values stay 0 and makeRow leaves the
        // row's own size alone.
        if (_rowWidth <= 0 || _rowHeight <= 0) {
            if (fw::UIBase* probe = fw::UIManager::getInstance().createUIControlByName(kRowLayout, "or2", true)) {
                _rowWidth = probe->getContentSize().width;
                _rowHeight = probe->getContentSize().height;
            }
        }
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        // Node count and row count differ for a long list: 7 mails give 7 rows served by 6 reused
        // nodes, while 3 mails give 4 of each. Since nodes are reused, the fill callback must not
        // rely on what a node showed before.
        list->setUseItemPoolMode(
            true, false, _mailCount > kFewRows ? kManyRowNodes : kFewRows, _mailCount > kFewRows ? _mailCount : kFewRows,
            [this, alive]() -> engine::Node* { return alive.expired() ? nullptr : makeRow(); },
            [this, alive](engine::Node* node, int row) {
                if (!alive.expired()) initListviewItemUI(dynamic_cast<fw::UIBase*>(node), row);
            },
            0);
        list->jumpToPercent(0);
    }
    if (all) {
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        all->setTouchEndCallback([this, alive](fw::UIBase*) {
            if (!alive.expired()) collectAll();
        });
    }
}

// Makes a row with no mail data in it. The horizontal strip for the reward cells is added here,
// once per node, so that refilling a reused row only swaps the strip's contents.
fw::UIBase* UIFormMailbox::makeRow() {
    fw::UIBase* row = fw::UIManager::getInstance().createUIControlByName(kRowLayout, "or2", true);
    if (!row) {
        engine::logError("mail_box: the row control or2 of %s is missing", kRowLayout);
        return nullptr;
    }
    row->setVisible(true);
    if (_rowWidth > 0 && _rowHeight > 0) row->setContentSize(engine::Size(_rowWidth, _rowHeight));
    row->setLocalZOrder(1);
    if (fw::UIBase* goods = child(row, kRowLayout, "tb3")) {
        const engine::Size size = goods->getContentSize();
        engine::ui::ListView* strip = engine::ui::ListView::create();
        strip->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
        strip->setContentSize(size);
        strip->setScrollBarEnabled(false);
        // Over the whole of "tb3" (its children are laid out from its lower-left corner).
        strip->setPosition(0, 0);
        // initListviewItemUI finds the strip by this name; without it a row would show no rewards.
        strip->setName("listview");
        goods->addChild(strip, 2);
    }
    return row;
}

// Fills a row node that may have shown another mail before. An index outside the snapshot or the
// current mail list hides the row, and a valid one must show it again, since a reused node may
// still be hidden.
void UIFormMailbox::initListviewItemUI(fw::UIBase* row, int index) {
    if (!row) return;
    if (index < 0 || index >= _mailCount) {
        row->setVisible(false);
        return;
    }
    // This is a copy, so the mail reference taken from it below stays valid for the whole fill,
    // whatever happens to MailSystem's own list.
    const std::vector<MailSystem::UserMail> mails = MailSystem::getInstance().mails;
    if (index >= static_cast<int>(mails.size())) {  // the list changed since the build: shown by the rebuild
        row->setVisible(false);
        return;
    }
    row->setVisible(true);
    // The index is captured anew at each fill, so a reused row collects the mail it shows now.
    // This comes before the settings lookup, so a mail of a kind without settings can still be
    // collected.
    if (auto* take = child(row, kRowLayout, "bt1")) {
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        take->setTouchEndCallback([this, alive, index](fw::UIBase*) {
            if (!alive.expired()) collectOne(index);
        });
    }
    const MailSystem::UserMail& mail = mails[static_cast<size_t>(index)];
    const auto& configs = MailSystem::getInstance().configs;
    auto config = configs.find(mail.flag);
    if (config == configs.end()) return;  // a kind without settings keeps the row's layout look

    if (fw::UIBase* holder = child(row, kRowLayout, "or3")) {
        // Without this removal, a reused row would stack the new icon on the previous mail's.
        if (engine::Node* old = holder->getChildByName("icon")) old->removeFromParent();
        if (fw::AniPlayer* icon = fw::AniPlayer::create(config->second.icon)) {
            icon->setName("icon");
            const engine::Size size = holder->getContentSize();
            icon->setPosition(size.width / 2, size.height / 2);
            holder->addChild(icon);
        }
    }
    if (auto* title = dynamic_cast<fw::UILabelBase*>(child(row, kRowLayout, "tb1")))
        title->setString(config->second.title);
    fw::UIBase* goods = child(row, kRowLayout, "tb3");
    auto* strip = goods ? dynamic_cast<engine::ui::ListView*>(goods->getChildByName("listview")) : nullptr;
    if (!strip) return;
    // A reused row still holds the cells of the mail it showed before.
    strip->removeAllItems();
    for (const RewardInfo& reward : mail.rewards) {
        fw::UIBase* cell = fw::UIManager::getInstance().createUIControlByName(kCellLayout, "or1", true);
        if (!cell) {
            engine::logError("mail_box: the reward cell or1 of %s is missing", kCellLayout);
            return;
        }
        cell->setVisible(true);
        const std::string picture = getIconUINameByItemType(reward.type);
        if (!picture.empty())
            if (fw::UIBase* p = cell->findChildByName(kCellLayout, picture)) p->setVisible(true);
        if (auto* label = cell->findChildByName<fw::UILabelBase>(kCellLayout, "tb1")) label->setString(countText(reward));
        // The strip lays out its items by their size, so the cell is centred in a plain widget
        // whose width can grow without touching the cell itself.
        engine::ui::Widget* box = engine::ui::Widget::create();
        engine::Size size = cell->getContentSize();
        // A count of four or more digits gets 30 units more room: 1000 widens the box, 999 does
        // not.
        if (get_length(reward.count) >= 4) size.width += kWideCountExtra;
        box->setContentSize(size);
        cell->setPosition(size.width / 2, size.height / 2);
        box->addChild(cell);
        strip->pushBackCustomItem(box);
    }
}

// Touch goes off before the pick-up because the rows' callbacks hold indexes into the list as it
// was built. A second tap before the rebuild could reach a different mail.
void UIFormMailbox::collectOne(int index) {
    setTouchEnable(false);
    MailSystem::getInstance().pickupMail(index);
    rebuildLater(true);
}

// Does nothing at all, not even the pick-up, when the list control is missing. Touch comes back
// when the notice closes, which may be well after the rebuild.
void UIFormMailbox::collectAll() {
    if (!findChildByName<fw::UIListView>(getFormName(), "tb1")) return;
    setTouchEnable(false);
    MailSystem::getInstance().pickupAllMail();
    fw::UIBase* notice = fw::UIManager::getInstance().popUpFormByName("tips_7", false);
    if (notice) {
        std::weak_ptr<fw::NullClass> alive = lifeToken();
        notice->onExitDelegate += [this, alive](fw::UIBase*) {
            if (!alive.expired()) setTouchEnable(true);
        };
    }
    // Without the notice nothing would give the touch back: the rebuild does.
    rebuildLater(notice == nullptr);
}

// Deferred because a collect runs inside a button's touch callback, and clearing the list at once
// would remove the very row whose callback is still running.
void UIFormMailbox::rebuildLater(bool touchOnAfter) {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    engine::MainThreadQueue::getInstance().post([this, alive, touchOnAfter] {
        // Comes before the life check, so this refresh happens even if the form was closed in the
        // meantime.
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshOptionUITip", false);
        if (alive.expired()) return;
        if (auto* list = findChildByName<fw::UIListView>(getFormName(), "tb1")) {
            // Both the row nodes and the pool's data go before initUI sets up pool mode again with
            // the new count.
            if (list->getListView()) list->getListView()->removeAllItems();
            list->clearDataInPoolMode();
        }
        initUI();
        if (touchOnAfter) setTouchEnable(true);
    });
}

}  // namespace qel
