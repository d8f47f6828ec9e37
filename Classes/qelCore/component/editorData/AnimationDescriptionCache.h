#pragma once
// A cache of shared animation descriptions keyed by file name: each file is parsed once and shared by every
// player that shows it. A failed load caches nothing, so a later request tries again. Nothing evicts.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

namespace fw {

template <typename T>
class AnimationDescriptionCache {
public:
    using Loader = std::function<std::shared_ptr<T>(const std::string& name)>;

    // The cached description of name, or what load gives (kept when not empty).
    std::shared_ptr<T> get(const std::string& name, const Loader& load) {
        auto it = map_.find(name);
        if (it != map_.end()) return it->second;
        if (!load) return nullptr;
        std::shared_ptr<T> loaded = load(name);
        if (loaded) map_.emplace(name, loaded);
        return loaded;
    }
    bool contains(const std::string& name) const { return map_.count(name) != 0; }
    size_t size() const { return map_.size(); }
    void clear() { map_.clear(); }

private:
    std::unordered_map<std::string, std::shared_ptr<T>> map_;
};

}  // namespace fw
