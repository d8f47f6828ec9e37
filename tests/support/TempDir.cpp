/*
 * Makes a uniquely named folder under /tmp and deletes it afterwards, unless creation failed and
 * /tmp itself stands in.
 */
#include "support/TempDir.h"

#include <cstdlib>
#include <filesystem>

namespace gdtest {

TempDir::TempDir() {
    char tmpl[] = "/tmp/gd_test_XXXXXX";
    char* d = ::mkdtemp(tmpl);
    path_ = d ? std::string(d) + "/" : std::string("/tmp/");
}

TempDir::~TempDir() {
    std::error_code ec;
    if (path_ != "/tmp/") std::filesystem::remove_all(path_, ec);
}

}  // namespace gdtest
