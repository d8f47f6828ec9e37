// Store prices: the store's localised product data (JSON from the platform SDK) turned into the
// price texts of the catalogue, with the configured dollar prices as the fallback; the coin shop's
// listing and the offer opened in place of the coin shop.
#include <rapidjson/document.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "platform/QelSDK.h"
#include "qelCore/tools/Tools.h"
#include "shop/PaymentLogic.h"
#include "shop/ShopServices.h"

namespace {

std::string priceText(float v) { return fw::Tools::toString(v); }

// The product id of a member name, by the C library's rules (leading blanks, a sign, digits);
// false when it has no number or the number is not an int.
bool memberId(const char* name, int& id) {
    return engine::parseInt(name, id, INT32_MIN, INT32_MAX, engine::kIntLikeC);
}

}  // namespace

void PaymentLogic::readLocalPrice() {
    std::string data = "{}";
    QelSDK::getPaymentDatas(data);
    readLocalPrice(data);
}

void PaymentLogic::readLocalPrice(const std::string& storeData) {
    rapidjson::Document doc;
    doc.Parse<rapidjson::kParseIterativeFlag>(storeData.data(), storeData.size());
    if (doc.HasParseError() || !doc.IsObject()) {
        if (!storeData.empty()) engine::logWarning("PaymentLogic: the store's product data is not a JSON object; dollar prices are shown");
        return;
    }
    std::string symbol;
    bool currencyAccepted = false;
    for (auto m = doc.MemberBegin(); m != doc.MemberEnd(); ++m) {
        int id = 0;
        if (!memberId(m->name.GetString(), id)) continue;
        auto cfg = payConfigs.find(static_cast<PAY_ID>(id));
        if (cfg == payConfigs.end() || !m->value.IsObject()) continue;
        const rapidjson::Value& v = m->value;
        if (!currencyAccepted) {
            auto currency = v.FindMember("currency");
            if (currency == v.MemberEnd() || !currency->value.IsString()) continue;
            const std::string code(currency->value.GetString(), currency->value.GetStringLength());
            if (code != "JPY" && code != "USD") {
                engine::logWarning("PaymentLogic: the store's currency %s is not shown; dollar prices are kept", code.c_str());
                return;
            }
        }
        if (symbol.empty()) {
            auto price = v.FindMember("price");
            if (price != v.MemberEnd() && price->value.IsString()) {
                for (rapidjson::SizeType i = 0; i < price->value.GetStringLength(); ++i) {
                    const char c = price->value.GetString()[i];
                    if (!(c >= '0' && c <= '9') && c != '.') symbol.push_back(c);
                }
            }
        }
        currencyAccepted = true;
        auto amount = v.FindMember("price_amount");
        if (amount == v.MemberEnd() || symbol.empty() || !amount->value.IsNumber()) continue;
        const double d = amount->value.GetDouble();
        if (!(d >= -3.4028234e38 && d <= 3.4028234e38)) continue;
        const float p = static_cast<float>(d);
        cfg->second.storePrice = symbol + priceText(p);
        cfg->second.storeOriginalPrice = symbol + priceText(p / cfg->second.discountRatio);
    }
}

std::string PaymentLogic::getPayIDPrice(PAY_ID id) const {
    auto it = payConfigs.find(id);
    if (it == payConfigs.end()) return "$ " + priceText(0.f);
    if (!it->second.storePrice.empty()) return it->second.storePrice;
    return "$ " + priceText(it->second.price);
}

std::string PaymentLogic::getPayIDOriginalPrice(PAY_ID id) const {
    auto it = payConfigs.find(id);
    if (it == payConfigs.end()) return "$ " + priceText(0.f);
    if (!it->second.storeOriginalPrice.empty()) return it->second.storeOriginalPrice;
    return "$ " + priceText(it->second.originalPrice);
}

std::vector<PaymentLogic::PayConfig> PaymentLogic::getPayConfigInShop() const {
    std::vector<PayConfig> list;
    for (const auto& [id, cfg] : payConfigs) {
        if (cfg.shopOrder >= 0) list.push_back(cfg);
    }
    std::sort(list.begin(), list.end(), [](const PayConfig& a, const PayConfig& b) { return a.shopOrder < b.shopOrder; });
    return list;
}

void PaymentLogic::popGiftBeforeShop() {
    auto it = payIdEnabled.find(PAY_ID_FIRST_SUPER_GIFT);
    // The first-purchase offer comes before the coin shop until it was bought.
    const bool firstOfferBought = it != payIdEnabled.end() && !it->second;
    ShopServices::get().popUpForm(firstOfferBought ? "shop" : "gift_4");
}
