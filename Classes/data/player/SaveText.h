// Small helpers of the saved state: list splitting as the store's lists need it, number parsing,
// today's date and day number (through TimeSystem), per-day key prefixes, and committing the store.
#pragma once

#include <ctime>
#include <string>
#include <vector>

namespace savetext {

// Splits at a one-character separator; empty pieces are dropped, at the ends too.
std::vector<std::string> split(const std::string& s, char sep);
// The integer at the start of a piece (leading blanks skipped); 0 when there is none; saturates.
int toInt(const std::string& s);
// A whole decimal number and nothing else (blanks around it and a sign allowed) within the int range:
// true and the value in out; false (out unchanged) for an empty text, other characters or overflow.
bool parseWholeInt(const std::string& s, int& out);
// "true"/"1" (and any non-zero number) read as true.
bool toBool(const std::string& s);
// A flag piece of a stored list: false for "", "0" and "false", true for anything else.
bool pieceFlag(const std::string& s);

// The current local date from the wall clock (broken-down time).
std::tm currentDate();
// Day number of a calendar date (days since 1 January of year 1): year as years since 1900,
// month 0..11 (larger counts as 11, a negative year as 1900), day of the month.
int daysOf(int yearsSince1900, int month, int day);
// Today's day number.
int today();
// "%dY_%dM_%dD_" of today (years since 1900, month 0..11, day of month).
std::string dayPrefix();

// Writes the settings store if anything changed; logs when the write fails. The store keeps the
// changes pending then, and the file on disk keeps its last whole state.
bool commit();

// One commit for several changes: every commit() while it is open is held, and the store is written
// once when the outermost one closes (or at done()), so a kill leaves all of its changes on disk or
// none. done() answers whether that write succeeded (false: the changes stay pending, logged).
class CommitScope {
public:
    CommitScope();
    ~CommitScope();
    bool done();
    CommitScope(const CommitScope&) = delete;
    CommitScope& operator=(const CommitScope&) = delete;

private:
    bool open_ = true;
    bool ok_ = true;
};

// Named points of the money paths (a result journalled, a good granted in memory, the grant saved,
// the platform told). A test may install a function that runs at each point (to kill the process
// there); without one a point does nothing.
void checkpoint(const char* name);
void setCheckpointHook(void (*hook)(const char* name));

}  // namespace savetext
