// Fuzzes the mailbox rows of the behaviour store (texts read back from the save database) and the
// percent-encoding of request values.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "data/analytics/RDBehaviorData.h"
#include "data/analytics/UrlEncode.h"
#include "FuzzTexts.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzztexts::quietLog();
    const std::string in(reinterpret_cast<const char*>(data), size);
    // Four fields separated by NUL bytes: kind, types, counts, flags.
    const auto f = fuzztexts::split<4>(data, size);
    const qel::BehaviorMail mail = qel::RDBehaviorData::mailFromRow(f[0], f[1], f[2], f[3]);
    if (mail.rewards.size() > f[1].size()) std::abort();
    // What is written is read back the same.
    const auto row = qel::RDBehaviorData::mailToRow(mail);
    if (!(qel::RDBehaviorData::mailFromRow(row[0], row[1], row[2], row[3]) == mail)) std::abort();

    const std::string enc = qel::urlEncode(in);
    for (char c : enc) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '.' || c == '_' || c == '~' || c == '%';
        if (!ok) std::abort();
    }
    if (qel::urlDecode(enc) != in) std::abort();
    (void)qel::urlDecode(in);
    return 0;
}
