#include "engine/platform/UserDefault.h"

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

std::string escape(const std::string& s) {
    std::string o;
    o.reserve(s.size());
    for (char c : s) {
        switch (c) {
            case '\\': o += "\\\\"; break;
            case '\t': o += "\\t"; break;
            case '\n': o += "\\n"; break;
            case '\r': o += "\\r"; break;
            default: o.push_back(c);
        }
    }
    return o;
}

bool unescape(const std::string& s, std::string& o) {
    o.clear();
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (c != '\\') {
            o.push_back(c);
            continue;
        }
        if (++i >= s.size()) return false;
        switch (s[i]) {
            case '\\': o.push_back('\\'); break;
            case 't': o.push_back('\t'); break;
            case 'n': o.push_back('\n'); break;
            case 'r': o.push_back('\r'); break;
            default: return false;
        }
    }
    return true;
}

// Numbers of any type as an int without undefined conversions: clamped, NaN as 0.
int toIntClamped(double d) {
    if (!(d == d)) return 0;
    if (d >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (d <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(d);
}

std::string formatDouble(double d, int digits) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*g", digits, d);
    return buf;
}

}  // namespace

UserDefault& UserDefault::getInstance() {
    static UserDefault instance;
    return instance;
}

void UserDefault::setFilePath(const std::string& path) {
    path_ = path;
    reload();
}

void UserDefault::reload() {
    values_.clear();
    dirty_ = false;
    loaded_ = false;
    ensureLoaded();
}

void UserDefault::ensureLoaded() const {
    if (loaded_) return;
    loaded_ = true;
    auto* self = const_cast<UserDefault*>(this);
    if (self->path_.empty()) {
        const std::string& w = FileUtils::getInstance().getWritablePath();
        if (w.empty()) return;  // nowhere to persist yet: memory only
        self->path_ = w + "UserDefault.txt";
    }
    Bytes data;
    if (!FileUtils::readRawFile(path_, data)) return;  // first run
    if (!self->parse(std::string(data.begin(), data.end()))) {
        // Keep the damaged file beside the store before the next write replaces it.
        const std::string copy = path_ + ".damaged";
        atomicWriteFile(copy, data.data(), data.size());
        logError("UserDefault: %s is damaged; its readable keys are kept and the file is saved as %s",
                 path_.c_str(), copy.c_str());
    }
}

std::string UserDefault::serialize() const {
    ensureLoaded();
    std::string out = "# settings v1\n";
    for (const auto& [k, v] : values_) {
        char t = 's';
        std::string val;
        switch (v.index()) {
            case 0: t = 'b'; val = std::get<bool>(v) ? "1" : "0"; break;
            case 1: t = 'i'; val = std::to_string(std::get<int>(v)); break;
            case 2: t = 'f'; val = formatDouble(std::get<float>(v), 9); break;
            case 3: t = 'd'; val = formatDouble(std::get<double>(v), 17); break;
            default: val = escape(std::get<std::string>(v)); break;
        }
        out.push_back(t);
        out.push_back('\t');
        out += escape(k);
        out.push_back('\t');
        out += val;
        out.push_back('\n');
    }
    return out;
}

bool UserDefault::parse(const std::string& text) {
    // A damaged line is skipped and the rest is still read: every key that can be read survives.
    std::istringstream in(text);
    std::string line;
    bool ok = true;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        size_t a = line.find('\t');
        size_t b = a == std::string::npos ? a : line.find('\t', a + 1);
        std::string key, val;
        if (a != 1 || b == std::string::npos || !unescape(line.substr(a + 1, b - a - 1), key)) {
            ok = false;
            continue;
        }
        std::string raw = line.substr(b + 1);
        switch (line[0]) {
            case 'b': values_[key] = raw == "1"; break;
            case 'i': {
                long long v = std::strtoll(raw.c_str(), nullptr, 10);
                if (v > INT_MAX) v = INT_MAX;
                if (v < INT_MIN) v = INT_MIN;
                values_[key] = static_cast<int>(v);
                break;
            }
            case 'f': values_[key] = std::strtof(raw.c_str(), nullptr); break;
            case 'd': values_[key] = std::strtod(raw.c_str(), nullptr); break;
            case 's':
                if (!unescape(raw, val)) {
                    ok = false;
                    break;
                }
                values_[key] = val;
                break;
            default: ok = false; break;
        }
    }
    return ok;
}

const UserDefault::Value* UserDefault::find(const std::string& key) const {
    ensureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? nullptr : &it->second;
}

void UserDefault::put(const std::string& key, Value v) {
    ensureLoaded();
    auto it = values_.find(key);
    if (it != values_.end() && it->second == v) return;
    values_[key] = std::move(v);
    dirty_ = true;
}

bool UserDefault::getBoolForKey(const std::string& key, bool def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v);
        case 1: return std::get<int>(*v) != 0;
        case 2: return std::get<float>(*v) != 0.f;
        case 3: return std::get<double>(*v) != 0.0;
        default: {
            const std::string& s = std::get<std::string>(*v);
            return s == "true" || s == "1";
        }
    }
}

int UserDefault::getIntegerForKey(const std::string& key, int def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? 1 : 0;
        case 1: return std::get<int>(*v);
        case 2: return toIntClamped(std::get<float>(*v));
        case 3: return toIntClamped(std::get<double>(*v));
        // Text reads as before (strtol, narrowed); saved games and their readers rely on it.
        default: return static_cast<int>(std::strtol(std::get<std::string>(*v).c_str(), nullptr, 10));
    }
}

double UserDefault::getDoubleForKey(const std::string& key, double def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? 1.0 : 0.0;
        case 1: return std::get<int>(*v);
        case 2: return std::get<float>(*v);
        case 3: return std::get<double>(*v);
        default: return std::strtod(std::get<std::string>(*v).c_str(), nullptr);
    }
}

float UserDefault::getFloatForKey(const std::string& key, float def) const {
    return hasKey(key) ? static_cast<float>(getDoubleForKey(key)) : def;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) const {
    const Value* v = find(key);
    if (!v) return def;
    switch (v->index()) {
        case 0: return std::get<bool>(*v) ? "true" : "false";
        case 1: return std::to_string(std::get<int>(*v));
        case 2: return formatDouble(std::get<float>(*v), 9);
        case 3: return formatDouble(std::get<double>(*v), 17);
        default: return std::get<std::string>(*v);
    }
}

void UserDefault::setBoolForKey(const std::string& key, bool v) { put(key, v); }
void UserDefault::setIntegerForKey(const std::string& key, int v) { put(key, v); }
void UserDefault::setFloatForKey(const std::string& key, float v) { put(key, v); }
void UserDefault::setDoubleForKey(const std::string& key, double v) { put(key, v); }
void UserDefault::setStringForKey(const std::string& key, const std::string& v) { put(key, v); }

bool UserDefault::hasKey(const std::string& key) const { return find(key) != nullptr; }

void UserDefault::deleteValueForKey(const std::string& key) {
    ensureLoaded();
    if (values_.erase(key)) dirty_ = true;
}

bool UserDefault::flushIfDirty() {
    if (!dirty_ || path_.empty()) return true;
    return flush();
}

bool UserDefault::flush() {
    ensureLoaded();
    if (!dirty_) return true;
    if (path_.empty()) return false;
    std::string text = serialize();
    if (!atomicWriteFile(path_, text.data(), text.size())) return false;
    dirty_ = false;
    return true;
}

}  // namespace engine
