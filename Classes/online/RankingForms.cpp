/*
 * Fills the ranking forms and their rows from the records RankManager keeps, and scrolls a long
 * list with few row nodes. UIFormRanking builds the list in its constructor: empty widgets give
 * each slot its place, and pooled RankingItem rows are laid over the slots near the view. A scroll
 * event runs through updateListview and updateListviewItem to placeInSlot, which moves a row and
 * has initNode refill it. The smaller forms write a record or the local progress into labels found
 * by name. Lookups that find no control are skipped, so a layout without one loses only that part.
 */
#include "online/RankingForms.h"

#include <cctype>

#include "common/StartupConfig.h"
#include "data/player/GameData.h"
#include "data/player/LevelManager.h"
#include "data/types/RewardTypes.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/skeleton/Skeleton.h"
#include "engine/ui/ListView.h"
#include "qelCore/animation/Spine.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "ui/CommonTools.h"

namespace {

constexpr const char* kForm = "ranking";
// Has to equal the size initMember gives pool_ (12 + 2), because slots pick their row with i %
// kPool.
constexpr int kPool = 14;

// The casts matter: std::isalpha is undefined for a negative char. Two letters only also means
// that no slash or dot from a record reaches the picture path.
bool isCountryCode(const std::string& code) {
    return code.size() == 2 && std::isalpha(static_cast<unsigned char>(code[0])) &&
           std::isalpha(static_cast<unsigned char>(code[1]));
}

// A flag picture of the assets, or null.
engine::Sprite* flagSprite(const std::string& code) {
    if (!isCountryCode(code)) return nullptr;
    const std::string path = "flag/" + code + "@2x.png";
    if (!engine::FileUtils::getInstance().isFileExist(path)) return nullptr;
    return engine::Sprite::create(path);
}

}  // namespace

// ---- RankingItem -----------------------------------------------------------------------------------

RankingItem* RankingItem::create() { return engine::createInit(new RankingItem(), &RankingItem::init); }

bool RankingItem::init() { return engine::Node::init(); }

// Gives null before initNode has built the control, so the setters below do nothing on a row that
// was never filled.
fw::UIBase* RankingItem::find(const std::string& element) const {
    return control_ ? control_->findChildByName(kForm, element) : nullptr;
}

void RankingItem::showUI(const std::string& element, bool visible) {
    if (fw::UIBase* e = find(element)) e->setVisible(visible);
}

void RankingItem::setText(const std::string& element, const std::string& text) {
    if (auto* label = dynamic_cast<fw::UILabelBase*>(find(element))) label->setString(text);
}

void RankingItem::changeAni(const std::string& element, int action) {
    if (fw::UIBase* e = find(element)) qel::CommonTools::changeAniAction(e, action);
}

// The callback is set even when touch is off; enabled alone decides whether the button reacts. A
// touch only writes a log line and leaves the record's lauds as they are.
void RankingItem::regesterLaudBtn(const std::string& element, bool enabled) {
    auto* button = dynamic_cast<fw::UIButton*>(find(element));
    if (!button) return;
    button->setEnableUserTouch(enabled);
    button->setTouchEndCallback([](fw::UIBase*) { engine::log("--laud---"); });
}

void RankingItem::changeCountry(const std::string& element, const std::string& code) {
    fw::UIBase* e = find(element);
    if (!e) return;
    // The old flag goes before the new one is looked up, so a code without a picture leaves the
    // row with no flag instead of the flag of the record it showed before.
    if (engine::Node* old = e->getChildByName("country")) {
        old->setName("old");
        old->removeFromParent();
    }
    if (engine::Sprite* flag = flagSprite(code)) {
        flag->setName("country");
        e->addChild(flag);
    }
}

void RankingItem::initNode(int index) {
    // The control is built once and kept, so the first index fixes the row's kind for good. first_
    // starts at 0 and pooled rows start at 1 or more, and updateListviewItem keeps slot 0 away
    // from the pool, so no row needs the other kind later.
    if (!control_) {
        control_ = fw::UIManager::getInstance().createUIControlByName(kForm, index == 0 ? "or21" : "or28", true);
        if (!control_) {
            engine::logError("ranking: the row control %s is missing", index == 0 ? "or21" : "or28");
            return;
        }
        control_->setVisible(true);
        control_->setPosition(0, 0);
        addChild(control_);
        setContentSize(control_->getContentSize());
    }
    index_ = index;
    const std::vector<qel::RankInfo>& rows = qel::RankManager::getInstance().getRankList();
    // A pooled row moved to an index without its record shows nothing of the row it was before.
    if (index < 0 || index >= static_cast<int>(rows.size()) || rows[index].rankIdx != index + 1) {
        control_->setVisible(false);
        return;
    }
    const qel::RankInfo& r = rows[index];
    control_->setVisible(true);
    const bool mine = r.userId == qel::RankManager::getInstance().getUserInfo().userId;
    // The control carries one set of elements for the player's own record and another for everyone
    // else's; pick names the one that applies to this record.
    auto pick = [mine](const char* own, const char* other) { return std::string(mine ? own : other); };
    showUI(pick("or39", "or35"), index == 0);
    showUI(pick("or42", "or41"), index != 0);
    const std::string rank = pick("tb26", "tb25");
    setText(rank, std::to_string(index + 1));
    // Second and third place (index 1 and 2) hide the number and show "or40" further down, with
    // action 5 or 6. First place keeps its number: index 0 gives "1".
    showUI(rank, index != 1 && index != 2);
    for (const char* n : mine ? std::vector<const char*>{"tb17", "tb21"} : std::vector<const char*>{"tb9", "tb13"})
        setText(n, r.nickname);
    for (const char* n : mine ? std::vector<const char*>{"tb18", "tb22"} : std::vector<const char*>{"tb10", "tb14"})
        setText(n, std::to_string(r.unlockLevel));
    for (const char* n : mine ? std::vector<const char*>{"tb19", "tb23"} : std::vector<const char*>{"tb11", "tb15"})
        setText(n, std::to_string(r.stars));
    for (const char* n : mine ? std::vector<const char*>{"tb20", "tb24"} : std::vector<const char*>{"tb12", "tb16"}) {
        setText(n, std::to_string(r.lauds));
        // Zero lauds hide the label. Since a pooled row is reused, this also has to switch it back
        // on for the next record that has some.
        showUI(n, r.lauds > 0);
    }
    showUI("or40", index == 1 || index == 2);
    if (index == 1) changeAni("or40", 5);
    if (index == 2) changeAni("or40", 6);
    // "bt13" and "bt14" react on first place only, "bt15" and "bt16" on any rank. On the player's
    // own row all four are off.
    regesterLaudBtn("bt13", !mine && index == 0);
    regesterLaudBtn("bt15", !mine);
    regesterLaudBtn("bt14", !mine && index == 0);
    regesterLaudBtn("bt16", !mine);
    changeCountry("or26", r.country);
    changeCountry("or33", r.country);
}

namespace qel {

// ---- UIFormRanking ---------------------------------------------------------------------------------

UIFormRanking::UIFormRanking(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormRanking::~UIFormRanking() {
    // Gives back the references taken in initMember. first_ may still be null here, so it is
    // tested.
    if (first_) first_->release();
    for (RankingItem* row : pool_) row->release();
}

fw::UIBase* UIFormRanking::element(const std::string& name) { return findChildByName(getFormName(), name); }

void UIFormRanking::initUI() {
    const char* buttons[3][3] = {{"bt1", "bt5", "bt8"}, {"bt2", "bt6", "bt9"}, {"bt3", "bt7", "bt10"}};
    for (int tab = 0; tab < 3; ++tab)
        for (const char* b : buttons[tab]) registerCheckoutBtn(b, static_cast<RankForm>(tab));
    initListview();
}

void UIFormRanking::registerCheckoutBtn(const std::string& name, RankForm tab) {
    auto* button = dynamic_cast<fw::UIButton*>(element(name));
    if (!button) return;
    // The button's callback holds a bare this, so it first checks the form's life token and does
    // nothing once that has expired.
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    button->setTouchEndCallback([this, alive, tab](fw::UIBase*) {
        if (!alive.expired()) checkoutRank(tab, true);
    });
}

void UIFormRanking::showRankForm(const std::string& name, bool show) {
    fw::UIBase* e = element(name);
    if (!e) return;
    e->setVisible(show);
    // The shown panel is also lifted above its hidden siblings, 1 against -1.
    e->setLocalZOrder(show ? 1 : -1);
}

void UIFormRanking::checkoutRank(int tab, bool show) {
    // tab_ starts as Rank0, so asking for tab 0 on a new form returns here and leaves the panels
    // as the layout has them.
    if (tab == tab_) return;
    for (const char* panel : {"or15", "or16", "or17"}) showRankForm(panel, false);
    const char* panels[3] = {"or15", "or16", "or17"};
    // A tab outside 0..2 leaves all three panels hidden, and is still remembered as the current
    // one.
    if (tab >= 0 && tab < 3) showRankForm(panels[tab], show);
    tab_ = tab;
}

// Makes the first-place row and the pool. Meant to run once per form, since each run raises
// poolCount_ by 2 and appends that many more rows. The retained references keep the rows alive
// while they are outside the list or change parent.
void UIFormRanking::initMember() {
    first_ = RankingItem::create();
    first_->retain();
    first_->initNode(0);
    poolCount_ = static_cast<int8_t>(poolCount_ + 2);
    for (int k = 0; k < poolCount_; ++k) {
        RankingItem* row = RankingItem::create();
        row->retain();
        // pool_[k] is first filled for index k + 1, so each pooled row gets the ordinary control
        // and a content size. The slot it really serves is decided later by placeInSlot.
        row->initNode(k + 1);
        pool_.push_back(row);
    }
    rowSize_ = pool_.empty() ? engine::Size() : pool_[0]->getContentSize();
    // The wider of the two row kinds sets the width of the slots.
    if (first_->getContentSize().width > rowSize_.width) rowSize_.width = first_->getContentSize().width;
}

// Puts a pooled row over a slot's empty widget and refills it for that slot. The list index and
// the ranking index are the same number, so slot 5 shows rows[5], the sixth place. The widget must
// already be laid out, because its position is copied.
void UIFormRanking::placeInSlot(RankingItem* row, int slot, int z) {
    engine::ui::Widget* item = list_->getItem(slot);
    if (!item) return;
    // A row already in the inner container changes only its z order, which spares removing and
    // adding it on each scroll step.
    if (row->getParent() != list_->getInnerContainer()) {
        row->removeFromParent();
        list_->addChild(row, z);
    } else {
        row->setLocalZOrder(z);
    }
    const engine::Vec2 at = item->getPosition();
    row->setPosition(at.x, at.y - rowSize_.height / 2);
    row->initNode(slot);
}

void UIFormRanking::initListview() {
    initMember();
    fw::UIBase* holder = element("tb1");
    if (!holder) {
        engine::logError("ranking: the list holder tb1 is missing");
        return;
    }
    list_ = engine::ui::ListView::create();
    list_->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list_->setScrollBarEnabled(false);
    holder->addChild(list_, 1);
    const engine::Size firstSize = first_->getContentSize();
    // The items are blank placeholders: they give the list its length and the positions, while the
    // visible rows are separate children laid over them.
    auto addItem = [this](const engine::Size& size) {
        engine::ui::Widget* item = engine::ui::Widget::create();
        item->setContentSize(size);
        list_->pushBackCustomItem(item);
    };
    addItem(firstSize);
    for (int i = 0; i < slotCount_; ++i) addItem(rowSize_);
    list_->setBounceEnabled(true);
    list_->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // One first-place item plus 99 ordinary slots: with heights of 200 and 100, for example, the
    // inner container is 200 + 99 * 100 = 10100 high.
    list_->setInnerContainerSize(engine::Size(firstSize.width, firstSize.height + slotCount_ * rowSize_.height));
    list_->setContentSize(engine::Size(firstSize.width, holder->getContentSize().height));
    if (StartupConfig::getInstance().getResolutionType() != StartupConfig::kResolution2) {
        // Shifts the list by half of what the window has over the design height: 1600 against 1280
        // gives 160.
        const float windowHeight = engine::Director::getInstance().getWinSize().height;
        list_->setPositionY((windowHeight - fw::GlobleConfig::getInstance().designSize.height) / 2);
    }
    // The item positions read below come from this layout, so it has to run before any row is
    // placed.
    list_->forceDoLayout();
    list_->jumpToTop();
    list_->stopAutoScroll();
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // Added after jumpToTop, so setting the start position does not ask for a refill before the
    // pool is in place.
    list_->addEventListener(
        [this, alive](engine::Ref*, engine::ui::ScrollView::EventType type) {
            if (!alive.expired() && type == engine::ui::ScrollView::EventType::CONTAINER_MOVED) updateListview();
        });
    // First place stays at its own item, above the pooled rows.
    if (engine::ui::Widget* item0 = list_->getItem(0)) {
        list_->addChild(first_, 100);
        first_->setPosition(item0->getPosition().x, item0->getPosition().y - rowSize_.height / 2);
    }
    // Slots 1 to 13 take pool_[1] to pool_[13] and slot 14 takes pool_[0]. updateListviewItem uses
    // the same remainder, so a slot gets the same row each time it is filled.
    for (int j = 1; j <= kPool && j <= slotCount_; ++j) placeInSlot(pool_[j % kPool], j, 0);
    auto indexOf = [this](engine::ui::Widget* w) { return w ? static_cast<int>(list_->getIndex(w)) : 0; };
    initialTop_ = lastTop_ = indexOf(list_->getTopmostItemInCurrentView());
    initialBottom_ = lastBottom_ = indexOf(list_->getBottommostItemInCurrentView());
}

// Refills only when the topmost visible item changes; movement within one item costs just the two
// lookups.
void UIFormRanking::updateListview() {
    if (!list_) return;
    auto indexOf = [this](engine::ui::Widget* w) { return w ? static_cast<int>(list_->getIndex(w)) : 0; };
    const int top = indexOf(list_->getTopmostItemInCurrentView());
    const int bottom = indexOf(list_->getBottommostItemInCurrentView());
    // Equal marks, such as 0 and 0 when no item was in view at set-up, are taken anew. The top
    // then matches, so this call refills nothing and the next change of the top item does.
    if (lastTop_ == lastBottom_) {
        lastTop_ = top;
        lastBottom_ = bottom;
    }
    // One slot more on each side, so a row is filled before it scrolls into view. With items 5 to
    // 12 in view, slots 4 to 13 are filled.
    if (top != lastTop_) updateListviewItem(top - 1, bottom + 1);
    lastTop_ = top;
}

void UIFormRanking::updateListviewItem(int from, int to) {
    if (!list_) return;
    // Rows left out of this refill drop to 0, below those placed now, which get 1 and up. With at
    // most 14 rows that stays under first_ at 100.
    for (RankingItem* row : pool_) row->setLocalZOrder(0);
    // A refill never spans more slots than the pool holds, so no row is placed twice.
    if (to - from + 1 > kPool) to = from + kPool - 1;
    int z = 1;
    for (int i = from; i <= to; ++i) {
        // Slot 0 belongs to first_, and the neighbours asked for at either end of the list may not
        // exist.
        if (i <= 0 || i > slotCount_) continue;
        placeInSlot(pool_[i % kPool], i, z++);
    }
}

void UIFormRanking::updateNodeInfo(RankingItem* node, int index) {
    if (node) node->initNode(index);
}

// ---- the other ranking forms -------------------------------------------------------------------------

UIFormRankChange::UIFormRankChange(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

void UIFormRankChange::initUI() {
    fw::UIBase* holder = findChildByName(getFormName(), "or2");
    if (!holder) return;
    fw::Spine* skeleton = fw::Spine::create("xbs_ph_s");
    if (!skeleton) return;
    skeleton->setAnimation(0, "xbs_ph_s6", false);
    holder->addChild(skeleton);
    // Tag 10011 is how the scheduled function finds the group again. It looks up group and bone at
    // each run and does nothing while either is missing.
    if (fw::ParticleGroup* group = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("test_xbs_ph_s_zsr"))
        skeleton->addChild(group, 0, 10011);
    // The particles ride on the frame bone; the skeleton is the target, so the function goes with it.
    engine::Director::getInstance().getScheduler()->schedule(
        [skeleton](float) {
            engine::Bone* bone = skeleton->findBone("dbs_phs_kuang");
            engine::Node* group = skeleton->getChildByTag(10011);
            // A Spine bone's world position is relative to its skeleton, and the group is a child
            // of that skeleton, so the values can be used as they are.
            if (bone && group) group->setPosition(bone->getWorldX(), bone->getWorldY());
        },
        skeleton, 0.f, false, "test_xbs_ph_s_zsr");
}

// Leaves the card unfilled; the owner has to call initUI with a record.
UIFormRankPlayerInfo::UIFormRankPlayerInfo(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {}

void UIFormRankPlayerInfo::initUI(const RankInfo& record) {
    auto text = [this](const char* name, const std::string& value) {
        if (auto* label = findChildByName<fw::UILabelBase>(getFormName(), name)) label->setString(value);
    };
    text("tb2", record.nickname);
    text("tb3", std::to_string(record.lauds));
    text("tb5", std::to_string(record.unlockLevel));
    text("tb7", std::to_string(record.towerLevel));
    text("tb9", std::to_string(record.stars));
    // Only the card whose user id is the player's own shows the rename button.
    registerRenameBtn("bt2", record.userId == RankManager::getInstance().getUserInfo().userId);
    if (fw::UIBase* holder = findChildByName(getFormName(), "or7")) {
        if (engine::Sprite* flag = flagSprite(record.country)) holder->addChild(flag);
    }
}

void UIFormRankPlayerInfo::registerRenameBtn(const std::string& element, bool mine) {
    auto* button = findChildByName<fw::UIButton>(getFormName(), element);
    if (!button) return;
    button->setVisible(mine);
    button->setEnableUserTouch(mine);
    button->setTouchEndCallback([](fw::UIBase*) { engine::log("--rename-nickname--"); });
}

void UIFormRankPlayerInfo::initItem(fw::UIBase* item, int index, bool selected) {
    // Index -1 stands for no item and leaves the mark untouched.
    if (!item || index == -1) return;
    if (fw::UIBase* mark = item->findChildByName(getFormName(), "or3")) mark->setVisible(selected);
}

UIFormRankDataConflict::UIFormRankDataConflict(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {
    initUI();
}

void UIFormRankDataConflict::initUI() {
    auto text = [this](const char* name, int value) {
        if (auto* label = findChildByName<fw::UILabelBase>(getFormName(), name)) label->setString(std::to_string(value));
    };
    const RankInfo& server = RankManager::getInstance().getUserInfo();
    LevelManager* levels = LevelManager::getInstance();
    GameData* data = GameData::getInstance();
    // "tb7" and "tb8" take the local progress, "tb9" to "tb11" the server record. A manager that
    // is not there counts as 0.
    text("tb7", levels ? levels->currentLevel : 0);
    text("tb8", data ? data->gold : 0);
    text("tb9", server.unlockLevel);
    // The items map may lack a number, which counts as 0; find is used because the record is const
    // and must not gain entries.
    auto count = [&server](int item) {
        auto it = server.items.find(item);
        return it == server.items.end() ? 0 : it->second;
    };
    text("tb10", count(ITEM_GOLD));
    int boosters = 0;
    // Adds nine item numbers and leaves out 7 to 10. Counts of 2 for item 1 and 3 for item 11,
    // with no others, give 5.
    for (int item : {1, 2, 3, 4, 5, 6, 11, 12, 13}) boosters += count(item);
    text("tb11", boosters);
}

UIFormRankPortraits::UIFormRankPortraits(fw::CustomControlCreateFuncParameters&& params)
    : CreateSimpleT(std::move(params)) {}

UIFormRankFBGift::UIFormRankFBGift(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {}

}  // namespace qel
