#include "Screenshots.h"

#include <cstdio>
#include <cstdlib>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"
#include "engine/image/Image.h"

namespace host {

std::string safeFileName(const std::string& name) {
    std::string out;
    for (char c : name) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                  c == '_' || c == '.';
        out += ok ? c : '_';
    }
    while (!out.empty() && out[0] == '.') out[0] = '_';
    if (out.empty()) out = "shot";
    if (out.size() > 100) out.resize(100);
    return out;
}

bool Screenshots::addSpec(const std::string& spec) {
    auto number = [](const std::string& s, int& out) {
        char* end = nullptr;
        long v = std::strtol(s.c_str(), &end, 10);
        if (s.empty() || *end != 0 || v <= 0 || v > 1000000) return false;
        out = int(v);
        return true;
    };
    if (spec.rfind("every=", 0) == 0) return number(spec.substr(6), every_);
    if (spec.rfind("at=", 0) == 0) {
        std::string list = spec.substr(3);
        size_t start = 0;
        while (start <= list.size()) {
            size_t comma = list.find(',', start);
            if (comma == std::string::npos) comma = list.size();
            std::string name = list.substr(start, comma - start);
            if (!name.empty()) moments_.insert(name);
            start = comma + 1;
        }
        return !moments_.empty();
    }
    return number(spec, every_);
}

bool Screenshots::write(const std::string& file, const engine::Image& img) {
    auto& fu = engine::FileUtils::getInstance();
    if (!fu.isDirectoryExist(outDir_) && !fu.createDirectory(outDir_)) {
        engine::logError("screenshots: cannot make the folder \"%s\"", outDir_.c_str());
        return false;
    }
    std::string path = outDir_ + "/" + file;
    if (!img.saveToPNG(path, false)) {
        engine::logError("screenshots: cannot write \"%s\"", path.c_str());
        return false;
    }
    ++written_;
    engine::log("screenshot %s", path.c_str());
    return true;
}

bool Screenshots::writeFrame(uint64_t frame, const engine::Image& img) {
    char name[48];
    std::snprintf(name, sizeof name, "frame_%06llu.png", static_cast<unsigned long long>(frame));
    return write(name, img);
}

bool Screenshots::writeMoment(const std::string& name, const engine::Image& img) {
    return write(safeFileName(name) + ".png", img);
}

}  // namespace host
