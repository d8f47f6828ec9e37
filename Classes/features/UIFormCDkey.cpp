/*
 * Sends a typed redeem code to the server and turns an accepted reply into a mail holding the
 * goods. submit checks the code and locks the button; the reply goes through praseCDCodeInfo and
 * parseRedeemReply to MailSystem, and popTip shows the outcome. Nothing is added to the player's
 * items here. The limits on code length and on the count per good come from the settings store,
 * with built-in defaults.
 */
#include "features/UIFormCDkey.h"

#include <algorithm>

#include <rapidjson/document.h>

#include "common/Tools.h"
#include "data/player/SaveText.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/EditBox.h"
#include "features/FeatureServices.h"
#include "features/MailSystem.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "qelCore/ui/widgets/UIInputWidgets.h"

namespace qel {

namespace {

// A decimal whole number given as a JSON string (as the server writes them) or as a JSON integer.
bool wholeNumber(const rapidjson::Value& v, long long& out) {
    // The integer 12 and the strings "12" and "+12" are accepted; 12.0, "1.5", "12a", "-" and an
    // empty string are refused. On refusal out is left untouched.
    if (v.IsInt64()) {
        out = v.GetInt64();
        return true;
    }
    if (!v.IsString()) return false;
    const std::string text(v.GetString(), v.GetStringLength());
    const size_t from = !text.empty() && (text[0] == '+' || text[0] == '-') ? 1 : 0;
    if (text.size() <= from || text.find_first_not_of("0123456789", from) != std::string::npos) return false;
    out = engine::leadingInt(text, -1000000000000LL, 1000000000000LL);
    return true;
}

// The item types a redeem code may grant: those the player data grants, less 7 and 8.
bool grantableType(long long type) {
    // Tested on the wide number, before the cast to ItemType, so an out-of-range value never
    // becomes an enum.
    return type >= ITEM_GOLD && type <= ITEM_POWER && type != ITEM_NO_EFFECT_7 && type != ITEM_FILL_CHECK_CARD;
}

}  // namespace

size_t UIFormCDkey::maxCodeLength() {
    // The lower limit of 1 is applied before the cast, because a negative setting would turn into
    // a huge size_t and lift the limit.
    const int v = engine::UserDefault::getInstance().getIntegerForKey(kMaxCodeLengthKey, kDefaultMaxCodeLength);
    return static_cast<size_t>(std::max(1, v));
}

int UIFormCDkey::maxGoodCount() {
    // At least 1, so that capping a positive count can't make it zero or negative.
    return std::max(1, engine::UserDefault::getInstance().getIntegerForKey(kMaxGoodCountKey, kDefaultMaxGoodCount));
}

UIFormCDkey::UIFormCDkey(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormCDkey::~UIFormCDkey() = default;

void UIFormCDkey::initUI() {
    auto* send = findChildByName<fw::UIButton>(getFormName(), "bt2");
    if (!send) return;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    send->setTouchEndCallback([this, alive](fw::UIBase*) {
        if (!alive.expired()) submit();
    });
}

void UIFormCDkey::submit() {
    auto* edit = findChildByName<fw::UIEditBox>(getFormName(), "tb2");
    if (!edit || !edit->getEditBox()) return;
    const std::string code = edit->getEditBox()->getText();
    if (code.empty()) {
        popTip(false);
        return;
    }
    // The length is in bytes, so a character outside ASCII counts more than once in UTF-8.
    if (code.size() > maxCodeLength()) {
        engine::logWarning("code: a redeem code of %zu bytes is longer than the %zu allowed; not sent", code.size(),
                           maxCodeLength());
        popTip(false);
        return;
    }
    fw::UIBase* send = findChildByName(getFormName(), "bt2");
    // Locked before the request goes out, so a second touch can't send the code again while the
    // reply is pending.
    if (send) send->setEnableUserTouch(false);
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    // The reply holds no pointer that can dangle: the form only through its token.
    FeatureServices::get().submitRedeemCode(code, [this, alive, code](int status, const std::string& body) {
        // This part runs even when the form has been closed meanwhile, so an accepted code still
        // produces its mail; only the button lookup needs the living form. Here status is the HTTP
        // result, while the reply body carries its own. A 200 with an empty body shows no tip.
        if (status != 200) popTip(false);
        else if (!body.empty()) popTip(praseCDCodeInfo(code, body));
        if (alive.expired()) return;
        if (fw::UIBase* b = findChildByName(getFormName(), "bt2")) b->setEnableUserTouch(true);
    });
    fw::UIManager::getInstance().popUpFormByName("loading", false);
}

// False means that the whole reply was refused, and goods is then empty. True means that it was
// accepted, though goods can still be empty if each entry was dropped.
bool UIFormCDkey::parseRedeemReply(const std::string& reply, RewardList& goods) {
    goods.clear();
    // Checked on the raw text, so input nested too deeply never reaches the parser.
    if (!Tools::jsonNestingWithin(reply, kMaxJsonDepth)) {
        engine::logError("code: the redeem reply nests deeper than %d levels; refused", kMaxJsonDepth);
        return false;
    }
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(reply.data(), reply.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        engine::logError("code: the redeem reply is not a JSON object");
        return false;
    }
    // Only an explicit acceptance counts: a reply without "status" grants nothing.
    auto status = doc.FindMember("status");
    // The type test comes first because GetInt needs an integer; a status given as the string
    // "200" is refused.
    if (status == doc.MemberEnd() || !status->value.IsInt() || status->value.GetInt() != 200) {
        engine::logWarning("code: the server did not accept the code");
        return false;
    }
    auto data = doc.FindMember("data");
    if (data == doc.MemberEnd() || !data->value.IsArray()) {
        engine::logError("code: the redeem reply has no \"data\" list");
        return false;
    }
    const int maxCount = maxGoodCount();
    // A bad entry is dropped by itself and the others are kept: goods_id "0" with goods_num "50"
    // gives 50 of ITEM_GOLD, while an entry of type 8 or with count 0 next to it is left out.
    for (const rapidjson::Value& e : data->value.GetArray()) {
        if (!e.IsObject()) continue;
        auto id = e.FindMember("goods_id");
        auto num = e.FindMember("goods_num");
        if (id == e.MemberEnd() || num == e.MemberEnd()) continue;
        long long type = 0, count = 0;
        if (!wholeNumber(id->value, type) || !wholeNumber(num->value, count)) {
            engine::logError("code: a redeem good without a whole type and count is dropped");
            continue;
        }
        if (!grantableType(type)) {
            engine::logError("code: a redeem good of item type %lld is dropped", type);
            continue;
        }
        if (count <= 0) {
            engine::logError("code: a redeem good with count %lld is dropped", count);
            continue;
        }
        // Counts goods kept so far, not entries read, and tests before adding, so the list never
        // grows past kMaxGoods.
        if (goods.size() >= kMaxGoods) {
            engine::logError("code: a redeem reply has more than %zu goods; the rest are dropped", kMaxGoods);
            break;
        }
        // The count is capped while still 64-bit, so a value beyond int is reduced to maxCount and
        // not cut off by the cast.
        goods.emplace_back(static_cast<ItemType>(type), static_cast<int>(std::min<long long>(count, maxCount)), false);
    }
    return true;
}

bool UIFormCDkey::praseCDCodeInfo(const std::string&, const std::string& reply) {
    RewardList goods;
    if (!parseRedeemReply(reply, goods)) return false;
    // The mail goes out before the refresh call, so functions run by that call find it already
    // sent.
    MailSystem::getInstance().sendMail(MailSystem::UserMail{MailSystem::MAIL_CDKEY, goods});
    fw::UIManager::getInstance().callUIRefreshFunctionsWithName("RefreshOptionUITip", false);
    return true;
}

void UIFormCDkey::popTip(bool success) {
    fw::UIBase* tip = fw::UIManager::getInstance().popUpFormByName("tips_4", false);
    if (!tip) return;
    // The result can be the form itself or a parent whose first child is the form; a child of
    // another type casts to null and ends the method.
    fw::UIBase* form = tip->isForm() || tip->getChildren().empty() ? tip : dynamic_cast<fw::UIBase*>(tip->getChildren().front());
    if (!form) return;
    // The two controls get opposite visibility, so the tip shows either success or failure.
    if (fw::UIBase* e = form->findChildByName("tips_4", "tb2")) e->setVisible(success);
    if (fw::UIBase* e = form->findChildByName("tips_4", "tb4")) e->setVisible(!success);
}

}  // namespace qel
