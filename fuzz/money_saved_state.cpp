// Fuzzes the readers of the money path's saved texts: the purchase journal and the granted order ids,
// the waiting rewarded-video requests, the record of an interrupted mail collect, and the depth check
// that outside JSON passes before it is parsed. The input is up to four texts separated by NUL bytes.
// What a reader keeps must write back to a text that reads to the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/Tools.h"
#include "data/player/SaveText.h"
#include "FuzzTexts.h"
#include "features/MailSystem.h"
#include "shop/ADs.h"
#include "shop/PaymentLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzztexts::quietLog();
    const auto f = fuzztexts::split<4>(data, size);

    std::vector<PaymentLogic::JournalEntry> journal, again;
    PaymentLogic::journalFromText(f[0], journal, 64);
    if (journal.size() > 64) std::abort();
    if (!PaymentLogic::journalFromText(PaymentLogic::journalText(journal), again, 64) || again.size() != journal.size())
        std::abort();
    for (size_t i = 0; i < journal.size(); ++i)
        if (again[i].serial != journal[i].serial || again[i].payId != journal[i].payId ||
            again[i].orderId != journal[i].orderId || journal[i].serial <= 0)
            std::abort();

    std::vector<std::string> orders, ordersAgain;
    PaymentLogic::ordersFromText(f[1], orders);
    if (!PaymentLogic::ordersFromText(PaymentLogic::ordersText(orders), ordersAgain) || ordersAgain != orders) std::abort();

    std::map<int, int> waiting, waitingAgain;
    ADs::requestsFromText(f[2], waiting);
    for (const auto& [placement, count] : waiting)
        if (placement < 0 || placement > ADs::kLastRewardPlacement || count < 1 || count > ADs::kMaxWaitingRequests)
            std::abort();
    if (!ADs::requestsFromText(ADs::requestsText(waiting), waitingAgain) || waitingAgain != waiting) std::abort();

    std::vector<MailSystem::UserMail> mails, mailsAgain;
    if (MailSystem::listFromText(f[3], mails)) {
        if (!MailSystem::listFromText(MailSystem::listText(mails), mailsAgain) || mailsAgain.size() != mails.size())
            std::abort();
        for (size_t i = 0; i < mails.size(); ++i)
            if (mailsAgain[i].flag != mails[i].flag || !(mailsAgain[i].rewards == mails[i].rewards)) std::abort();
    }

    int n = 0;
    if (savetext::parseWholeInt(f[3], n) && std::to_string(n).empty()) std::abort();
    (void)Tools::jsonNestingWithin(f[3], 64);
    return 0;
}
