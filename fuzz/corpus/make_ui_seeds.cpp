// Writes the seed inputs of fuzz/corpus/ui_form_file and fuzz/corpus/ui_control_file with the layout
// writer of tools/lib: small files with every element kind, parent rule and field kind; the demo forms
// ("UI/uiform.bin", "UI/uicontrol.bin" of the built assets, compiled by gd_formc) are copied beside them.
// Not part of the build; regenerate from the repository root with
//   g++ -std=c++17 -Itools/lib -Ibuild/asan/include/fw -Ibuild/asan/include/engine fuzz/corpus/make_ui_seeds.cpp \
//       build/asan/tools/libtools_lib.a build/asan/Classes/libfw.a build/asan/engine/libengine.a \
//       -fsanitize=address,undefined -o /tmp/make_ui_seeds && /tmp/make_ui_seeds fuzz/corpus
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "UIFormWriter.h"

static void put(const std::string& path, const std::vector<uint8_t>& b) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
}

int main(int, char** argv) {
    const std::string root = argv[1];
    std::filesystem::create_directories(root + "/ui_form_file");
    std::filesystem::create_directories(root + "/ui_control_file");
    tools::UILayoutFile lf;
    lf.animations = {"buttons", "title"};
    lf.groups = {{{1, 2, 3}, "group"}};
    tools::UIFormRecord f;
    f.name = "f";
    const char* names[][2] = {{"f", ""}, {"bt2", ""}, {"bt10", ""}, {"kid", "bt2"}, {"dup", ""}, {"dup", "bt10"},
                              {"orphan", "nobody"}, {"under0", "f"}};
    for (auto& n : names) {
        tools::UIElementRecord e;
        e.name = n[0];
        e.parent = n[1];
        e.values[5] = 1 | 8;
        e.values[11] = 40;
        e.values[12] = 20;
        f.elements.push_back(e);
    }
    f.elements[1].values[0] = 3;
    f.elements[1].values[22] = 1;
    lf.forms = {f, f};
    lf.forms[1].name = "g";
    std::vector<uint8_t> bytes;
    std::string error;
    tools::writeUILayoutFile(lf, bytes, error);
    put(root + "/ui_form_file/kinds_and_parents.bin", bytes);

    tools::UIControlFile cf;
    cf.schemas = {{"Box", {2, 2, 2}}, {"Text", {1, 5, 4, 6, 3}}, {"Odd", {2, 9, 2}}};
    tools::UIControlSection s;
    s.form = "f";
    s.controls = {{"f", 0, {{2, "", 0}, {2, "", 3}, {2, "", 4}}},
                  {"t1", 1, {{1, "hello", 0}, {5, "", 150}, {4, "", 0xFF102030}, {6, "", -4}, {3, "", 7}}},
                  {"t2", 1, {{1, "hello", 0}}},
                  {"neg", -1, {}},
                  {"odd", 2, {{2, "", 7}, {9, "", 0}, {2, "", 8}}}};
    cf.sections = {s};
    tools::writeUIControlFile(cf, bytes, error);
    put(root + "/ui_control_file/kinds.bin", bytes);
    return 0;
}
