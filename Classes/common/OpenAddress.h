#pragma once
// Opening an outside address (the social page, the store) in the device's browser. Only https addresses
// of a named, non-local host and the store's own "market://" addresses are opened; files, local and
// private-network addresses and every other scheme are refused with a log line.
#include <string>

namespace qel {

bool isOpenableAddress(const std::string& url);
// True when the platform took the address.
bool openOutsideAddress(const std::string& url);

// The build's settings for the outside addresses the screens open or mail.
struct OutsideAddresses {
    static constexpr const char* kSocialPageKey = "Social.PageUrl";
    static constexpr const char* kSupportMailKey = "Support.MailAddress";
    static constexpr const char* kSupportSubjectKey = "Support.MailSubject";
    static std::string socialPage();
    static std::string supportMail();
    static std::string supportSubject();
};

}  // namespace qel
