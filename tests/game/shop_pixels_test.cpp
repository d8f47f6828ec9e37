// "shop" with its full list and "gift_4" with 104 sold out, on the demo catalogue and layouts, drawn by
// the off-screen GL ES 2 renderer.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "PictureWriter.h"
#include "common/TimeSystem.h"
#include "engine/base/Clock.h"
#include "data/player/GameData.h"
#include "features/UIFormBag.h"
#include "game/demo_ui_pixels.h"
#include "data/rundata/EditorTables.h"
#include "data/rundata/RunDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/image/Image.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/TextureCache.h"
#include "qelCore/config/GlobleConfig.h"
#include "qelCore/tools/Tools.h"
#include "qelCore/ui/UIManager.h"
#include "qelCore/ui/widgets/UIListView.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopFormTools.h"
#include "shop/UIFormExtraPayment.h"
#include "shop/UIFormRemoveAD.h"
#include "shop/UIFormShop.h"

namespace {

class ShopPixels : public gdtest::DemoUiPixels {
protected:
    // The demo assets, catalogue and forms, a fresh save; then the body, and everything reset.
    void onDemo(const std::function<void(fw::UIManager&)>& body) {
        onGL([&] {
            gdtest::TempDir tmp;
            ASSERT_NO_FATAL_FAILURE(useDemoAssets(tmp));
            ASSERT_NO_FATAL_FAILURE(loadActions());
            ASSERT_NO_FATAL_FAILURE(loadGameData());
            EditorTables::setCurrent(nullptr);
            ASSERT_NO_FATAL_FAILURE(loadRunData());
            ADs::resetInstanceForTests();
            PaymentLogic::resetInstanceForTests();
            PaymentLogic::getInstance().load();
            ASSERT_NO_FATAL_FAILURE(startForms(false));
            startScene();
            shotDir = tmp.path();
            body(fw::UIManager::getInstance());
            tearDownUI();
            PaymentLogic::resetInstanceForTests();
            engine::UserDefault::getInstance().setFilePath(tmp.file("unused.txt"));
        });
    }
    static void tick(int n) { frames(n); }
    engine::Image shot(const char* name) { return shotIn(shotDir, "GD_KEEP_SHOP_SHOTS", std::string(name) + ".png"); }
    // How many pixels of the element's rectangle on screen pass the test.
    static int count(const engine::Image& img, fw::UIBase* e, const std::function<bool(int, int, int)>& test) {
        const engine::Rect r = e->getTouchRectInWorldTransform();
        int n = 0;
        for (int y = int(r.getMinY()); y < int(r.getMaxY()); ++y)
            for (int x = int(r.getMinX()); x < int(r.getMaxX()); ++x) {
                if (x < 0 || y < 0 || x >= 720 || y >= 1280) continue;
                const uint32_t p = img.pixelAt(x, 1279 - y);
                if (test(int(p >> 24), int((p >> 16) & 255), int((p >> 8) & 255))) ++n;
            }
        return n;
    }
    static bool red(int r, int g, int b) { return r > 180 && g < 110 && b < 110; }
    static bool coloured(int r, int g, int b) {
        const int hi = std::max({r, g, b}), lo = std::min({r, g, b});
        return hi - lo > 60;
    }
    std::string shotDir;
};

// The full list with the value gift sold out: the rows in the list's view are drawn with their pictures,
// the sold-out pack's picture greyed; rows below the view are not drawn past its bottom.
TEST_F(ShopPixels, TheFullListWithASoldOutPack) {
    onDemo([&](fw::UIManager& m) {
        PaymentLogic::getInstance().setPayIDEnable(PAY_ID_VALUE_GIFT, false);
        auto* shop = qel::shopforms::formOf<qel::UIFormShop_New>(m.popUpFormByName("shop", false));
        ASSERT_NE(shop, nullptr);
        shop->refreshListView(true);
        tick(60);  // the enter action and the rows' fade-in are over
        ASSERT_EQ(shop->rowPayIds().size(), 11u);
        const engine::Image img = shot("shop_full");
        fw::UIBase* sold = shop->rows()[0];
        fw::UIBase* onSale = shop->rows()[1];
        ASSERT_EQ(shop->rowPayIds()[0], PAY_ID_VALUE_GIFT);
        fw::UIBase* soldPicture = sold->findChildByName("shoplist_1", "or2");
        fw::UIBase* salePicture = onSale->findChildByName("shoplist_1", "or2");
        EXPECT_GT(count(img, salePicture, coloured), 400) << "the pack on sale shows its picture";
        EXPECT_LT(count(img, soldPicture, coloured), count(img, salePicture, coloured) / 3) << "the sold-out one is greyed";
        EXPECT_GT(count(img, onSale, red), 50) << "its sale mark";
        EXPECT_EQ(count(img, sold->findChildByName("shoplist_1", "or5"), red), 0) << "no sale mark when sold out";
        // Below the list's view nothing of a row: the panel under it is the form's.
        fw::UIListView* list = shop->listView();
        const engine::Rect view = list->getTouchRectInWorldTransform();
        int rowsBelow = 0;
        for (fw::UIBase* r : shop->rows())
            if (r->getTouchRectInWorldTransform().getMaxY() < view.getMinY()) ++rowsBelow;
        EXPECT_GT(rowsBelow, 0) << "the full list is longer than its view";
        const uint32_t under = img.pixelAt(360, 1279 - int(view.getMinY()) + 6);
        const uint32_t panel = img.pixelAt(80, 1279 - int(view.getMinY()) + 6);
        EXPECT_EQ(under >> 8, panel >> 8) << std::hex << under << " " << panel;
    });
}

// "gift_4" once 104 is sold: the sold-out mark shows, the "once" mark does not.
TEST_F(ShopPixels, TheRemoveAdsOfferWithItsFirstPackSoldOut) {
    onDemo([&](fw::UIManager& m) {
        PaymentLogic::getInstance().setPayIDEnable(PAY_ID_FIRST_VALUE_GIFT, false);
        auto* offer = qel::shopforms::formOf<qel::UIFormRemoveAD>(m.popUpFormByName("gift_4", false));
        ASSERT_NE(offer, nullptr);
        tick(40);
        const engine::Image img = shot("gift_4_sold_out");
        EXPECT_GT(count(img, offer->findChildByName("gift_4", "or14"), red), 150) << "the sold-out mark";
        EXPECT_EQ(count(img, offer->findChildByName("gift_4", "or8"), red), 0) << "no \"once\" mark";
    });
}

// "gift_event" with a pack whose picture was downloaded: the picture fills the middle of its holder.
TEST_F(ShopPixels, TheEventPackWithItsPicture) {
    onDemo([&](fw::UIManager& m) {
        PaymentLogic::PayInfo p;
        p.key = "Spring7001";
        p.giftId = 7001;
        const int today = TimeSystem::getInstance()->getDays();
        p.startDay = today - 1;
        p.endDay = today + 1;
        PaymentLogic::getInstance().payInfos[p.giftId] = p;
        tools::Canvas c(200, 200, 0xff2020ff);
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(tools::encodePngCanvas(c, bytes));
        engine::Image picture;
        ASSERT_TRUE(picture.initWithImageData(bytes.data(), bytes.size()));
        engine::TextureCache::getInstance().addImage(picture, PaymentLogic::packTextureKey(p));
        auto* ev = qel::shopforms::formOf<qel::UIFormExtraPayment>(m.popUpFormByName("gift_event", false));
        ASSERT_NE(ev, nullptr);
        tick(40);
        const engine::Image img = shot("gift_event");
        fw::UIBase* holder = ev->findChildByName("gift_event", "or7");
        ASSERT_NE(holder, nullptr);
        EXPECT_GT(count(img, holder, red), 200 * 200 * 9 / 10) << "the pack's picture";
        EXPECT_LT(count(img, holder, red), 200 * 200 * 11 / 10) << "drawn at its size, once";
        engine::TextureCache::getInstance().removeAllTextures();
    });
}

// "bag" with a stock booster and a time-limited one: both cells show their pictures and counts, the
// empty cells show none.
TEST_F(ShopPixels, TheBagWithStockAndATimeLimitedBooster) {
    onDemo([&](fw::UIManager& m) {
        GameData::resetInstanceForTests();
        GameData* gd = GameData::getInstance();
        gd->setProp(GAME_PROPS_HAMMER, 3);
        gd->setTimeLimitPropByType(GAME_PROPS_COLOR, static_cast<int>(engine::WallClock::nowSeconds()));
        auto* bag = qel::shopforms::formOf<qel::UIFormBag>(m.popUpFormByName("bag", false));
        ASSERT_NE(bag, nullptr);
        tick(40);
        const engine::Image img = shot("bag");
        ASSERT_EQ(bag->cells().size(), 15u);
        auto picture = [&](int i) { return bag->cells()[i].cell->findChildByName("bag_list", "tb1"); };
        // The cells' own background is alike in each: a picture adds to it.
        const int empty = count(img, picture(2), coloured);
        EXPECT_GT(count(img, picture(0), coloured), empty + 300) << "the hammer's picture";
        EXPECT_GT(count(img, picture(1), coloured), empty + 300) << "the time-limited colour booster's picture";
        EXPECT_EQ(count(img, picture(3), coloured), empty) << "empty cells alike";
        GameData::resetInstanceForTests();
    });
}

}  // namespace
