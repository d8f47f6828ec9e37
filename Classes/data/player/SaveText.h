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

}  // namespace savetext
