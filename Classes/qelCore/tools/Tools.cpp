#include "tools/Tools.h"

#include "config/GlobleConfig.h"
#include "engine/base/MainThreadQueue.h"

namespace fw {
namespace {
template <class T>
T parse(const std::string& s) {
    std::istringstream is(s);
    T v{};
    is >> v;  // on failure the stream stores 0 (or the limit on overflow)
    return v;
}
}  // namespace

int Tools::toInt(const std::string& s) { return parse<int>(s); }
unsigned int Tools::toUInt(const std::string& s) { return parse<unsigned int>(s); }
uint64_t Tools::toUInt64(const std::string& s) { return parse<unsigned long long>(s); }
float Tools::toFloat(const std::string& s) { return parse<float>(s); }

void Tools::split(const std::string& s, std::string delimiters, std::vector<std::string>& out) {
    out.clear();
    if (delimiters.empty()) {
        out.push_back(s);
        return;
    }
    size_t start = 0;
    for (;;) {
        size_t at = s.find_first_of(delimiters, start);
        if (at == std::string::npos) {
            out.push_back(s.substr(start));
            return;
        }
        out.push_back(s.substr(start, at - start));
        start = at + 1;
    }
}

void Tools::split(std::string& s, std::string delimiters, std::vector<std::string>& out) {
    split(static_cast<const std::string&>(s), std::move(delimiters), out);
}

std::vector<std::string> Tools::split(const std::string& s, const std::string& delimiters) {
    std::vector<std::string> out;
    split(s, delimiters, out);
    return out;
}

engine::Vec2 Tools::ConvertPointFromGL(const engine::Vec2& p) {
    return engine::Vec2(p.x, GlobleConfig::getInstance().designSize.height - p.y);
}

engine::Vec2 Tools::ConvertPointToGL(const engine::Vec2& p) {
    return engine::Vec2(p.x, GlobleConfig::getInstance().designSize.height - p.y);
}

void Tools::pushFunctionToTavoThread(std::function<void()> fn) {
    if (!fn) return;
    engine::runOnMainThread(std::move(fn));
}

}  // namespace fw
