// The end of a level on the battle layer: the win celebration, super time (the moves left turn into
// specials), the firing of the specials left, the skip of that bonus, the won-level form and the
// out-of-moves and failed hand-offs.
//
// Every gate of the win path has a fallback, so a missing asset never keeps a level from its result
// form: without the clear animation the bonus starts at once (and a celebration that never reports its
// end is given up after a while), a conversion without its effect converts at once, and the firing ends
// even when the last special never leaves the scene. The firing starts once per win.
#include <algorithm>

#include "board/pieces/BoxSprite.h"
#include "board/pieces/PieceKinds.h"
#include "board/play/Board.h"
#include "data/analytics/DcUtil.h"
#include "data/analytics/PlayerClassify.h"
#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UserBehaviorAnalyze.h"
#include "data/player/GameData.h"
#include "data/rundata/RDElementData.h"
#include "data/rundata/RDGeneralData.h"
#include "data/rundata/RunDataManager.h"
#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "level_screens/battle/BattleServices.h"
#include "level_screens/battle/GamePlayLayer.h"
#include "level_screens/hud/UIFormGame.h"
#include "level_screens/hud/UIFormPropButtonGroup.h"
#include "platform/QelSDK.h"
#include "qelCore/animation/BaseAniPlayer.h"
#include "qelCore/animation/Spine.h"
#include "qelCore/particle/ExtendParticleDataManager.h"
#include "qelCore/particle/ParticleNodes.h"
#include "qelCore/sound/SoundManager.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"

using namespace engine;

namespace {

// How long the clear celebration may take before the bonus starts without its end.
constexpr float kCelebrationFallback = 4.0f;
// How long after the last special was told to fire the firing ends without its exit.
constexpr float kLastSpecialFallback = 2.0f;

// Decides which pieces the final sweep in processForWinWithType fires: line, bomb and colour bomb
// kinds. skipSettle pays for the same kinds, but at two different rates, so a new special kind has
// to be considered in both places.
bool isSpecialKind(int k) { return candy::isLineOrBomb(k) || k == candy::kColorBomb; }

// Both callers run inside the play-over callback of the node they remove, so the removal is queued
// instead of done at once. The captured reference keeps the node alive until the queued function
// has run.
void removeLater(Node* n) {
    RefPtr<Node> held(n);
    fw::Tools::pushFunctionToTavoThread([held] { held->removeFromParent(); });
}

}  // namespace

// Books the win and locks the input at once, then half a second later plays the celebration. The
// bonus is entered only through processAfterWin, whether the animation ends, cannot be shown or
// takes too long.
void GamePlayLayer::showWin() {
    if (!levelController) return;
    fw::SoundManager::getInstance().playSound("sounds/battle_stage_clear.mp3");
    levelController->isLevelEnding = true;
    setAllTouchEnable(false);
    GameData* data = GameData::getInstance();
    // A win gives back one point of towerPower, but only when this level was paid for. The flag is
    // cleared first, so a second call cannot give the point again.
    if (data->levelEnergyPaid) {
        data->levelEnergyPaid = false;
        data->setTowerPower(data->towerPower + 1);
    }
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("ResetAlreadyPromptItem", true);
    DcUtil::statsLevelWinData(levelController->levelNumber(), levelController->movesLeft);
    runAfter(0.5f, [this] {
        auto* general = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
        fw::AniPlayer* ani = general ? fw::AniPlayer::create(general->getGeneralData()->anim9) : nullptr;
        fw::UIBase* form = hudForm();
        if (!ani || !form) {
            engine::logError("GamePlayLayer: the level-clear animation cannot be shown; the bonus starts at once");
            processAfterWin();
            return;
        }
        if (fw::BaseAniPlayer* p = ani->getPlayer()) p->setPlayState(fw::ANI_PLAY_ONCE, true);
        const Size win = Director::getInstance().getWinSize();
        ani->setPosition(0.5f * win.width, 0.6f * win.height);
        form->addChild(ani, 200);
        fw::SoundManager::getInstance().playSound("sounds/battle_stage_clear_gunsalute.mp3");
        // The fireworks start 0.3 s into the animation, so the form is held by reference to stay
        // valid across that delay.
        RefPtr<fw::UIBase> heldForm(form);
        ani->runAction(Sequence::create({DelayTime::create(0.3f), CallFunc::create([heldForm, win] {
                                             fw::ParticleGroup* fire =
                                                 fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(
                                                     "truntable_fireflower");
                                             if (!fire) return;
                                             fire->setPositionX(win.width / 2.f);
                                             heldForm->addChild(fire, 1000);
                                         })}));
        std::function<void()> over = guarded([this] { processAfterWin(); });
        ani->setPlayOverFunction([over, ani](void*) {
            over();
            removeLater(ani);
        });
        // A celebration that never reports its end still hands over.
        runAfter(kCelebrationFallback, [this] { processAfterWin(); });
    });
}

// Only raises isSuperTime; it does not start the conversions itself. The first caller wins, so the
// animation's end and the time limit may both arrive in either order.
void GamePlayLayer::processAfterWin() {
    if (afterWinDone_ || !levelController) return;
    afterWinDone_ = true;
    levelController->isSuperTime = true;
}

void GamePlayLayer::processSuperTime() {
    // The level run calls this on every idle pass of the bonus: the conversions are collected once.
    if (superTimeStarted_ || !levelController) return;
    superTimeStarted_ = true;
    Board* board = levelController->currentBoard();
    superTimeCandies.clear();
    // Only plain coloured pieces with nothing on top of their cell can become specials; covered
    // pieces and existing specials stay as they are.
    if (board)
        for (BoxSprite* p : board->candies)
            if (candy::isNormalColor(p->type) && !board->getTop(p->row, p->col)) superTimeCandies.pushBack(p);
    // Kept before any conversion spends a move, because skipSettle bases its bonus on this number
    // and not on the moves still left by then.
    superTimeMoves = levelController->movesLeft;
    // One move converts one piece, so the smaller number is the limit: 12 moves with 9 free pieces
    // give 9 conversions, 3 moves with 40 free pieces give 3.
    superTimeLeft = std::min<int32_t>(levelController->movesLeft, int32_t(superTimeCandies.size()));
    // With no moves or no free pieces the conversion phase is left out and the sweep follows after
    // 0.2 s. This returns before holdTriggering, so there is no hold to release.
    if (superTimeLeft < 1) {
        startSettlement(0.2f);
        return;
    }
    changeSkipSettleBtnState(true);
    // The hold spans the whole conversion phase; superTimeTick releases it on the tick that brings
    // superTimeLeft to 0.
    if (board) board->holdTriggering();
    schedule([this](float) { superTimeTick(); }, 0.2f, "supertime");
}

// Starts one conversion per tick, so 5 conversions are launched over about one second. The tick
// that takes the last piece also ends the schedule and asks for the settlement.
void GamePlayLayer::superTimeTick() {
    if (!levelController) return;
    if (levelController->isSettleSkipped) {
        unschedule("supertime");
        return;
    }
    Board* board = levelController->currentBoard();
    if (superTimeLeft > 0) {
        fw::UIBase* form = hudForm();
        fw::UIBase* moves = hudElement("tb7");
        // The flight starts at the origin of the moves display, expressed in the form's
        // coordinates because the effects are added to the form. If either is missing it falls
        // back to (0, 0).
        const Vec2 source = form && moves ? form->convertToNodeSpace(moves->convertToWorldSpace(Vec2())) : Vec2();
        if (form) {
            auto* general = qel::RunDataManager::getInstance().getTable<qel::RDGeneralData>(qel::RunDataManager::GENERAL);
            const std::string name = general ? general->getGeneralData()->text15 : std::string();
            if (fw::ParticleGroup* fx = name.empty() ? nullptr
                                                     : fw::ExtendParticleDataManager::getInstance().createParticleGroupByName(name)) {
                fx->setPosition(source);
                form->addChild(fx, 101);
                fx->runAction(Sequence::create({DelayTime::create(0.2f), RemoveSelf::create()}));
            }
        }
        if (!superTimeCandies.empty()) {
            const int i = levelController->context().random().random(int(superTimeCandies.size()));
            // The reference is taken before the erase, so the piece survives leaving the list.
            // Erasing it also means no piece is picked twice.
            RefPtr<BoxSprite> piece(superTimeCandies.at(size_t(i)));
            superTimeCandies.erase(size_t(i));
            // Counted when the piece is picked, not when its flight lands, so the count can reach
            // 0 while effects are still in the air.
            --superTimeLeft;
            piece->state = PIECE_TRANSFORMED;
            RefPtr<fw::UIBase> heldForm(form);
            std::function<void()> step = guarded([this, piece, heldForm, source] {
                convertForSuperTime(piece.get(), heldForm.get(), source);
            });
            // Running the step as an action of the piece lets stopAllActions in skipSettle cancel
            // a conversion that has not begun, before it spends its move.
            piece->runAction(CallFunc::create(step));
        } else {
            superTimeLeft = 0;
        }
    }
    if (superTimeLeft == 0) {
        if (board) board->releaseTriggering();
        unschedule("supertime");
        // The last flight takes 0.4 s, so a wait of 0.8 s lets it land and turn its piece before
        // the sweep collects the specials.
        startSettlement(0.8f);
    }
}

// Spends one move and sends an effect from the moves display to the piece, which changes when the
// effect lands. Without a form, or without the effect, the change happens immediately.
void GamePlayLayer::convertForSuperTime(BoxSprite* piece, fw::UIBase* form, Vec2 source) {
    levelController->reduceMoveCount();
    const int colour = piece->type;
    // The random draw gives 0 to 2, which picks one of three special kinds of the same colour, 10
    // apart. For colour 3 the results are 52, 62 and 72.
    const int kind = colour + 10 * (5 + levelController->context().random().random(3)) - 1;
    RefPtr<BoxSprite> heldPiece(piece);
    // The piece turns into its special; its appearance plays when the kind has one.
    auto arrive = guarded([this, heldPiece, kind] {
        // A skip during the flight has already paid for the moves, so a late landing must not
        // create another special.
        if (!levelController || levelController->isSettleSkipped) return;
        auto* colourPiece = dynamic_cast<ColorBoxSprite*>(heldPiece.get());
        // The piece may have left its board during the flight. It then gets its idle state back
        // instead of staying marked as transformed.
        if (!colourPiece || !colourPiece->getBoard()) {
            heldPiece->state = PIECE_IDLE;
            return;
        }
        Board* board = colourPiece->getBoard();
        // From here on the work continues with the returned piece, not with the one the flight was
        // aimed at.
        BoxSprite* fresh = colourPiece->changeBoxSprite(kind, true);
        if (!fresh) return;
        auto* elements = qel::RunDataManager::getInstance().getTable<qel::RDElementData>(qel::RunDataManager::ELEMENT);
        const qel::Element* e = elements ? elements->getElementByType(kind) : nullptr;
        // A negative id means the kind has no opening animation; the new special then simply stays
        // visible as it is.
        if (!e || e->openAnimation.aniID < 0 || e->openAnimation.actionID < 0) return;
        fw::AniPlayer* ani = fw::AniPlayer::create(e->openAnimation);
        if (!ani) return;
        // The special is hidden while its opening plays in its place, and the play-over callback
        // below shows it again and changes its state.
        fresh->state = PIECE_REMOVED;
        fresh->setVisible(false);
        if (fw::BaseAniPlayer* p = ani->getPlayer()) p->setPlayState(fw::ANI_PLAY_ONCE, true);
        ani->setPosition(fresh->getPosition());
        board->addChild(ani, 100);
        RefPtr<BoxSprite> heldFresh(fresh);
        // The player runs this while it lives: it holds no reference on itself (no cycle).
        ani->setPlayOverFunction([heldFresh, ani](void*) {
            heldFresh->setVisible(true);
            heldFresh->state = PIECE_CLAIMED;
            ani->setVisible(false);
            removeLater(ani);
        });
    });
    if (!form) {
        arrive();
        return;
    }
    // The target is the centre of the piece, fixed at launch. Only the effects use it; the change
    // itself works on the piece, wherever it is by then.
    const Vec2 target = form->convertToNodeSpace(
        piece->convertToWorldSpace(Vec2(piece->getContentSize().width / 2.f, piece->getContentSize().height / 2.f)));
    fw::ParticleGroup* fly = levelController->isSettleSkipped
                                 ? nullptr
                                 : fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("xbs_js");
    if (!fly) {
        // Without its flight the move still turns into its special.
        if (!levelController->isSettleSkipped) arrive();
        return;
    }
    fly->setPosition(source);
    form->addChild(fly, 100);
    RefPtr<fw::UIBase> heldForm(form);
    // The flight lasts 0.4 s, then the piece changes and the burst appears just below the flying
    // effect in z-order. The effect lingers another 0.4 s before it removes itself, 0.8 s in all.
    fly->runAction(Sequence::create({MoveTo::create(0.4f, target), CallFunc::create([this, arrive, heldForm, target] {
                                         arrive();
                                         if (!levelController || levelController->isSettleSkipped) return;
                                         if (fw::ParticleGroup* burst =
                                                 fw::ExtendParticleDataManager::getInstance().createParticleGroupByName("shencheng")) {
                                             burst->setPosition(target);
                                             heldForm->addChild(burst, 99);
                                         }
                                     }),
                                     DelayTime::create(0.4f), RemoveSelf::create()}));
}

void GamePlayLayer::startSettlement(float delay) {
    // One settlement per win: the idle passes that ask again meanwhile change nothing.
    if (settlementGuard_) return;
    settlementGuard_ = true;
    ++settlementsStarted;
    // The wait carries kSettleActionTag so that skipSettle can cancel a sweep that has not started
    // yet.
    runAfter(
        delay,
        [this] {
            // The random type only chooses the direction of the sweep. Without a controller the
            // value does not matter, as processForWinWithType returns at once.
            const int type = levelController ? levelController->context().random().random(4) : 0;
            processForWinWithType(type, 0.15f);
        },
        kSettleActionTag);
}

// Collects every special that can fire in sweep order, then sets them off one after another. The
// level is released through finishSettlement, or directly when there is no board.
void GamePlayLayer::processForWinWithType(int type, float interval) {
    if (!levelController) return;
    Board* board = levelController->currentBoard();
    if (!board) {
        levelController->isSuperTimeOver = true;
        return;
    }
    const bool topDown = type == BOOM_TOP_DOWN_LEFT_RIGHT || type == BOOM_TOP_DOWN_RIGHT_LEFT;
    const bool rightLeft = type == BOOM_BOTTOM_UP_RIGHT_LEFT || type == BOOM_TOP_DOWN_RIGHT_LEFT;
    std::vector<BoxSprite*> fire;
    for (int i = 0; i < kBoardSize; ++i) {
        // The two flags mirror the indices, so the same loops cover all four directions: a
        // top-down sweep starts at the highest row index, a right-to-left one at the highest
        // column index.
        const int row = topDown ? kBoardSize - 1 - i : i;
        for (int j = 0; j < kBoardSize; ++j) {
            const int col = rightLeft ? kBoardSize - 1 - j : j;
            BoxSprite* p = board->getCandy(row, col);
            if (!p || !isSpecialKind(p->type)) continue;
            BoxSprite* top = board->getTop(row, col);
            // A special under a charge box is left out of the sweep.
            if (top && top->type == candy::kChargeBox) continue;
            // Claimed while it waits for its turn; the state goes back to idle right before the
            // piece is deleted.
            p->state = PIECE_CLAIMED;
            fire.push_back(p);
        }
    }
    if (fire.empty()) {
        finishSettlement();
        return;
    }
    RefPtr<Board> heldBoard(board);
    for (size_t i = 0; i < fire.size(); ++i) {
        RefPtr<BoxSprite> piece(fire[i]);
        const bool last = i + 1 == fire.size();
        std::function<void()> go = [this, piece, heldBoard, last] {
            if (last) {
                std::function<void()> done = guarded([this] { runAfter(0.5f, [this] { finishSettlement(); }); });
                // The callback must be in place before deleteBoxSprite below, or an exit during
                // that call would be missed. It leaves 0.5 s after the exit before the firing is
                // closed.
                piece->setOnExitCallback(done);
                // A last special that never leaves the scene still ends the firing.
                runAfter(kLastSpecialFallback, [this] { finishSettlement(); });
            }
            piece->state = PIECE_IDLE;
            heldBoard->deleteBoxSprite(piece.get(), -1, true, -1, true, true, false);
        };
        // With an interval of 0.15 s the first special fires after 0.15 s and the tenth after 1.5
        // s. The delay runs on the piece itself, so stopAllActions in skipSettle drops the shots
        // still waiting.
        piece->runAction(Sequence::create({DelayTime::create(float(i + 1) * interval), CallFunc::create(guarded(go))}));
    }
}

// Reached from an empty sweep, from the exit of the last special or from its time limit;
// settlementDone_ lets only the first one through. The board finishes its own part before
// isSuperTimeOver is raised.
void GamePlayLayer::finishSettlement() {
    if (settlementDone_ || !levelController) return;
    settlementDone_ = true;
    if (Board* board = levelController->currentBoard()) board->processAfterWin();
    levelController->isSuperTimeOver = true;
}

// Switching on also hides the prop buttons, and switching off does not bring them back. The
// element "or14" is hidden in both cases.
void GamePlayLayer::changeSkipSettleBtnState(bool on) {
    fw::UIBase* form = hudForm();
    if (!form) return;
    if (fw::UIBase* frame = hudElement("or36")) frame->setVisible(on);
    if (on)
        if (auto* hud = fw::UIManager::getInstance().getFormByName<qel::UIFormGame>(kHudForm, 0))
            hud->hidePropBtnForSkipSettle();
    if (fw::UIBase* skip = hudElement("bt12")) skip->setEnableUserTouch(on);
    if (fw::UIBase* other = hudElement("or14")) other->setVisible(false);
}

// Replaces the rest of the bonus with a fixed score. It first stops what is pending, the delayed
// sweep and the actions of the pieces, then adds the points before calling settle.
void GamePlayLayer::skipSettle() {
    if (!levelController || hasWinForm()) return;
    fw::SoundManager::getInstance().setAllSoundStop();
    stopActionByTag(kSettleActionTag);
    // Read by superTimeTick, which then unschedules itself, and by the flights in the air, which
    // then land without effect.
    levelController->isSettleSkipped = true;
    // For example, 4 moves give 2000; two line or bomb pieces on the board add 400 and one colour
    // bomb 500, 2900 in total.
    int bonus = 500 * superTimeMoves;
    levelController->addMoves(-levelController->movesLeft, true);
    updateMoveCountUI();
    if (Board* board = levelController->currentBoard()) {
        for (int i = 0; i < kBoardCells; ++i) {
            // The flat index is split into row and column: i = kBoardSize + 2 is row 1, column 2.
            BoxSprite* p = board->getCandy(i / kBoardSize, i % kBoardSize);
            if (!p) continue;
            p->stopAllActions();
            p->state = PIECE_IDLE;
            if (candy::isLineOrBomb(p->type)) bonus += 200;
            else if (p->type == candy::kColorBomb) bonus += 500;
        }
    }
    levelController->addScore(bonus);
    levelController->settle();
}

// True while the won form is up, despite the word "Exit" in the manager's call. It keeps
// skipSettle and showWinLayer from acting once the result is shown.
bool GamePlayLayer::hasWinForm() const { return fw::UIManager::getInstance().isPopUpFormExit("win_b"); }

void GamePlayLayer::showWinLayer() {
    if (!levelController || hasWinForm()) return;
    // A win adds a fifth of the score reached so far, with the fraction cut off: 1234 gains 246.
    levelController->addScore(int(float(levelController->score) * 0.2f));
    qel::UserBehaviorAnalyze& behaviour = qel::UserBehaviorAnalyze::getInstance();
    behaviour.recordWinOrLoseBehavior(true, false);
    behaviour.recordContinuousWinOrLoseBehavior(false, true);
    const int level = levelController->levelNumber();
    battleServices().setTeachOver(level);
    levelController->stopUpdate();
    PlayerClassify::getInstance().StartCheckEventByType(1, -1);
    battleServices().showADsForPass(true, true);
    // A win sets both failure counters to 0 and then saves those zeros for this level, so the
    // reset has to come before the save.
    if (qel::RDBehaviorData* store = behaviour.getBehaviorData()) {
        store->setTrait(qel::RDGameTrait::LevelFailures, 0);
        store->setTrait(qel::RDGameTrait::LevelFailures2, 0);
        store->saveEveryLevel<qel::RDGameTrait::LevelFailures>(level, qel::EVERY_LEVEL_FAIL);
        store->saveEveryLevel<qel::RDGameTrait::LevelFailures2>(level, qel::EVERY_LEVEL_FAIL_2);
    }
    runAfter(0.3f, [this] {
        // Asked again because the form may have been opened during the 0.3 s wait.
        if (hasWinForm()) return;
        QelSDK::closeBanner();
        fw::UIManager& ui = fw::UIManager::getInstance();
        ui.removePopUpFormByName("option_2");
        fw::SoundManager::getInstance().playSound("sounds/battle_stage_win.mp3");
        fw::SoundManager::getInstance().setMusicVolume(0.1f);
        Scene* scene = Director::getInstance().getRunningScene();
        if (fw::Spine* cloud = fw::Spine::create("yun_san")) {
            cloud->setAnimation(0, "animation", false);
            const Size win = Director::getInstance().getWinSize();
            cloud->setPosition(win.width / 2.f, win.height / 2.f);
            if (scene) scene->addChild(cloud, 1001);
        } else {
            engine::logError("GamePlayLayer: the skeleton \"yun_san\" cannot be made; the won form opens without it");
        }
        if (!ui.popUpFormByName("win_b", false)) engine::logError("GamePlayLayer: the won form \"win_b\" cannot be made");
        // Ends the touch lock set in showWin. It runs even when the form could not be made, so the
        // player is not left with a dead screen.
        setAllTouchEnable(true);
    });
}

// The out-of-moves hand-off: input is locked at once and the offer follows a second later, after
// all other pop-ups have been closed. Touch is not switched back on here.
void GamePlayLayer::showMoreForm() {
    if (!levelController) return;
    levelController->isLevelEnding = true;
    setAllTouchEnable(false);
    runAfter(1.0f, [] {
        fw::UIManager& ui = fw::UIManager::getInstance();
        ui.removeAllPopUpForm();
        if (!ui.popUpFormByName("more_5", false)) engine::logError("GamePlayLayer: the offer \"more_5\" cannot be made");
        qel::UIFormPropButtonGroup::_isPopupForm = false;
    });
}

// Follows the same pattern as showMoreForm, but opens the failed form without closing the pop-ups
// already there.
void GamePlayLayer::showFailFormByShuffle() {
    if (!levelController) return;
    levelController->isLevelEnding = true;
    setAllTouchEnable(false);
    runAfter(1.0f, [] {
        if (!fw::UIManager::getInstance().popUpFormByName("retry_1", false))
            engine::logError("GamePlayLayer: the failed form \"retry_1\" cannot be made");
    });
}
