#pragma once
// Scripted input for the host: touches and keys by frame.
//
// One command per line; '#' starts a comment. Frames count ticks from 1; a command at frame F is
// injected just before tick F. Coordinates are design points (origin lower-left, y up).
//     F down ID X Y      a finger goes down
//     F move ID X Y
//     F up ID X Y
//     F cancel ID X Y
//     F tap X Y          finger 0 down at frame F and up at frame F+1
//     F key NAME|CODE    press and release (NAME: back, escape, menu, enter, space)
//     F background       the application goes to the background
//     F foreground       ... and comes back
//     F text WORDS...    types the rest of the line (UTF-8) into the text field being edited
//     F erase [N]        deletes the last N characters of it (default 1)
//     F submit           the return key in it
//     F quit             the host ends after tick F
//     F wait-form NAME   the later commands wait until the form on top is NAME: their frames then count
//                        from the frame it shows, as if this line's frame were that one
//     F VERB ARG...      a command of a host extension (see HostExtension::scriptVerbs)
#include <string>
#include <vector>

namespace gdhost {

struct ScriptCommand {
    enum class Kind { Down, Move, Up, Cancel, Key, Background, Foreground, Quit, Text, Erase, Submit, WaitForm, Extension } kind =
        Kind::Quit;
    long frame = 0;
    int id = 0;
    float x = 0.f, y = 0.f;
    int key = 0;
    int line = 0;
    std::string text;               // Text: what is typed; WaitForm: the form; Erase: the count is in id
    std::string verb;               // Extension: the verb
    std::vector<std::string> args;  // Extension: its arguments
};

// A command that a host extension adds: its verb and how many arguments it takes.
struct ScriptVerb {
    std::string verb;
    size_t arguments = 0;
    std::string help;  // "VERB ARGS   what it does", for --help
};

// Parses a script. Bad lines are reported in `error` ("line N: ...") and the result is false.
// Verbs of extensions are accepted with exactly their number of arguments.
bool parseScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error,
                 const std::vector<ScriptVerb>& verbs = {});

}  // namespace gdhost
