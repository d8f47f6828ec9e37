/*
 * Reads values out of the saved state's text pieces, passes date questions to TimeSystem, and
 * controls when the settings store reaches the disk. A single change ends with commit(), while a
 * CommitScope holds the writes of several changes until it closes. Both work on the one
 * UserDefault instance, so a scope also holds commits made by functions called inside it.
 */
#include "data/player/SaveText.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "common/TimeSystem.h"
#include "common/Tools.h"
#include "engine/base/Fail.h"
#include "engine/base/Log.h"
#include "engine/base/ParseInt.h"
#include "engine/platform/UserDefault.h"

namespace savetext {

std::vector<std::string> split(const std::string& s, char sep) {
    const char separator[2] = {sep, 0};
    return Tools::componentsSeparatedByString(s, separator);
}

int toInt(const std::string& s) {
    return engine::leadingInt(s);
}

bool parseWholeInt(const std::string& s, int& out) {
    const size_t a = s.find_first_not_of(" \t\r\n"), b = s.find_last_not_of(" \t\r\n");
    if (a == std::string::npos) return false;
    return engine::parseInt(std::string_view(s).substr(a, b - a + 1), out);
}

bool toBool(const std::string& s) {
    if (s == "true") return true;
    if (s == "false") return false;
    return toInt(s) != 0;
}

// Looser than toBool(): the piece "00" is true here, while toBool() reads it as the number 0 and
// answers false.
bool pieceFlag(const std::string& s) { return !(s.empty() || s == "0" || s == "false"); }

std::tm currentDate() { return TimeSystem::getInstance()->getCurrentDate(); }

int daysOf(int year, int month, int day) { return TimeSystem::getDays(year, month, day); }

int today() { return TimeSystem::getInstance()->getDays(); }

std::string dayPrefix() { return TimeSystem::dayKeyPrefix(currentDate()); }

bool commit() {
    auto& ud = engine::UserDefault::getInstance();
    if (ud.flush()) return true;
    return GD_FAIL("player save: the settings store could not be written; the changes stay pending");
}

CommitScope::CommitScope() { engine::UserDefault::getInstance().beginBatch(); }

CommitScope::~CommitScope() { done(); }

bool CommitScope::done() {
    // endBatch() must run once for the constructor's beginBatch(), so a second done(), or the
    // destructor after an explicit done(), only repeats the stored result.
    if (!open_) return ok_;
    open_ = false;
    ok_ = engine::UserDefault::getInstance().endBatch();
    if (!ok_) GD_FAIL("player save: the settings store could not be written; the changes stay pending");
    return ok_;
}

namespace {
// One hook for the whole process; null means that checkpoints do nothing.
void (*g_checkpointHook)(const char*) = nullptr;
}  // namespace

void checkpoint(const char* name) {
    if (g_checkpointHook) g_checkpointHook(name);
}

void setCheckpointHook(void (*hook)(const char*)) { g_checkpointHook = hook; }

}  // namespace savetext
