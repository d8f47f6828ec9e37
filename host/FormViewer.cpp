// Host tooling: --show-form NAME builds the form NAME of "UI/uiform.bin" / "UI/uicontrol.bin" with the
// UI manager over an empty scene and runs it as the main form (its enter actions play);
// --show-form NAME:popup opens it as a pop-up over a blurred picture; --show-form list prints the form
// names. "mail_get" is filled with a sample reward list (coins, second currency, boosters, lives, a wheel
// ticket) over sample balances held in memory only. Widget types that have no class yet are drawn as outlines with their element names (a
// stand-in of the viewer only), so the layout, alignment and enter and out actions show.
#include <rapidjson/document.h>

#include <set>
#include <string>
#include <vector>

#include "Host.h"
#include "ViewerScene.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/nodes/DrawNode.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "data/player/GameData.h"
#include "data/rundata/RunDataManager.h"
#include "features/UIFormMailTip.h"
#include "level_screens/hud/UIFormGame.h"
#include "online/RankManager.h"
#include "qelCore/component/editorData/EditorDataManager.h"
#include "qelCore/component/editorData/SceneCommonDataManager.h"
#include "qelCore/action/TavoActionCreater.h"
#include "qelCore/action/TavoActionDataManager.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/online/ServerFunction.h"
#include "qelCore/ui/UIManager.h"

namespace gdhost {
namespace {

using namespace engine;

// Which fields hold the enter and out action numbers, by source-control type.
void actionFields(int type, int& enter, int& out) {
    switch (type) {
        case 15: case 16: case 17: case 18: case 21: enter = 0; out = 1; break;
        case 19: case 20: enter = 3; out = 4; break;
        case 22: enter = 0; out = -1; break;
        default: enter = 1; out = 2; break;
    }
}

// The ranking rows of the recorded leaderboard reply "rank/demo_ranking.json" (the server API's shape, with
// level, stars and praises in each row's extra data), so "ranking" shows a page of players.
void loadRecordedRanking(HostContext& ctx) {
    const std::string text = FileUtils::getInstance().getStringFromFile("rank/demo_ranking.json");
    std::vector<qel::RankInfo> rows;
    for (const fw::LeaderBoardData& d : fw::serverjson::parseLeaderBoard(text)) {
        qel::RankInfo r;
        r.userId = d.uid;
        r.rankIdx = static_cast<int16_t>(d.rank);
        r.nickname = d.nick;
        r.country = d.countryCode;
        rapidjson::Document extra;
        extra.Parse(d.extraData.c_str(), d.extraData.size());
        auto field = [&extra](const char* key) {
            if (extra.HasParseError() || !extra.IsObject()) return 0;
            auto it = extra.FindMember(key);
            return it != extra.MemberEnd() && it->value.IsInt() ? it->value.GetInt() : 0;
        };
        r.unlockLevel = static_cast<uint16_t>(field("lv"));
        r.stars = static_cast<uint16_t>(field("stars"));
        r.lauds = field("lauds");
        rows.push_back(r);
    }
    ctx.print("ranking: " + std::to_string(rows.size()) + " recorded rows");
    qel::RankManager::getInstance().setRankList(std::move(rows));
}

// The viewer's stand-in for a widget type without a class: the element's rectangle and name.
class OutlineWidget : public fw::UIBase {
public:
    OutlineWidget(const std::string& form, const std::string& control, const fw::UISourceControlData& data) {
        setUIElementName(form, control);
        placeFromLayout();
        fw::UIManager& m = fw::UIManager::getInstance();
        int enter = -1, out = -1;
        actionFields(data.type, enter, out);
        if (enter >= 0) setEnterActionId(m.getFieldInt(data, enter, -1));
        if (out >= 0) setOutActionId(m.getFieldInt(data, out, -1));
        if (m.getBlockDataByType(getFormIndex(), getElementIndex(), fw::kLayoutHidden) == 1) setVisible(false);
        const Size s = getContentSize();
        const Color4F colours[] = {{0.45f, 0.75f, 1, 1}, {1, 0.8f, 0.3f, 1}, {0.6f, 1, 0.6f, 1}, {1, 0.5f, 0.8f, 1}};
        const Color4F c = colours[static_cast<unsigned>(data.type) % 4];
        if (DrawNode* d = DrawNode::create(2.f)) {
            d->drawSolidRect(Vec2(), Vec2(s.width, s.height), Color4F(c.r, c.g, c.b, 0.12f));
            d->drawRect(Vec2(), Vec2(s.width, s.height), c);
            engine::Node::addChild(d, -1);
        }
        const std::string caption = control + " (" + fw::uiSourceControlClassName(data.type) + ")";
        if (Label* l = Label::createWithSystemFont(caption, "Arial", 18)) {
            l->setTextColor(Color4B(230, 235, 250, 255));
            l->setPosition(s.width / 2, s.height - 14);
            engine::Node::addChild(l, 1);
        }
    }
};

// The reward pop-up's sample: five rewards over balances from after their grant (not saved).
void fillRewardSample(HostContext& ctx, fw::UIBase* popUp) {
    qel::UIFormMailTip* tip = qel::UIFormMailTip::fromPopUp(popUp);
    if (!tip) return;
    fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin");
    fw::SceneCommonDataManager::getInstance().initWithFile("Scene/scene.config");
    qel::RunDataManager::getInstance().initDatas();
    GameData* data = GameData::getInstance();
    data->gold = 1200;
    data->newSaveData[NEW_SAVE_SECONDARY_GOLD] = 300;
    data->newSaveData[NEW_SAVE_SHOW_SECONDARY_GOLD] = -1;
    const RewardList sample{{ITEM_GOLD, 200}, {ITEM_PROP_HAMMER, 3}, {ITEM_BOUNDLESS_POWER, 90},
                            {ITEM_SECONDARY_GOLD, 50}, {ITEM_TURNTABLE_TICKET, 1}};
    tip->initWithRewardData(sample, false, false, false);
    ctx.print("form \"mail_get\": " + std::to_string(sample.size()) + " sample rewards");
}

class FormViewerExtension : public HostExtension {
public:
    const char* name() const override { return "form viewer"; }
    std::vector<OptionSpec> options() const override {
        return {{"show-form", "NAME[:popup]|list",
                 "show the form NAME of the demo forms (as a pop-up over a blurred picture with :popup; \"list\": the names)",
                 "mode"}};
    }

    bool setUp(HostContext& ctx) override {
        if (!ctx.options.has("show-form")) return true;
        std::string arg = ctx.options.get("show-form");
        const size_t colon = arg.find(':');
        if (colon != std::string::npos) {
            popup_ = arg.substr(colon + 1) == "popup";
            if (!popup_) {
                ctx.print("form " + arg + ": the only option after the name is \":popup\"");
                ctx.exitCode = 2;
                return false;
            }
            arg = arg.substr(0, colon);
        }
        fw::UIManager& m = fw::UIManager::getInstance();
        if (m.getFormNames().empty() || m.getControlFormNames().empty()) {
            ctx.print("forms: \"UI/uiform.bin\" or \"UI/uicontrol.bin\" is missing or damaged");
            ctx.exitCode = 1;
            return false;
        }
        if (arg == "list") {
            for (const std::string& n : m.getFormNames()) ctx.print(n);
            ctx.options.frames = 0;
            return true;
        }
        if (!m.getFormTree(arg) || !m.getFormControls(arg)) {
            ctx.print("form \"" + arg + "\": no such form (--show-form list prints the names)");
            ctx.exitCode = 1;
            return false;
        }
        name_ = arg;
        // The forms' animations are clips: their pictures come as in the game.
        useGameClipPictures();
        auto& actions = fw::TavoActionDataManager::getInstance();
        if (actions.getControlActionCount() == 0 && actions.initWithFile("gameaction.bin"))
            fw::TavoActionCreater::getInstance().init();
        for (int type = 0; type < fw::kUISourceControlTypeCount; ++type)
            if (!m.hasUIControlCreateFunc(type))
                m.registerUIControlCreateFunc(type, fw::makeUIControlCreater<OutlineWidget>());
        return true;
    }

    void afterLaunch(HostContext& ctx) override {
        if (name_.empty()) return;
        fw::GlobleConfig::getInstance().setDesignSize(720, 1280);
        ViewArea area;
        Scene* scene = createViewerScene("FormViewer", Color4B(18, 20, 34, 255), area);
        fw::UIManager& m = fw::UIManager::getInstance();
        m.initUISystem(scene);
        if (popup_) {
            // Something to blur under the pop-up: the game background.
            if (Sprite* bg = Sprite::create("img/gamebg.jpg")) {
                bg->setPosition(area.origin.x + area.size.width / 2, area.origin.y + area.size.height / 2);
                scene->addChild(bg, -5);
            }
        }
        showViewerScene(scene);
        if (name_ == "ranking") loadRecordedRanking(ctx);
        // The level's HUD plays the level being played (level 1) under it, as the level scene does.
        if (name_ == qel::UIFormGame::kFormName) {
            if (fw::EditorDataManager::getInstance().initGameDataWithFile("gamedata.bin"))
                qel::RunDataManager::getInstance().initDatas();
            loadLevelSceneContent();
        }
        fw::UIBase* form = nullptr;
        if (popup_) {
            form = m.popUpFormByName(name_, true);
        } else {
            m.runWithFormByName(name_, 0);
            form = m.getCurrentForm(0);
        }
        if (!form) {
            ctx.print("form \"" + name_ + "\": could not be built");
            ctx.exitCode = 1;
            ctx.quit = true;
            return;
        }
        ctx.print("form \"" + name_ + "\"" + (popup_ ? " (pop-up)" : "") + ": " + std::to_string(countElements(form)) +
                  " elements");
        if (name_ == qel::UIFormMailTip::kFormName) fillRewardSample(ctx, form);
        // Which widget types the form's layout data built, and which of them only as the viewer's outline.
        std::set<int> built, outlined;
        collectTypes(form, built, outlined);
        std::string line = "form \"" + name_ + "\": widget types";
        for (int t : built) line += " " + std::to_string(t);
        line += "; outlines:";
        if (outlined.empty()) line += " none";
        for (int t : outlined) line += " " + std::to_string(t);
        ctx.print(line);
    }

private:
    static void collectTypes(fw::UIBase* e, std::set<int>& built, std::set<int>& outlined) {
        for (fw::UIBase* c : e->getElements()) {
            const int type = fw::UIManager::getInstance().getUISourceControlData(c->getFormName(), c->getElementName()).type;
            if (type >= 0) (dynamic_cast<OutlineWidget*>(c) ? outlined : built).insert(type);
            collectTypes(c, built, outlined);
        }
    }
    static int countElements(fw::UIBase* e) {
        int n = 0;
        for (fw::UIBase* c : e->getElements()) n += 1 + countElements(c);
        return n;
    }
    std::string name_;
    bool popup_ = false;
};

}  // namespace
GD_HOST_EXTENSION(FormViewerExtension);
}  // namespace gdhost
