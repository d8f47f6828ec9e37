// Writes the seed inputs of fuzz/corpus/action_file/ with the action writer of tools/lib: the demo file
// and small files that reach each part of the reader (every slot kind, start states, negative types and
// counts, slot counts past the schema, a deep tree).
// Not part of the build; regenerate from the repository root after the release build with
//   g++ -std=c++17 -Itools/lib -IClasses -I. fuzz/corpus/make_action_seeds.cpp build/release/tools/libtools_lib.a \
//       build/release/Classes/libfw.a build/release/engine/libengine.a -lpng -ljpeg -lz -lfreetype -lcurl \
//       -lsndfile -lSDL2 -lEGL -lGLESv2 -ltinyxml2 -lsqlite3 -lpthread -ldl -o /tmp/make_action_seeds
//   /tmp/make_action_seeds fuzz/corpus build/release/assets/gameaction.bin
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ActionFileWriter.h"

using namespace tools;

static void put(const std::string& path, const ActionFile& f) {
    OutputStream out;
    writeActionFile(f, out);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(out.bytes().data()),
                                                std::streamsize(out.size()));
}

static ActionNode node(int16_t type, std::vector<ActionSlot> slots = {}, std::vector<ActionNode> children = {}) {
    ActionNode n;
    n.type = type;
    n.slots = std::move(slots);
    n.children = std::move(children);
    return n;
}

int main(int argc, char** argv) {
    const std::string dir = std::string(argv[1]) + "/action_file/";
    std::filesystem::create_directories(dir);
    if (argc > 2) std::filesystem::copy_file(argv[2], dir + "demo.bin", std::filesystem::copy_options::overwrite_existing);
    ActionFile f;
    f.types = {{"Sequence", {}}, {"Spawn", {}}, {"RepeatForever", {}}, {"Repeat", {1}}, {"MoveTo", {3, 5}},
               {"MoveBy", {3, 4}}, {"all", {1, 2, 3, 4, 5, 6, 7, 9}}};
    ActionEntry e;
    e.hasTree = true;
    e.tree = node(0, {}, {node(4, {ActionSlot::FloatRaw(50), ActionSlot::Point(100, 200)}),
                          node(3, {ActionSlot::Int(2)}, {node(5, {ActionSlot::FloatRaw(10), ActionSlot::Point(5, 5)})}),
                          node(-1),
                          node(6, {ActionSlot::Int(1), ActionSlot::Int(-2), ActionSlot::FloatRaw(3), ActionSlot::Point(4, 5),
                                   ActionSlot::Point(6, 7), ActionSlot::Point3(8, 9, 10), ActionSlot::Text("sounds/click.wav"),
                                   ActionSlot::None(), ActionSlot::None()})});
    e.hasInit = true;
    e.init.x = 10;
    e.init.argb = 0x80FF0000u;
    f.actions = {e, ActionEntry(), e};
    put(dir + "kinds.bin", f);
    ActionFile deep = f;
    ActionNode d = node(5, {ActionSlot::FloatRaw(10), ActionSlot::Point(1, 1)});
    for (int i = 0; i < 40; ++i) d = node(0, {}, {d});
    deep.actions = {ActionEntry()};
    deep.actions[0].hasTree = true;
    deep.actions[0].tree = d;
    put(dir + "deep.bin", deep);
    ActionFile odd = f;
    odd.actions[0].tree.slotCountOverride = -3;
    odd.actions[0].tree.slots.clear();
    odd.actions[2].tree.children[0].slotCountOverride = 20;
    put(dir + "odd_counts.bin", odd);
    put(dir + "empty.bin", ActionFile());
    return 0;
}
