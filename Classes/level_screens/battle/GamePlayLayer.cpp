/*
 * Hosts one level run on screen: it owns the LevelController, mirrors its score, moves and targets
 * into the HUD form, and plays stars and combos. Start-up is a chain: init builds the controller
 * and opens the goal form, closing that form turns touch on and starts the tutorial, and then
 * either the lucky offer opens or the pre-level items are placed. The controller calls back
 * through the presenter methods at the end. Callbacks that can outlive the layer carry a weak life
 * token and test it before touching `this`. HUD elements are looked up by name on each use, and a
 * missing one skips its update.
 */
#include "level_screens/battle/GamePlayLayer.h"

#include <algorithm>
#include <cstdio>

#include "board/pieces/BoxSprite.h"
#include "board/play/Board.h"
#include "data/analytics/GameInfoStats.h"
#include "data/player/GameData.h"
#include "data/rundata/RDComboData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/core/Director.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/UserDefault.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/ProgressManager.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/teach/TeachManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/widgets/UILabel.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/LevelManager.h"
#include "engine/base/Log.h"
#include "level/Level.h"
#include "level_screens/hud/UIFormGame.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/ui/UIManager.h"

using namespace engine;

GamePlayLayer* GamePlayLayer::_instance = nullptr;

namespace {
// Not owned; while it is null, battleServices answers with its static default.
BattleServices* g_services = nullptr;
}

BattleServices& battleServices() {
    static BattleServices none;
    return g_services ? *g_services : none;
}

void installBattleServices(BattleServices* services) { g_services = services; }

GamePlayLayer* GamePlayLayer::create() {
    return createInit(new GamePlayLayer(), [](GamePlayLayer& l) { return l.init(); });
}

// The level must be in pendingLevel_ before init runs, because init chooses the controller's
// source by it. Without a pending level, as with create, the controller gets LevelManager's
// playingLevel.
GamePlayLayer* GamePlayLayer::createWithLevel(std::unique_ptr<Level> level) {
    return createInit(new GamePlayLayer(), [&](GamePlayLayer& l) {
        l.pendingLevel_ = std::move(level);
        return l.init();
    });
}

// The controller comes first, since the HUD refreshers read from it. An unreadable level returns
// false before any HUD work.
bool GamePlayLayer::init() {
    if (!Layer::init()) return false;
    lastClearedRow = 0;
    lastClearedCol = 0;
    // -1 means no piece was cleared yet, which onStarReached takes as having no starting point for
    // a star's flight.
    lastClearedSlot = -1;
    _instance = this;
    if (pendingLevel_)
        levelController = std::make_unique<LevelController>(std::move(pendingLevel_), this, this);
    else
        levelController = std::make_unique<LevelController>(LevelManager::getInstance()->playingLevel, this, this);
    if (!levelController->isValid()) {
        engine::logError("GamePlayLayer: the level cannot be read; no battle layer");
        return false;
    }
    initBattleuiForm();
    levelController->startLevel();
    // Touch stays off while the goal form is up; onGoalFormClosed turns it on.
    levelController->setBoardTouchEnable(false);
    initGoalForm();
    countEveryDayPlay();
    // The behaviour store may be absent. When it is there, both failure records of this level are
    // loaded.
    if (qel::RDBehaviorData* store = qel::UserBehaviorAnalyze::getInstance().getBehaviorData()) {
        const int n = levelController->levelNumber();
        store->loadEveryLevel<qel::RDGameTrait::LevelFailures>(n, qel::EVERY_LEVEL_FAIL);
        store->loadEveryLevel<qel::RDGameTrait::LevelFailures2>(n, qel::EVERY_LEVEL_FAIL_2);
    }
    return true;
}

GamePlayLayer::~GamePlayLayer() {
    // Cleared only if it still points here, so destroying an old layer does not unregister a newer
    // one.
    if (_instance == this) _instance = nullptr;
    fw::SoundManager::getInstance().setMusicVolume(0.5f);
    // These flags are static and would otherwise carry over into the next level's booster buttons.
    qel::UIFormPropButtonGroup::_isPopupForm = false;
    qel::UIFormPropButtonGroup::_isPopItemUse = false;
    battleServices().clearItemTeach();
    // Expires the life tokens before the controller goes, so a guarded callback that fires from
    // here on does nothing.
    life_.reset();
    levelController.reset();
    superTimeCandies.clear();
}

void GamePlayLayer::onExit() { Layer::onExit(); }

// ---- Small helpers ----

std::function<void()> GamePlayLayer::guarded(std::function<void()> fn) {
    // The closure keeps only a weak token: it does not prolong the layer's life, and it skips `fn`
    // once the layer is gone.
    std::weak_ptr<void> token = lifeToken();
    return [token, fn = std::move(fn)] {
        if (!token.expired()) fn();
    };
}

void GamePlayLayer::post(std::function<void()> fn) { fw::Tools::pushFunctionToTavoThread(guarded(std::move(fn))); }

// The wait is an action of this layer. A tag of 0 or more lets the caller find or stop it later; a
// negative one leaves the action's tag unset.
void GamePlayLayer::runAfter(float seconds, std::function<void()> fn, int tag) {
    Action* a = Sequence::create({DelayTime::create(seconds), CallFunc::create(std::move(fn))});
    if (tag >= 0) a->setTag(tag);
    runAction(a);
}

fw::UIBase* GamePlayLayer::hudForm() const {
    return fw::UIManager::getInstance().getFormContainerByName(kHudForm, -1);
}

// Null when either the form or the element is missing, so callers must test the result.
fw::UIBase* GamePlayLayer::hudElement(const std::string& name) const {
    fw::UIBase* form = hudForm();
    return form ? form->findChildByName(kHudForm, name) : nullptr;
}

namespace {

// The world position of a node's local origin.
Vec2 worldOrigin(const Node* n) { return n->convertToWorldSpace(Vec2()); }

// The 64 bytes are ample for two ints and a short format; snprintf would cut a longer text rather
// than overrun.
std::string formatText(const char* fmt, int a, int b) {
    char buf[64];
    std::snprintf(buf, sizeof buf, fmt, a, b);
    return buf;
}

}  // namespace

// ---- Set-up and level start ----

void GamePlayLayer::initBattleuiForm() {
    // The bar's pieces must be linked before updateScoreUI, which runs the current score through
    // them.
    initScoreProgressBar();
    updateMoveCountUI();
    updateScoreUI();
    updateTargetInfo();
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("updatePropsUI", true);
}

void GamePlayLayer::setAllTouchEnable(bool on) {
    if (levelController) levelController->setBoardTouchEnable(on);
}

void GamePlayLayer::countEveryDayPlay() {
    UserDefault& store = UserDefault::getInstance();
    const int n = store.getIntegerForKey("EveryDayPlayGameTimes", 0);
    // `n` is the count before this play, so the event goes out once, on the play that raises the
    // stored count from 4 to 5.
    if (n == 4) GameInfoStats::getInstance().statsEvent(19, 0);
    store.setIntegerForKey("EveryDayPlayGameTimes", n + 1);
}

void GamePlayLayer::initGoalForm() {
    fw::UIManager& ui = fw::UIManager::getInstance();
    fw::UIBase* goal = ui.popUpFormByName("goal", false);
    if (!goal) {
        // Without the goal form nothing would ever turn touch on: the level starts at once.
        engine::logError("GamePlayLayer: the goal form \"goal\" cannot be made; the level starts without it");
        // Calls the close handler directly, so the rest of the start-up chain still runs.
        onGoalFormClosed();
        return;
    }
    const int level = levelController ? levelController->levelNumber() : 0;
    // The else branch takes the registration back, so one made for a level with a guide does not
    // carry over to a level without.
    if (battleServices().hasGuide(level))
        ui.registerSkipOutActionElement("goal", "or1");
    else
        ui.unRegisterSkipOutActionElement("goal", "or1");
    if (fw::UIBase* holder = goal->findChildByName("goal", "tb1")) {
        std::vector<fw::UIBase*> entries = getTargetItemForms();
        for (fw::UIBase* e : entries) {
            e->setScale(0.f);
            e->runAction(ScaleTo::create(0.3f, 1.f));
            holder->addChild(e, 100);
        }
        // Two entries are spread 60 units to either side and get their own background; any other
        // number uses the common one.
        const bool two = entries.size() == 2;
        if (two) {
            entries[0]->setPositionX(entries[0]->getPositionX() - 60.f);
            entries[1]->setPositionX(entries[1]->getPositionX() + 60.f);
        }
        if (fw::UIBase* bg = goal->findChildByName("goal", two ? "or4" : "or3")) bg->setVisible(true);
    }
    // The form can close after the layer is gone, hence the token in front of `this`.
    goal->onExitDelegate += [token = lifeToken(), this](fw::UIBase*) {
        if (!token.expired()) onGoalFormClosed();
    };
}

void GamePlayLayer::onGoalFormClosed() {
    // Guards against a second close, which would place the pre-level items twice.
    if (goalClosed_) return;
    goalClosed_ = true;
    setAllTouchEnable(true);
    displayTargetByTopRight();
    if (fw::UIBase* form = hudForm()) {
        fw::UIManager& ui = fw::UIManager::getInstance();
        // Whatever was registered under this name is removed first, so that the refresh reaches
        // this layer. It leads to runLevelBeforeEvent, the step that is put off when the lucky
        // offer opens.
        ui.removeUIRefreshByNameFunction("RefreshForGamelayer");
        ui.registerUIRefreshFunctionWithName("RefreshForGamelayer", form, guarded([this] { runLevelBeforeEvent(); }));
    }
    runFuncBeforeLevelStart();
}

void GamePlayLayer::initTeach() {
    // The guide starts at most once in a layer's life, however often this is called.
    if (teachStarted) return;
    teachStarted = true;
    battleServices().doGuide(levelController ? levelController->levelNumber() : 0);
}

void GamePlayLayer::runFuncBeforeLevelStart() {
    // Must precede the test below, because starting the guide can set the current tutorial. A
    // negative value means that none runs, and the level goes straight on.
    initTeach();
    fw::TeachManager& teach = fw::TeachManager::getInstance();
    if (teach.getCurrentTeach() < 0) {
        if (!popLuckyShop()) runLevelBeforeEvent();
        return;
    }
    std::weak_ptr<void> token = lifeToken();
    teach.teachEndCallBack_ = [token, this] {
        fw::TeachManager::getInstance().teachEndCallBack_ = nullptr;
        if (token.expired()) return;
        // Once the tutorial ends, this polls every 0.1 seconds until no pop-up is open and the
        // board has settled, since items should not land on a moving board.
        schedule(
            [this](float) {
                if (fw::UIManager::getInstance().isPopUpFormExit()) return;
                if (levelController && !levelController->isSettled) return;
                // Stops the poll before going on, so the items are placed only once.
                unschedule("checkNoPopForm");
                if (!popLuckyShop()) runLevelBeforeEvent();
            },
            0.1f, "checkNoPopForm");
    };
}

void GamePlayLayer::funcBeforeLevelStart() {
    if (!popLuckyShop()) runLevelBeforeEvent();
}

// True means the offer is open and the caller must not place the items itself. It needs exactly 2
// failures in a row and more than 500 gold; with 500 or less the answer is false.
bool GamePlayLayer::popLuckyShop() {
    LevelManager* levels = LevelManager::getInstance();
    const int gold = GameData::getInstance()->gold;
    if (levels->continuousFailCount != 2 || gold <= 500) return false;
    fw::UIBase* offer = fw::UIManager::getInstance().popUpFormByName("lucky_shop", false);
    if (!offer) {
        // Reported as not opened, so the pre-level items are still placed and paid.
        engine::logError("GamePlayLayer: the lucky offer \"lucky_shop\" cannot be made");
        return false;
    }
    // 501 to 800 gold gives kind 0, 801 to 1000 gives kind 1, and more gives kind 2.
    const GamePropsType kind = gold <= 800 ? GamePropsType(0) : gold <= 1000 ? GamePropsType(1) : GamePropsType(2);
    battleServices().initLuckyShop(offer, kind);
    // With the count back at 0 the next call declines, so the offer does not return until two
    // further failures are counted.
    levels->continuousFailCount = 0;
    return true;
}

// The items go onto the board first and are settled afterwards. The id list is a copy, so changes
// to the manager's list during useProps do not disturb it.
void GamePlayLayer::runLevelBeforeEvent() {
    const std::vector<CandyAndTargetID> items = LevelManager::getInstance()->flyPropIds;
    useProps(items, 5, 0);
    battleServices().balanceEnterItem();
}

// ---- Score bar and stars ----

void GamePlayLayer::initScoreProgressBar() {
    ProgressManager& bars = fw::SingletonT<ProgressManager>::getInstance();
    // Reset for every level: a score never walks the pieces of an earlier level.
    bars.setStartProgress(nullptr);
    if (!levelController || !levelController->level) return;
    const std::vector<int32_t>& s = levelController->level->starScores;
    // Each piece covers the span between neighbouring scores, so equal or falling scores would
    // leave one with an empty or negative range. Scores 1000, 1000, 3000 are refused for that
    // reason.
    if (s.size() < 3 || s[0] <= 0 || s[1] <= s[0] || s[2] <= s[1]) {
        engine::logError("GamePlayLayer: level %d has star scores that do not increase from above 0; no score bar",
                         levelController->levelNumber());
        return;
    }
    struct Piece {
        const char* image;
        int low, high, star;
        const char* mark;
        const char* holder;
        int unfold;
    };
    // With star scores 1000, 3000 and 6000 the pieces cover 0 to 1000, 1000 to 3000 and 3000 to
    // 6000, each starting where the one before ends.
    const Piece pieces[3] = {{"img/bar1.png", 0, s[0], 1, "or10", "or15", 0},
                             {"img/bar2.png", s[0], s[1], 2, "or11", "or16", 0},
                             {"img/bar3.png", s[1], s[2], 3, "or12", "or17", 1}};
    fw::IProgress* previous = nullptr;
    fw::IProgress* first = nullptr;
    for (int i = 0; i < 3; ++i) {
        const Piece& p = pieces[i];
        fw::UIBase* mark = hudElement(p.mark);
        const int star = p.star;
        std::weak_ptr<void> token = lifeToken();
        // Holds a reference for the callback, which may fire after the HUD has let go of the mark.
        RefPtr<fw::UIBase> heldMark(mark);
        fw::IProgress* piece = bars.create(fw::PROGRESS_BAR, p.image, p.low, p.high,
                                           [token, this, star, heldMark] {
                                               if (!token.expired()) onStarReached(star, heldMark.get());
                                           },
                                           nullptr);
        fw::UIBase* holder = hudElement(p.holder);
        if (!piece || !holder) {
            // A missing piece breaks the chain: the next one is not linked to an earlier piece.
            previous = nullptr;
            continue;
        }
        holder->addChild(piece);
        piece->initWithType(0, p.unfold);
        if (i == 0) first = piece;
        else if (previous) previous->setNextHandler(piece);
        previous = piece;
    }
    // The chain is handed over only when it is linked; if the first piece is missing, the start
    // stays null.
    bars.setStartProgress(first);
}

void GamePlayLayer::updateScoreProgressBar() {
    if (levelController) fw::SingletonT<ProgressManager>::getInstance().Run(levelController->score);
}

// Runs when a bar piece fills. The star is recorded before any test of what can be shown, so a
// missing effect or HUD mark does not cost the player a star.
void GamePlayLayer::onStarReached(int star, fw::UIBase* mark) {
    if (!levelController) return;
    levelController->stars = std::max(levelController->stars, star);
    if (!mark || lastClearedSlot < 0) return;
    Board* board = levelController->currentBoard();
    Scene* scene = Director::getInstance().getRunningScene();
    if (!board || !scene) return;
    fw::ParticleGroup* fx = fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("xbs_guanqia_xing");
    if (!fx) return;
    std::weak_ptr<void> token = lifeToken();
    fx->schedule(
        [fx, token, this](float) {
            // The token is tested first, because the rest of the condition reads a member through
            // `this`. The effect hangs on the scene and can outlive the layer.
            const bool gone = token.expired();
            if (gone || (levelController && levelController->isSettleSkipped) ||
                fw::UIManager::getInstance().isPopUpFormExit()) {
                fx->setVisible(false);
                fx->unschedule("checkflystar");
            }
        },
        "checkflystar");
    // Centre of the last cleared cell: cells are 76 units wide, so column 3, row 0 gives (266, 38)
    // on the board. It is converted to world space because the effect is added to the scene, not
    // to the board.
    fx->setPosition(board->convertToWorldSpace(
        Vec2(float(lastClearedCol) * 76.f + 38.f, float(lastClearedRow) * 76.f + 38.f)));
    scene->addChild(fx, 4001);
    RefPtr<fw::UIBase> heldMark(mark);
    // Shared by both callers of `arrive`, the flight's end and the timer below, so that sound and
    // mark come only once.
    auto shown = std::make_shared<bool>(false);
    std::function<void()> arrive = [heldMark, shown] {
        if (*shown) return;
        *shown = true;
        fw::SoundManager::getInstance().playSound("sounds/battle_star_get.mp3");
        heldMark->setVisible(true);
    };
    // Waits 0.7 seconds and flies for 0.7, arriving at 1.4, just ahead of the fallback at 1.45.
    fx->runAction(Sequence::create(
        {DelayTime::create(0.7f), MoveTo::create(0.7f, worldOrigin(mark)), CallFunc::create(arrive)}));
    // The star's effect may end, and leave the scene with its flight, before it arrives: the mark is shown
    // all the same.
    runAfter(1.45f, arrive);
}

// ---- HUD refreshers ----

void GamePlayLayer::updateMoveCountUI() {
    if (!levelController) return;
    auto* label = dynamic_cast<fw::UILabelBase*>(hudElement("tb7"));
    if (!label) return;
    label->setString(levelController->movesLeft);
    // From 6 moves up, or once the level is ending, the warning pulse is stopped. The scale is set
    // back because the pulse can be interrupted at any size.
    if (levelController->isLevelEnding || levelController->movesLeft >= 6) {
        label->setScale(1.f);
        label->stopAllActions();
    }
}

void GamePlayLayer::updateScoreUI() {
    if (!levelController) return;
    auto* label = dynamic_cast<fw::UILabelBase*>(hudElement("tb5"));
    if (!label) return;
    label->setString(levelController->score);
    // Running the chain can fill a piece and so call onStarReached from within this refresh.
    fw::SingletonT<ProgressManager>::getInstance().Run(levelController->score);
}

void GamePlayLayer::updateTargetInfo() {
    if (!levelController) return;
    fw::UIBase* holder = hudElement("tb6");
    if (!holder) return;
    for (size_t i = 0; i < levelController->targets.size(); ++i) {
        const LevelTarget& t = levelController->targets[i];
        // The tag is the target's index, given in displayTargetByTopRight. Until that has run
        // there is no such child and the target is skipped.
        auto* entry = dynamic_cast<fw::UIBase*>(holder->getChildByTag(int(i)));
        if (!entry) continue;
        auto* count = dynamic_cast<fw::UILabelBase*>(entry->findChildByName("it_ls_b", "tb2"));
        fw::UIBase* done = entry->findChildByName("it_ls_b", "or3");
        if (!count || !done) continue;
        // Capped so that an overshoot is not displayed: 12 collected of 10 leaves 0 to go, not -2.
        const int got = std::min(t.collected, t.required);
        // The score goal shows progress as "got/required", the others count down what is left.
        if (t.type == candy::kScoreTarget)
            count->setString(formatText("%d/%d", got, t.required));
        else
            count->setString(t.required - got);
        if (t.collected >= t.required) {
            done->setVisible(true);
            count->setVisible(false);
        }
    }
}

// Each returned node carries an extra reference that the caller must release.
std::vector<Node*> GamePlayLayer::createTargetsSprites() {
    std::vector<Node*> out;
    if (!levelController) return out;
    auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
    for (const LevelTarget& t : levelController->targets) {
        Node* n = nullptr;
        // Type 100 is shown by its element's animation; other types use a picture named after the
        // type number.
        if (t.type == 100) {
            const qel::Element* e = elements ? elements->getElementByType(100) : nullptr;
            if (!e) continue;
            n = fw::AniPlayer::create(e->animation);
        } else {
            char path[48];
            std::snprintf(path, sizeof path, "img/goal_%d.png", t.type);
            n = Sprite::create(path);
            if (!n) engine::logError("GamePlayLayer: the goal picture \"%s\" is missing", path);
        }
        if (!n) n = Node::create();  // the entry still shows its count
        // Keeps the node alive until getTargetItemForms has attached it or given it up.
        n->retain();
        out.push_back(n);
    }
    return out;
}

// Builds one entry form for each picture and shows the full required number. The caller attaches
// the forms and sets their scale and tag.
std::vector<fw::UIBase*> GamePlayLayer::getTargetItemForms() {
    std::vector<fw::UIBase*> forms;
    std::vector<Node*> sprites = createTargetsSprites();
    fw::UIManager& ui = fw::UIManager::getInstance();
    for (size_t i = 0; i < sprites.size(); ++i) {
        fw::UIBase* form = ui.createFormByName("it_ls_b", true);
        if (!form) {
            engine::logError("GamePlayLayer: the target entry \"it_ls_b\" cannot be made");
            continue;
        }
        if (fw::UIBase* pic = form->findChildByName("it_ls_b", "tb1")) {
            // getTargetItemImage finds the picture again by this tag.
            sprites[i]->setTag(123);
            sprites[i]->setPosition(pic->getContentSize().width / 2.f, pic->getContentSize().height / 2.f);
            pic->addChild(sprites[i], 5);
        }
        if (auto* count = dynamic_cast<fw::UILabelBase*>(form->findChildByName("it_ls_b", "tb2")))
            if (i < levelController->targets.size()) count->setString(levelController->targets[i].required);
        forms.push_back(form);
    }
    // Drops the references from createTargetsSprites. Attached pictures live on through their
    // parent; the others are freed.
    for (Node* n : sprites) n->release();
    return forms;
}

void GamePlayLayer::displayTargetByTopRight() {
    fw::UIBase* holder = hudElement("tb6");
    if (!holder) return;
    // Old entries must go first, or two children could answer to the same index tag.
    holder->removeAllChildren();
    std::vector<fw::UIBase*> entries = getTargetItemForms();
    for (size_t i = 0; i < entries.size(); ++i) {
        fw::UIBase* e = entries[i];
        e->setScale(0.8f);
        e->setTag(int(i));
        holder->addChild(e);
        // Hidden at the start; the updateTargetInfo call at the end shows it again for goals
        // already met.
        if (fw::UIBase* done = e->findChildByName("it_ls_b", "or3")) done->setVisible(false);
    }
    if (entries.size() == 2) {
        entries[0]->setPositionX(entries[0]->getPositionX() - 40.f);
        entries[1]->setPositionX(entries[1]->getPositionX() + 40.f);
    }
    updateTargetInfo();
}

Node* GamePlayLayer::getTargetItemImage(int i) const {
    fw::UIBase* holder = hudElement("tb6");
    if (!holder) return nullptr;
    auto* entry = dynamic_cast<fw::UIBase*>(holder->getChildByTag(i));
    if (!entry) return nullptr;
    fw::UIBase* pic = entry->findChildByName("it_ls_b", "tb1");
    return pic ? pic->getChildByTag(123) : nullptr;
}

void GamePlayLayer::playComboAnimation(int combo) {
    if (!levelController || levelController->isLevelEnding || combo < 3) return;
    // Combos 3, 4, 5 and 6 map to kinds 0 to 3, and 7 or more to kind 4.
    const int kind = combo <= 6 ? combo - 3 : 4;
    auto* table = qel::RunDataManager::getInstance().getTable<qel::RDComboData>(qel::RunDataManager::COMBO);
    const qel::Combo* record = table ? table->getComboByType(kind) : nullptr;
    if (!record) return;
    lastComboKind = kind;
    fw::AniPlayer* ani = fw::AniPlayer::create(record->animation);
    // Counting starts over once a combo has been announced, even if its animation cannot be made.
    // Without a table record the count is left alone.
    levelController->combo = 0;
    fw::SoundManager::getInstance().playSound(record->sound);
    if (!ani) return;
    if (fw::BaseAniPlayer* p = ani->getPlayer()) p->setPlayState(fw::ANI_PLAY_ONCE, true);
    const Vec2 centre = fw::GlobleConfig::getInstance().designCenter;
    ani->setPosition(centre.x, centre.y - 200.f);
    addChild(ani, 500);
    // The player runs this while it lives: it holds no reference on itself (no cycle).
    ani->setPlayOverFunction([ani](void*) {
        // This runs inside the player's own callback, where removing the node could destroy the
        // player under its own feet. The removal is queued, and `held` keeps the node alive until
        // then.
        RefPtr<Node> held(ani);
        fw::Tools::pushFunctionToTavoThread([held] { held->removeFromParent(); });
    });
}

void GamePlayLayer::changeEmoji(EmojiState state) { (void)state; }

// Remembers the cell from which the next star takes off. A piece without a board counts as slot 0,
// which still marks that something was cleared.
void GamePlayLayer::pieceCleared(BoxSprite& piece) {
    lastClearedRow = piece.row;
    lastClearedCol = piece.col;
    lastClearedSlot = piece.getBoard() ? piece.getBoard()->slot() : 0;
}

// Hints wait while a tutorial runs or a pop-up is open.
bool GamePlayLayer::isHintBlocked() const {
    return fw::TeachManager::getInstance().getCurrentTeach() >= 0 || fw::UIManager::getInstance().isPopUpFormExit();
}

// ---- LevelPresenter: the level run tells the layer ----

void GamePlayLayer::updateMoveCountUI(LevelController&) { updateMoveCountUI(); }
void GamePlayLayer::updateScoreUI(LevelController&) { updateScoreUI(); }
void GamePlayLayer::updateTargetInfo(LevelController&) { updateTargetInfo(); }
// The stars come from the score bar's pieces when they fill (the logic has counted them already).
void GamePlayLayer::starReached(LevelController&, int) {}
void GamePlayLayer::playComboAnimation(LevelController&, int combo) { playComboAnimation(combo); }
void GamePlayLayer::showWin(LevelController&) { showWin(); }
void GamePlayLayer::processSuperTime(LevelController&) { processSuperTime(); }
void GamePlayLayer::changeSkipSettleBtnState(LevelController&, bool on) { changeSkipSettleBtnState(on); }
void GamePlayLayer::showWinLayer(LevelController&) { showWinLayer(); }
void GamePlayLayer::showMoreForm(LevelController&) { showMoreForm(); }
void GamePlayLayer::showFailFormByShuffle(LevelController&) { showFailFormByShuffle(); }
// Five moves left: the worried face, the warning mark and the pulse of the moves (editor action 480),
// which updateMoveCountUI ends.
void GamePlayLayer::lowMovesWarning(LevelController&) {
    changeEmoji(EMOJI_WORRIED);
    if (fw::UIBase* mark = hudElement("or37")) mark->setVisible(true);
    fw::UIBase* moves = hudElement("tb7");
    if (!moves) return;
    // Runs a clone because the manager's action is a shared template, and a running action holds
    // its own target and progress.
    if (Action* pulse = fw::TavoActionDataManager::getInstance().getGameActionBy(480)) moves->runAction(pulse->clone());
}
// The last move is spent: the booster buttons take no clicks until the out-of-moves offer is up.
void GamePlayLayer::movesExhausted(LevelController&) { qel::UIFormPropButtonGroup::_isPopupForm = true; }

void GamePlayLayer::promptItem(LevelController&) {
    if (auto* hud = fw::UIManager::getInstance().getFormByName<qel::UIFormGame>(kHudForm, 0)) hud->promptItem();
}
