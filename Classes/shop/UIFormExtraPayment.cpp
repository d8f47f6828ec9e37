/*
 * Offers one limited-time pack and closes again when its picture does not come. initUI picks the
 * pack, and initBtn gets the picture from a file or from the texture cache, wires the purchase and
 * starts a delayed check. Both picture sources end in addPicture, which puts a named sprite into
 * the holder; the delayed check looks for that name and removes the form when it is absent.
 */
#include "shop/UIFormExtraPayment.h"

#include <algorithm>
#include <vector>

#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "qelCore/ui/widgets/UIButton.h"
#include "shop/ADs.h"

namespace qel {

UIFormExtraPayment::UIFormExtraPayment(fw::CustomControlCreateFuncParameters&& params) : CreateSimpleT(std::move(params)) {
    initUI();
}

UIFormExtraPayment::~UIFormExtraPayment() = default;

void UIFormExtraPayment::initUI() {
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    if (auto* close = findChildByName<fw::UIButton>(getFormName(), "bt1")) {
        close->setTouchEndCallback([](fw::UIBase*) {
            ADs::getInstance().popBackAD(ADs::ENTER_FORM_GIFT_EVENT, true, 0.41f);
        });
    }
    fw::UIManager::getInstance().registerUIRefreshFunctionWithName("ExtraPayAbout", this, [this, alive] {
        if (alive.expired()) return;
        // The home screen forgets the event pack's pending fly icon.
        fw::UIManager::getInstance().callUIRefreshFunctionsWithName("CancelFlyIcon4", false);
        // Touches go off before the out action starts, so the form takes no further taps while it
        // leaves.
        setTouchEnable(false);
        runOutAction();
    });
    PaymentLogic& pl = PaymentLogic::getInstance();
    std::vector<PaymentLogic::PayInfo> packs;
    // A pack with a zero start or end day has no sale window and is left out.
    for (const auto& [id, info] : pl.payInfos)
        if (info.startDay != 0 && info.endDay != 0) packs.push_back(info);
    // Sorting makes the choice depend on the gift id alone, not on the order of payInfos. With
    // packs 12, 7 and 9 of which 7 cannot be bought, the form offers 9.
    std::sort(packs.begin(), packs.end(),
              [](const PaymentLogic::PayInfo& a, const PaymentLogic::PayInfo& b) { return a.giftId < b.giftId; });
    for (const PaymentLogic::PayInfo& pack : packs) {
        if (!pl.checkIsCanBeBuy(pack)) continue;
        initBtn("bt2", "or7", pack);
        break;
    }
}

void UIFormExtraPayment::initBtn(const std::string& button, const std::string& holder, const PaymentLogic::PayInfo& pack) {
    auto* buy = findChildByName<fw::UIButton>(getFormName(), button);
    if (!buy) return;
    fw::UIBase* box = findChildByName(getFormName(), holder);
    if (!box) return;
    // Set only once both the button and the holder are found; until then shownPack() stays 0.
    shown_ = pack.giftId;
    std::weak_ptr<fw::NullClass> alive = lifeToken();
    const std::string path = PaymentLogic::packPicturePath(pack);
    engine::TextureCache& cache = engine::TextureCache::getInstance();
    bool hasPicture = false;
    if (engine::FileUtils::getInstance().isFileExist(path)) {
        // True as soon as the file exists, before it is decoded, so the button can be wired
        // already. A failed decode leaves the holder empty and the delayed check then closes the
        // form.
        hasPicture = true;
        // Decoded by the image loader; the sprite joins the holder when the texture is made.
        cache.addImageAsync(path, [this, alive, holder](engine::Texture2D* t) {
            if (!alive.expired() && t) addPicture(holder, t);
        });
    } else if (engine::Texture2D* t = cache.getTextureForKey(PaymentLogic::packTextureKey(pack))) {
        hasPicture = true;
        addPicture(holder, t);
    }
    if (hasPicture) {
        // The id is copied because pack refers to a vector local to initUI, which is gone when the
        // player taps.
        const int giftId = pack.giftId;
        buy->setTouchEndCallback([giftId](fw::UIBase*) { PaymentLogic::getInstance().payOnce(giftId); });
    }
    // Without a picture by then, the offer goes.
    scheduleOnce(
        [this, alive, holder](float) {
            if (alive.expired()) return;
            fw::UIBase* box = findChildByName(getFormName(), holder);
            // The check asks for the sprite itself, not for hasPicture, so a decode that failed or
            // is still running after the delay also closes the form.
            if (box && !box->getChildByName(kPictureName))
                fw::UIManager::getInstance().removePopUpFormByName(kFormName);
        },
        kPictureCheckDelay, "checkPayImg");
}

void UIFormExtraPayment::addPicture(const std::string& holder, engine::Texture2D* texture) {
    fw::UIBase* box = findChildByName(getFormName(), holder);
    // A holder that already has its picture keeps it, so a second call adds no second sprite.
    if (!box || box->getChildByName(kPictureName)) return;
    engine::Sprite* s = engine::Sprite::createWithTexture(texture);
    if (!s) return;
    s->setName(kPictureName);
    const engine::Size size = box->getContentSize();
    // A picture larger than its holder is shown whole, scaled down to fit.
    const engine::Size own = s->getContentSize();
    if (own.width > 0 && own.height > 0) {
        // The smaller ratio makes both sides fit. A picture of 800 by 400 in a holder of 400 by
        // 300 gives 0.5 and 0.75, so it is drawn at 400 by 200. One of 200 by 100 gives 2 and 3
        // and keeps its size.
        const float fit = std::min(size.width / own.width, size.height / own.height);
        if (fit < 1.f) s->setScale(fit);
    }
    s->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    box->addChild(s);
}

}  // namespace qel
