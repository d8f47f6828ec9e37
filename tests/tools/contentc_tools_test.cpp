// The command-line compiler and dump tool as the build runs them: exit codes, no output on a refused
// source, and the dump's format taken from the file name.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "support/TempDir.h"

namespace {

const std::string kTools = GD_TOOLS_BIN_DIR;

int run(const std::string& command) {
    const int status = std::system((command + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
std::string read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}
bool exists(const std::string& path) { return std::ifstream(path).good(); }

TEST(ContentTools, CompileDumpAndRefuse) {
    gdtest::TempDir dir;
    const std::string source =
        "{\n  \"format\": \"questvar\",\n  \"variables\": [\n    [0, 0],\n    [1, 2]\n  ]\n}\n";
    write(dir.file("qv.json"), source);
    ASSERT_EQ(run(kTools + "/gd_contentc " + dir.file("qv.json") + " " + dir.file("Scene/questvar.bin")), 0);
    EXPECT_EQ(read(dir.file("Scene/questvar.bin")), std::string("\x00\x02\x00\x00\x01\x02", 6));
    ASSERT_EQ(run(kTools + "/gd_contentdump " + dir.file("Scene/questvar.bin") + " " + dir.file("back.json")), 0);
    EXPECT_EQ(read(dir.file("back.json")), source);

    // a refused source exits 1 and writes nothing
    write(dir.file("bad.json"), "{\"format\": \"questvar\", \"variables\": [[5, 0]]}");
    EXPECT_EQ(run(kTools + "/gd_contentc " + dir.file("bad.json") + " " + dir.file("bad.bin")), 1);
    EXPECT_FALSE(exists(dir.file("bad.bin")));
    // a file name that names no format needs --format; usage errors exit 2
    EXPECT_EQ(run(kTools + "/gd_contentdump " + dir.file("qv.json")), 2);
    EXPECT_EQ(run(kTools + "/gd_contentdump --format questvar " + dir.file("Scene/questvar.bin")), 0);
    EXPECT_EQ(run(kTools + "/gd_contentc " + dir.file("qv.json")), 2);
    EXPECT_EQ(run(kTools + "/gd_contentc " + dir.file("missing.json") + " " + dir.file("x.bin")), 1);
}

}  // namespace
