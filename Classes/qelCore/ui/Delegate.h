#pragma once
// A multicast callback: handlers are kept by group number (the current group is 0) and called group by
// group in ascending order. A call works on a copy of each group's list, so a handler added during a
// call waits for the next call. Empty handlers are refused when they are added (logged).
#include <functional>
#include <map>
#include <vector>

#include "engine/base/Log.h"

namespace fw {

// An empty class; only the control block of a shared pointer to it matters (the life token).
class NullClass {};

template <class R, class... Args>
class Delegate {
public:
    using Handler = std::function<R(Args...)>;

    Delegate& operator+=(Handler handler) {
        if (!handler) {
            engine::logError("Delegate: an empty handler is not added");
            return *this;
        }
        groups_[group_].push_back(std::move(handler));
        return *this;
    }
    void operator()(Args... args) const {
        for (const auto& [group, handlers] : groups_) {
            const std::vector<Handler> copy = handlers;
            for (const Handler& h : copy) h(args...);
        }
    }
    bool empty() const {
        for (const auto& g : groups_)
            if (!g.second.empty()) return false;
        return true;
    }
    void clear() { groups_.clear(); }
    int getGroup() const { return group_; }
    void setGroup(int g) { group_ = g; }

private:
    int group_ = 0;
    std::map<int, std::vector<Handler>> groups_;
};

}  // namespace fw
