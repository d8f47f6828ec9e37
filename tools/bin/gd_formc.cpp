// gd_formc: the form compiler. Compiles a UI set file (see UIFormSource.h) and its form files into
// "uiform.bin" and "uicontrol.bin", checks the authoring rules, or dumps the two files back as sources.
//   gd_formc <set.json> <out-dir> [--actions <gameaction.json>]     writes out-dir/uiform.bin, uicontrol.bin
//   gd_formc --lint <set.json> [--actions <gameaction.json>]        the checks only
//   gd_formc --dump <uiform.bin> <uicontrol.bin> <out-dir> [--schemas <set.json>]
// With --actions the action fields are checked against the editor actions and every pop-up must close
// through its out action. Nothing is written unless everything compiles; errors name the file, form,
// element and field.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ActionSource.h"
#include "OutputStream.h"
#include "UIFormSource.h"

namespace {

// Runs the form compiler from the command line. main first takes the options out of the arguments
// and then splits: a dump reads the two binary files and writes ui.json plus one source per form,
// while compile and lint load the set file, the forms it lists and the optional actions, and hand
// them all to compileUIForms together. Lint takes the same path and stops just before saving.
// Files are read and written whole in binary mode, so line endings stay as they are. The exit code
// is 2 for wrong arguments and 1 for any other failure.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::stringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// Creates the missing folders first, because a form's path may itself contain folders.
bool writeFile(const std::string& path, const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Returns the exit code, so main can print the usage and leave in one statement.
int usage(const char* self) {
    std::fprintf(stderr,
                 "usage: %s <set.json> <out-dir> [--actions <gameaction.json>]\n"
                 "       %s --lint <set.json> [--actions <gameaction.json>]\n"
                 "       %s --dump <uiform.bin> <uicontrol.bin> <out-dir> [--schemas <set.json>]\n",
                 self, self, self);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string actionsPath, schemasPath;
    // Has no step of its own: erasing an option and its value moves the next argument to position
    // i, and stepping then would skip it. An option in last place has no value and stays as an
    // ordinary argument.
    for (size_t i = 0; i < args.size();) {
        if ((args[i] == "--actions" || args[i] == "--schemas") && i + 1 < args.size()) {
            (args[i] == "--actions" ? actionsPath : schemasPath) = args[i + 1];
            args.erase(args.begin() + static_cast<long>(i), args.begin() + static_cast<long>(i) + 2);
        } else {
            ++i;
        }
    }
    if (!args.empty() && args[0] == "--dump") {
        // The count includes "--dump" itself.
        if (args.size() != 4) return usage(argv[0]);
        std::string layout, controls, schemas;
        if (!readFile(args[1], layout) || !readFile(args[2], controls)) {
            std::fprintf(stderr, "cannot read %s or %s\n", args[1].c_str(), args[2].c_str());
            return 1;
        }
        // Schemas are optional; without them the dump receives an empty text.
        if (!schemasPath.empty() && !readFile(schemasPath, schemas)) {
            std::fprintf(stderr, "%s: cannot read the schemas\n", schemasPath.c_str());
            return 1;
        }
        std::string set, error;
        std::vector<tools::UIFormSourceFile> forms;
        if (!tools::dumpUIForms(std::vector<uint8_t>(layout.begin(), layout.end()),
                                std::vector<uint8_t>(controls.begin(), controls.end()), schemas, set, forms, error)) {
            std::fprintf(stderr, "%s\n", error.c_str());
            return 1;
        }
        bool ok = writeFile(args[3] + "/ui.json", set);
        // The write stands before "&& ok" so that every form is still tried after a failure, and
        // an earlier failure is not forgotten.
        for (const auto& f : forms) ok = writeFile(args[3] + "/" + f.path, f.json) && ok;
        if (!ok) std::fprintf(stderr, "%s: cannot write the sources\n", args[3].c_str());
        return ok ? 0 : 1;
    }
    const bool lint = !args.empty() && args[0] == "--lint";
    if (lint) args.erase(args.begin());
    // Lint takes just the set file, as its flag has been removed; compiling also needs the output
    // folder.
    if (args.size() != (lint ? 1u : 2u)) return usage(argv[0]);
    const std::string setPath = args[0];
    std::string setJson, error;
    if (!readFile(setPath, setJson)) {
        std::fprintf(stderr, "%s: cannot read the set file\n", setPath.c_str());
        return 1;
    }
    std::vector<std::string> paths;
    if (!tools::listUIFormFiles(setJson, setPath, paths, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Form paths are relative to the set file's folder, not to the folder the program is started
    // in.
    const std::filesystem::path base = std::filesystem::path(setPath).parent_path();
    std::vector<tools::UIFormSourceFile> forms;
    for (const std::string& p : paths) {
        tools::UIFormSourceFile f{p, ""};
        if (!readFile((base / p).string(), f.json)) {
            std::fprintf(stderr, "%s: cannot read the form file %s\n", setPath.c_str(), p.c_str());
            return 1;
        }
        forms.push_back(std::move(f));
    }
    tools::ActionFile actions;
    if (!actionsPath.empty()) {
        std::string text;
        if (!readFile(actionsPath, text) || !tools::parseActionSource(text, actionsPath, actions, error)) {
            // A failed read leaves error empty, as the parser has not run, so the message is built
            // here. The temporary string lives until the call ends.
            std::fprintf(stderr, "%s\n", error.empty() ? (actionsPath + ": cannot read the actions").c_str() : error.c_str());
            return 1;
        }
    }
    std::vector<uint8_t> layout, controls;
    // A null pointer, not an empty action file, tells the compiler that no actions were given.
    if (!tools::compileUIForms(setJson, setPath, forms, actionsPath.empty() ? nullptr : &actions, layout, controls,
                               error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }
    // Comes after the full compile, since that is where the forms are checked.
    if (lint) return 0;
    tools::OutputStream l, c;
    l.WriteBytes(layout);
    c.WriteBytes(controls);
    if (!l.saveToFile(args[1] + "/uiform.bin") || !c.saveToFile(args[1] + "/uicontrol.bin")) {
        std::fprintf(stderr, "%s: cannot write the output\n", args[1].c_str());
        return 1;
    }
    return 0;
}
