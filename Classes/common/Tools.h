#pragma once
// The game's small tools: list splitting, random draws, time texts and angles.
// Points are any type with float members x and y (the engine's 2-D vector).
#include <cmath>
#include <string>
#include <vector>

class Tools {
public:
    // Splits text at every occurrence of the separator text; empty pieces are dropped, at the ends too
    // ("3,5,8," with "," gives 3, 5, 8; ",,," gives nothing). An empty separator gives the whole text as
    // one piece (none when the text is empty). This is how lists stored in the settings store
    // (each value followed by a comma) are read back.
    static std::vector<std::string> componentsSeparatedByString(const std::string& text,
                                                                const char* separator);
    // Splits at any single character of delimiters; empty pieces are dropped.
    static std::vector<std::string> split(const std::string& s, const std::string& delimiters);
    // Split at '|' (and ',', ':', ';' respectively) into out (appended): empty pieces between separators
    // are kept, a trailing separator adds no final empty piece ("a|b|" gives a, b; "|a" gives "", a).
    static void parseStringWithComma(const std::string& s, std::vector<std::string>& out);
    static void parseStringWithDouhao(const std::string& s, std::vector<std::string>& out);
    static void parseStringWithMaohao(const std::string& s, std::vector<std::string>& out);
    static void parseStringWithFenhao(const std::string& s, std::vector<std::string>& out);

    // Inserts ':' between groups of three digits from the right, in place ("1234567" -> "1:234:567").
    // The result must fit in 100 bytes; a longer one leaves the digits unchanged.
    static void changeNum(char* digits);
    static std::string changeNum(const std::string& digits);
    // "%02d:%02d" of minutes and seconds below an hour, "%d:%02d:%02d" from an hour on.
    static std::string converterTime(int seconds);
    static std::string converterString(int a, int b, int c);

    // a to b - 1 (a + draw mod (b - a)); equal bounds give a; a above b draws from b to a - 1.
    static int RandNum(int a, int b);
    static int nextValue(int n);
    static bool canHappen(int chance, int total);
    // Reseeds the generator with the current time and shuffles v (forward Fisher-Yates).
    static void randomVec(std::vector<int>& v);

    // With dx, dy the step from -> to: dy = 0 gives 0 (dx > 0), -90 (dx = 0), 180 (dx < 0); dx = 0 gives
    // 90 (dy < 0) or -90 (dy > 0); otherwise atan2(dx, dy) in degrees minus 90.
    template <class P>
    static float getAngle(const P& from, const P& to) {
        return stepAngle(to.x - from.x, to.y - from.y);
    }
    static float stepAngle(float dx, float dy);
    // Whether the arrays and objects of a JSON text nest at most maxDepth deep (brackets inside strings
    // do not count). Readers of outside JSON refuse deeper texts before they parse them.
    static bool jsonNestingWithin(const std::string& json, int maxDepth);

private:
    static void splitKeep(const std::string& s, char sep, std::vector<std::string>& out);
};
