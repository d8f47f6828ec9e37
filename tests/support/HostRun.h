#pragma once
// Runs the built host program `glimmerdeep` with arguments (by default without the embedded JVM; `env`
// is put before the command) and collects what it printed (stdout and stderr) and its exit code.
#include <sys/wait.h>

#include <cstdio>
#include <string>

namespace gdtest {

struct HostRun {
    int code = -1;
    std::string out;
};

inline const std::string& hostProgram() {
    static const std::string path = std::string(GD_TOOLS_BIN_DIR) + "/../host/glimmerdeep";
    return path;
}

inline HostRun runHost(const std::string& args, const std::string& env = "GLIMMERDEEP_NO_JVM=1") {
    HostRun r;
    const std::string cmd = env + " " + hostProgram() + " " + args + " 2>&1";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
    const int st = ::pclose(p);
    r.code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return r;
}

}  // namespace gdtest
