/*
 * Turns script text into a list of commands sorted by frame. The entry point empties the list and
 * has each line cut at '#', split into words and checked; the second word chooses the branch that
 * fills in a command. The first bad line ends the parse and the list is emptied again, so a caller
 * gets the whole script or nothing. Built-in words are compared before the verbs handed in, so an
 * extension verb with a built-in name is never reached.
 */
#include "Script.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "engine/base/Fail.h"
#include "engine/base/ParseInt.h"

namespace gdhost {
namespace {

// The number must use up the whole word: "12.5" passes, "12px" fails because strtof stops at the
// 'p'. v may be overwritten even when the answer is false.
bool toFloat(const std::string& s, float& v) {
    if (s.empty()) return false;
    char* end = nullptr;
    v = std::strtof(s.c_str(), &end);
    return end && *end == '\0';
}

// Names are tried first, then a plain number from 1 to 99999. -1 means neither fitted, and the
// caller tests for a negative result.
int keyCode(const std::string& name) {
    if (name == "back" || name == "escape") return 6;
    if (name == "menu") return 15;
    if (name == "enter") return 35;
    if (name == "space") return 59;
    long v = 0;
    if (engine::parseInt(name, v) && v > 0 && v < 100000) return static_cast<int>(v);
    return -1;
}

// The commands of a script; false at the first bad line, with the commands read so far in out.
bool parseLines(const std::string& text, std::vector<ScriptCommand>& out, std::string& error,
                const std::vector<ScriptVerb>& verbs) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so an error names the line as a text editor shows it.
        ++n;
        const size_t hash = line.find('#');
        // The cut comes before the command is known, so '#' also ends typed text: "5 text a#b"
        // types "a".
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream ls(line);
        std::vector<std::string> w;
        for (std::string t; ls >> t;) w.push_back(t);
        if (w.empty()) continue;
        ScriptCommand c;
        c.line = n;
        // Bounded, so that a tap's release on the next frame cannot overflow.
        constexpr long kMaxFrame = 1000000000L;
        if (!engine::parseInt(w[0], c.frame) || c.frame < 1 || c.frame > kMaxFrame)
            return GD_FAIL_KEEP("script", &error, "line %d: the frame must be a number from 1 to %ld", n,
                                kMaxFrame);
        if (w.size() < 2) return GD_FAIL_KEEP("script", &error, "line %d: missing command", n);
        const std::string& cmd = w[1];
        if (cmd == "down" || cmd == "move" || cmd == "up" || cmd == "cancel") {
            long id = 0;
            if (w.size() != 5 || !engine::parseInt(w[2], id) || !toFloat(w[3], c.x) || !toFloat(w[4], c.y))
                return GD_FAIL_KEEP("script", &error, "line %d: %s needs ID X Y", n, cmd.c_str());
            c.id = static_cast<int>(id);
            c.kind = cmd == "down" ? ScriptCommand::Kind::Down
                     : cmd == "move" ? ScriptCommand::Kind::Move
                     : cmd == "up"   ? ScriptCommand::Kind::Up
                                     : ScriptCommand::Kind::Cancel;
            out.push_back(c);
        } else if (cmd == "tap") {
            if (w.size() != 4 || !toFloat(w[2], c.x) || !toFloat(w[3], c.y))
                return GD_FAIL_KEEP("script", &error, "line %d: tap needs X Y", n);
            // One command is pushed twice: "10 tap 5 8" becomes Down at frame 10 and Up at frame
            // 11, both at 5, 8. The id keeps its default 0, which is the finger used.
            c.kind = ScriptCommand::Kind::Down;
            out.push_back(c);
            c.kind = ScriptCommand::Kind::Up;
            c.frame += 1;
            out.push_back(c);
        } else if (cmd == "key") {
            // The word count is tested first, so w[2] is read only when it exists.
            if (w.size() != 3 || (c.key = keyCode(w[2])) < 0)
                return GD_FAIL_KEEP("script", &error, "line %d: key needs a name or a code", n);
            c.kind = ScriptCommand::Kind::Key;
            out.push_back(c);
        } else if (cmd == "text") {
            // The rest of the line after "text " as it stands (inner spaces kept).
            size_t at = line.find("text");
            // The word before the command was read as a number, so the first "text" in the line is
            // the command itself, and + 4 steps over its letters. "7 text hi  you" gives "hi  you"
            // with both inner spaces.
            at = line.find_first_not_of(" \t", at + 4);
            if (w.size() < 3 || at == std::string::npos)
                return GD_FAIL_KEEP("script", &error, "line %d: text needs something to type", n);
            c.text = line.substr(at);
            // The text comes from the raw line, not from the split words, so the '\r' of a Windows
            // line ending is still on it and has to be taken off here.
            while (!c.text.empty() && (c.text.back() == ' ' || c.text.back() == '\t' || c.text.back() == '\r'))
                c.text.pop_back();
            c.kind = ScriptCommand::Kind::Text;
            out.push_back(c);
        } else if (cmd == "erase") {
            // Stays 1 when no count is given, since the range test runs only with a third word.
            long count = 1;
            if (w.size() > 3 ||
                (w.size() == 3 && (!engine::parseInt(w[2], count) || count < 1 || count > 100000)))
                return GD_FAIL_KEEP("script", &error, "line %d: erase takes a count from 1 to 100000", n);
            c.id = static_cast<int>(count);
            c.kind = ScriptCommand::Kind::Erase;
            out.push_back(c);
        } else if (cmd == "submit") {
            if (w.size() != 2) return GD_FAIL_KEEP("script", &error, "line %d: submit takes no arguments", n);
            c.kind = ScriptCommand::Kind::Submit;
            out.push_back(c);
        } else if (cmd == "wait-form") {
            if (w.size() != 3) return GD_FAIL_KEEP("script", &error, "line %d: wait-form takes a form name", n);
            c.text = w[2];
            c.kind = ScriptCommand::Kind::WaitForm;
            out.push_back(c);
        } else if (cmd == "background" || cmd == "foreground" || cmd == "quit") {
            if (w.size() != 2)
                return GD_FAIL_KEEP("script", &error, "line %d: %s takes no arguments", n, cmd.c_str());
            c.kind = cmd == "background"   ? ScriptCommand::Kind::Background
                     : cmd == "foreground" ? ScriptCommand::Kind::Foreground
                                           : ScriptCommand::Kind::Quit;
            out.push_back(c);
        } else {
            // If two extensions offer the same verb, the first in the list decides the argument
            // count.
            auto v = std::find_if(verbs.begin(), verbs.end(), [&](const ScriptVerb& sv) { return sv.verb == cmd; });
            if (v == verbs.end())
                return GD_FAIL_KEEP("script", &error, "line %d: unknown command \"%s\"", n, cmd.c_str());
            // The 2 stands for the frame and the verb: a verb with one argument needs exactly
            // three words.
            if (w.size() != v->arguments + 2)
                return GD_FAIL_KEEP("script", &error, "line %d: %s takes %lu argument(s)", n, cmd.c_str(),
                                    v->arguments);
            c.kind = ScriptCommand::Kind::Extension;
            c.verb = cmd;
            c.args.assign(w.begin() + 2, w.end());
            out.push_back(c);
        }
    }
    // Lines may be written in any frame order. The sort must be stable: commands of the same frame
    // keep their written order, so a "down" followed by an "up" at one frame is not swapped.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.frame < b.frame; });
    return true;
}

}  // namespace

bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error,
                 const std::vector<ScriptVerb>& verbs) {
    // Commands from an earlier parse must not mix with the new ones. error is left alone on
    // success, so the return value is what tells the outcome.
    out.clear();
    if (parseLines(text, out, error, verbs)) return true;
    out.clear();
    return false;
}

}  // namespace gdhost
