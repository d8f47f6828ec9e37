#pragma once
// The battle layer: the engine layer of one running level. It owns the level's run controller, is its
// presenter (the HUD values, the combo praise, the end-of-level hand-offs), and runs what the level shows
// around the board: the goal form, the tutorial hand-off, the lucky-shop offer, the pre-level items, the
// moves, score and target displays, the score bar with its star callbacks, the win celebration, the
// end-of-level bonus (super time and the firing of the specials left), and the out-of-moves and failed
// forms.
//
// The HUD form "battleui_b" holds the layer under its element "tb1". The logic (targets, moves, stars)
// stays in the controller; this class only shows and hands off.
//
// Life: `_instance` is the layer of the running level; the destructor clears it. Every delayed call,
// timer or callback that can outlive the layer (a node on the running scene, a posted step, a form's
// exit delegate) holds the layer's life token and checks it before it touches the layer.
//
// The booster methods of the class (buttons, aiming, item flights) live in their own source file.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "board/play/BoosterServices.h"
#include "board/play/LevelController.h"
#include "board/play/LevelPresenter.h"
#include "engine/base/RefVector.h"
#include "engine/core/Scene.h"
#include "engine/events/EventListener.h"
#include "level/CandyAndTargetID.h"

namespace engine {
class Sprite;
}
namespace fw {
class UIBase;
}
class BoxSprite;
class Level;

class GamePlayLayer : public engine::Layer, public LevelPresenter, public BoosterServices {
public:
    // The order in which the specials left on the board fire at the end of a won level (row 0 is the
    // bottom row, column 0 the left column).
    enum BoomType {
        BOOM_BOTTOM_UP_LEFT_RIGHT = 0,
        BOOM_TOP_DOWN_LEFT_RIGHT = 1,
        BOOM_BOTTOM_UP_RIGHT_LEFT = 2,
        BOOM_TOP_DOWN_RIGHT_LEFT = 3,
    };
    enum EmojiState { EMOJI_NORMAL = 0, EMOJI_HAPPY = 1, EMOJI_WORRIED = 2 };

    // The tag of the delayed start of the settlement on the layer.
    static constexpr int kSettleActionTag = 8766;
    // The tag of the add-moves burst on the running scene.
    static constexpr int kAddMoveBurstTag = 146781;
    // The level's HUD form.
    static constexpr const char* kHudForm = "battleui_b";

    // The layer of the running level, or null.
    static GamePlayLayer* _instance;

    // A new layer for the level being played (the level manager's), autoreleased; null on failure.
    static GamePlayLayer* create();
    // The same for a level already read (tests, the host).
    static GamePlayLayer* createWithLevel(std::unique_ptr<Level> level);
    ~GamePlayLayer() override;
    bool init() override;
    void onExit() override;

    // ---- Set-up and level start ----
    void initBattleuiForm();
    void setAllTouchEnable(bool on);
    void initGoalForm();
    // The step that runs once the goal form closed (or could not be made).
    void onGoalFormClosed();
    void runFuncBeforeLevelStart();
    void funcBeforeLevelStart();
    void initTeach();
    void runLevelBeforeEvent();
    // Opens the lucky booster offer after two failed attempts in a row with more than 500 gold; true
    // only when the offer form opened.
    static bool popLuckyShop();
    static void countEveryDayPlay();

    // ---- HUD ----
    void initScoreProgressBar();
    void updateScoreProgressBar();
    void updateMoveCountUI();
    void updateScoreUI();
    void updateTargetInfo();
    std::vector<engine::Node*> createTargetsSprites();
    std::vector<fw::UIBase*> getTargetItemForms();
    void displayTargetByTopRight();
    // The star callback: star n (1..3) reached, its mark on the HUD (may be null).
    void onStarReached(int star, fw::UIBase* mark);
    void playComboAnimation(int combo);
    void changeEmoji(EmojiState state);

    // ---- Win, super time, fail ----
    void showWin();
    void processAfterWin();
    void processSuperTime();
    void processForWinWithType(int type, float interval);
    void changeSkipSettleBtnState(bool on);
    void skipSettle();
    void showWinLayer();
    bool hasWinForm() const;
    void showMoreForm();
    void showFailFormByShuffle();

    // ---- Boosters and item flights (their own source file) ----
    // A booster button of the HUD: aims the booster (true), opens the booster shop when none is left
    // (true), or does nothing (false: a piece moves, the goal is reached, or no form could be made).
    bool onClickPropsBtn(GamePropsType kind);
    // The aiming mark on a random piece; the end of aiming (back to the normal swap).
    void displayUsePropRect();
    void closeUsePropRect() override;
    static bool hasProp(GamePropsType kind);
    // Flies the pre-level items onto the board (140: `moves` extra moves) and the mascot's extra item;
    // play and touches stop during the flights and resume after them.
    void useProps(const std::vector<CandyAndTargetID>& items, int moves, int extra);
    // One target per item (a piece, the moves counter for 140, or null when none is left).
    std::vector<engine::Node*> getCandyConvertToSpecial(const std::vector<CandyAndTargetID>& ids);
    static engine::Sprite* createFrontPropSprite(CandyAndTargetID id, int n);
    void propGoTarget(engine::Sprite* sprite, engine::Node* target);
    void propFly(engine::Sprite* sprite, engine::Node* target);
    static std::function<void()> showAddMoveFlyEffect(engine::Node* node, int z);
    void useClothSkill(engine::Node* target, CandyAndTargetID id);
    static int getColorType(CandyAndTargetID id);
    // BoosterServices: the board's booster uses.
    bool isBoosterTeach(GamePropsType type) override;
    void boosterUseEnded() override;
    // The tag of the gift boxes of the item flights on the running scene.
    static constexpr int kGiftBoxTag = 146782;
    // Counters of the item flights (tests, traces): sprites sent, finish steps run.
    int32_t itemsFlown = 0;
    int32_t propFinishRuns = 0;

    // ---- LevelPresenter ----
    void updateMoveCountUI(LevelController& level) override;
    void updateScoreUI(LevelController& level) override;
    void updateTargetInfo(LevelController& level) override;
    void starReached(LevelController& level, int stars) override;
    void playComboAnimation(LevelController& level, int combo) override;
    void showWin(LevelController& level) override;
    void processSuperTime(LevelController& level) override;
    void changeSkipSettleBtnState(LevelController& level, bool on) override;
    void showWinLayer(LevelController& level) override;
    void showMoreForm(LevelController& level) override;
    void showFailFormByShuffle(LevelController& level) override;
    void pieceCleared(BoxSprite& piece) override;
    void movesExhausted(LevelController& level) override;
    void lowMovesWarning(LevelController& level) override;
    // The HUD's booster hint (a settled frame).
    void promptItem(LevelController& level) override;
    // The picture of target i on the HUD (the destination of collected pieces), or null.
    engine::Node* getTargetItemImage(int targetIndex) const override;
    bool isHintBlocked() const override;

    // Expires with the layer: what may run after it (posted steps, timers on other nodes) holds this.
    std::weak_ptr<void> lifeToken() const { return life_; }
    // The running layer's controller, or null.
    static LevelController* runningController() { return _instance ? _instance->levelController.get() : nullptr; }

    // ---- Fields ----
    std::unique_ptr<LevelController> levelController;
    engine::RefVector<BoxSprite> superTimeCandies;
    int32_t superTimeLeft = 0;
    int32_t superTimeMoves = 0;
    bool teachStarted = false;
    int32_t lastClearedRow = 0;
    int32_t lastClearedCol = 0;
    int32_t lastClearedSlot = -1;

    // Counters of the end of the level (tests, traces): settlements started, win forms opened.
    int32_t settlementsStarted = 0;
    // The praise kind of the last combo animation shown (-1: none).
    int32_t lastComboKind = -1;

protected:
    GamePlayLayer() = default;

private:
    struct FlightBatch;
    void useClothSkill(engine::Node* target, CandyAndTargetID id, const std::shared_ptr<FlightBatch>& batch);
    // Forwards the touches of the aiming to the current touch mode (at the priority of `priorityNode`).
    void listenAimTouches(engine::Node* priorityNode);
    engine::RefPtr<engine::EventListenerTouchOneByOne> aimTouches_;

    bool initWith(std::unique_ptr<Level> level);
    // Starts the firing of the specials left after `delay` seconds, once per win.
    void startSettlement(float delay);
    void superTimeTick();
    void convertForSuperTime(BoxSprite* piece, fw::UIBase* form, engine::Vec2 source);
    void finishSettlement();
    // The HUD form (the level scene's root form), or null.
    fw::UIBase* hudForm() const;
    fw::UIBase* hudElement(const std::string& name) const;
    // Runs fn on the layer after `seconds` (through the layer's own actions, tagged when tag >= 0).
    void runAfter(float seconds, std::function<void()> fn, int tag = -1);

    // Runs fn on a later frame (the engine's main-thread queue) while the layer lives.
    void post(std::function<void()> fn);
    // Wraps fn so that it does nothing once the layer is gone.
    std::function<void()> guarded(std::function<void()> fn);

    std::shared_ptr<char> life_ = std::make_shared<char>(0);
    bool superTimeStarted_ = false;   // the conversions were collected (once per win)
    bool settlementGuard_ = false;    // the firing of the specials was started (once per win)
    bool settlementDone_ = false;     // the firing ended (the last special left, or its fallback)
    bool afterWinDone_ = false;       // the clear celebration ended (or its fallback)
    bool goalClosed_ = false;         // the goal-closed step ran
    std::unique_ptr<Level> pendingLevel_;
};
