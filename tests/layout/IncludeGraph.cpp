// Reads the include graph of the source tree and checks the floor plan:
// - no #include "../..." (or "./...", or a "/../" inside) anywhere: every include names its layer's root;
// - the game's floors (Classes/FLOORS.md) include only floors below them, the screens none of each other;
// - the engine's modules (engine/README.md) include only modules of their tier or below, never a backend
//   of another module from below the backends;
// - no include circle between game floors or between engine modules.
// Usage: layout_include_graph <source folder>. Prints each fault and exits with 1 when there is one.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The game's floors from the bottom (Classes/FLOORS.md); folders of one rank stand side by side and
// may not include each other.
const std::map<std::string, int> kGameFloors = {
    {"common", 0},   {"level", 1},    {"data", 2},          {"board", 3},    {"ui", 4},
    {"features", 5}, {"shop", 5},     {"map", 5},           {"level_screens", 5},
    {"tutorial", 5}, {"online", 5},   {"app", 6},
};

// The engine's modules by tier (engine/README.md): below the core, the core (core, with the actions
// its nodes run and the events its nodes receive), above the core, and the backends that the host
// chooses (kEngineBackends). Other sub-folders of a module (a module's null backend, its default; the
// video player's decoder) are part of the module.
const std::map<std::string, int> kEngineTiers = {
    {"base", 0},    {"util", 1},    {"xml", 1},       {"image", 1},    {"text", 1},     {"platform", 1},
    {"render", 1},  {"window", 1},  {"core", 2},      {"nodes", 3},    {"tilemap", 3},  {"audio", 3},
    {"network", 3}, {"particle", 3}, {"skeleton", 3}, {"ui", 3},
};
const int kBackendTier = 4;
const std::set<std::string> kEngineBackends = {"render/gles2", "window/sdl", "audio/device", "platform/jni",
                                               "platform/desktop", "ui/desktop"};
const std::map<std::string, std::string> kEngineGroups = {{"actions", "core"}, {"events", "core"}};

struct Include {
    std::string file;
    int line;
    std::string target;
};

std::vector<std::string> split(const std::string& path) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

// The engine node of a path below engine/ ("core/Node.h", "render/gles2/Gles2Renderer.h"); empty for a
// file at the top of engine/.
std::string engineNode(const std::string& inEngine) {
    std::vector<std::string> p = split(inEngine);
    if (p.size() < 2) return "";
    std::string module = p[0];
    auto g = kEngineGroups.find(module);
    if (g != kEngineGroups.end()) module = g->second;
    if (p.size() > 2 && kEngineBackends.count(p[0] + "/" + p[1])) return p[0] + "/" + p[1];
    return module;
}

int engineTier(const std::string& node) {
    if (node.find('/') != std::string::npos) return kBackendTier;
    auto t = kEngineTiers.find(node);
    return t == kEngineTiers.end() ? -1 : t->second;
}

bool isRelative(const std::string& inc) {
    return inc.rfind("../", 0) == 0 || inc.rfind("./", 0) == 0 || inc.find("/../") != std::string::npos ||
           inc.find("/./") != std::string::npos || inc == "..";
}

// Every quoted include of a file, with its line.
std::vector<Include> readIncludes(const fs::path& file, const std::string& rel) {
    std::vector<Include> out;
    std::ifstream in(file);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        ++n;
        size_t i = line.find_first_not_of(" \t");
        if (i == std::string::npos || line[i] != '#') continue;
        i = line.find_first_not_of(" \t", i + 1);
        if (i == std::string::npos || line.compare(i, 7, "include") != 0) continue;
        size_t open = line.find_first_of("\"<", i + 7);
        if (open == std::string::npos || line[open] != '"') continue;
        size_t close = line.find('"', open + 1);
        if (close == std::string::npos) continue;
        out.push_back({rel, n, line.substr(open + 1, close - open - 1)});
    }
    return out;
}

using Graph = std::map<std::string, std::map<std::string, Include>>;  // from -> to -> first include

// The circles of a graph (its strongly connected parts of more than one node), Tarjan's way.
std::vector<std::vector<std::string>> circles(const Graph& g) {
    std::set<std::string> nodes;
    for (const auto& [from, tos] : g) {
        nodes.insert(from);
        for (const auto& [to, inc] : tos) nodes.insert(to);
    }
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> found;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& v) {
        index[v] = low[v] = next++;
        stack.push_back(v);
        onStack.insert(v);
        auto it = g.find(v);
        if (it != g.end()) {
            for (const auto& [w, inc] : it->second) {
                if (!index.count(w)) {
                    visit(w);
                    low[v] = std::min(low[v], low[w]);
                } else if (onStack.count(w)) {
                    low[v] = std::min(low[v], index[w]);
                }
            }
        }
        if (low[v] != index[v]) return;
        std::vector<std::string> part;
        std::string w;
        do {
            w = stack.back();
            stack.pop_back();
            onStack.erase(w);
            part.push_back(w);
        } while (w != v);
        if (part.size() > 1) found.push_back(part);
    };
    for (const std::string& v : nodes)
        if (!index.count(v)) visit(v);
    return found;
}

int reportCircles(const Graph& g, const char* what) {
    int faults = 0;
    for (const auto& part : circles(g)) {
        std::set<std::string> in(part.begin(), part.end());
        std::printf("WRONG include circle between %s:", what);
        for (const auto& n : part) std::printf(" %s", n.c_str());
        std::printf("\n");
        for (const auto& from : part)
            for (const auto& [to, inc] : g.at(from))
                if (in.count(to))
                    std::printf("      %s -> %s (%s:%d includes \"%s\")\n", from.c_str(), to.c_str(),
                                inc.file.c_str(), inc.line, inc.target.c_str());
        ++faults;
    }
    return faults;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source folder>\n", argv[0]);
        return 2;
    }
    const fs::path root = argv[1];
    const char* trees[] = {"engine", "Classes", "tools", "host", "tests", "bench", "fuzz"};
    int faults = 0;
    size_t files = 0;
    Graph game, engine;
    for (const char* tree : trees) {
        if (!fs::is_directory(root / tree)) {
            std::printf("WRONG %s is missing\n", tree);
            ++faults;
            continue;
        }
        for (const auto& entry : fs::recursive_directory_iterator(root / tree)) {
            if (!entry.is_regular_file()) continue;
            const std::string ext = entry.path().extension().string();
            if (ext != ".h" && ext != ".hpp" && ext != ".cpp" && ext != ".cc" && ext != ".c") continue;
            const std::string rel = fs::relative(entry.path(), root).generic_string();
            ++files;
            const std::vector<std::string> parts = split(rel);
            // The node of this file in the game's or the engine's graph, if any.
            std::string gameFloor, engineFrom;
            if (parts[0] == "Classes" && parts.size() > 2 && kGameFloors.count(parts[1])) gameFloor = parts[1];
            if (parts[0] == "engine") engineFrom = engineNode(rel.substr(7));
            for (const Include& inc : readIncludes(entry.path(), rel)) {
                if (isRelative(inc.target)) {
                    std::printf("WRONG %s:%d includes \"%s\": name the header from its layer's root\n",
                                inc.file.c_str(), inc.line, inc.target.c_str());
                    ++faults;
                    continue;
                }
                const std::vector<std::string> to = split(inc.target);
                if (to.size() < 2) continue;
                if (!gameFloor.empty() && kGameFloors.count(to[0]) && to[0] != gameFloor) {
                    game[gameFloor].emplace(to[0], inc);
                    const int from = kGameFloors.at(gameFloor), at = kGameFloors.at(to[0]);
                    if (at >= from) {
                        std::printf("WRONG %s:%d includes \"%s\": floor %s may not use %s (%s)\n", inc.file.c_str(),
                                    inc.line, inc.target.c_str(), gameFloor.c_str(), to[0].c_str(),
                                    at == from ? "beside it" : "above it");
                        ++faults;
                    }
                }
                if (!engineFrom.empty() && to[0] == "engine") {
                    const std::string node = engineNode(inc.target.substr(7));
                    if (node.empty() || node == engineFrom) continue;
                    engine[engineFrom].emplace(node, inc);
                    const int from = engineTier(engineFrom), at = engineTier(node);
                    if (from < 0 || at < 0) {
                        std::printf("WRONG %s:%d: engine module %s has no tier in the layout check\n",
                                    inc.file.c_str(), inc.line, (from < 0 ? engineFrom : node).c_str());
                        ++faults;
                    } else if (at > from) {
                        std::printf("WRONG %s:%d includes \"%s\": engine module %s may not use %s (above it)\n",
                                    inc.file.c_str(), inc.line, inc.target.c_str(), engineFrom.c_str(), node.c_str());
                        ++faults;
                    }
                }
            }
        }
    }
    faults += reportCircles(game, "game floors");
    faults += reportCircles(engine, "engine modules");
    std::printf("%zu files read; %zu game floors and %zu engine modules include others\n", files, game.size(),
                engine.size());
    if (files == 0) {
        std::printf("WRONG no source files under %s\n", root.string().c_str());
        return 1;
    }
    if (faults > 0) {
        std::printf("%d include faults\n", faults);
        return 1;
    }
    std::printf("the include graph keeps the floors and the modules in order\n");
    return 0;
}
