#include "engine/render/DrawOrder.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
constexpr int kMaxGrid = 256;       // cells a side
constexpr int kLookBack = 64;       // open draws searched back for the command's material
constexpr int kWideCells = 16;      // a command reaching into more cells goes into the wide list
constexpr int kMaxScan = 64;        // entries of one list tested exactly before the rest count as overlapping

bool isFinite(const DrawBounds& b) {
    return std::isfinite(b.x0) && std::isfinite(b.y0) && std::isfinite(b.x1) && std::isfinite(b.y1);
}

bool ownProgram(const RenderMaterial& m) { return m.programState != nullptr || m.program >= kFirstCustomProgram; }

// Scans a list of entries from its latest back and raises best to the latest draw among the commands
// there that overlap b. An entry's upTo is the latest draw of it and the entries before it, so the scan
// ends as soon as nothing older can raise best; past kMaxScan entries the older ones count as overlapping.
template <typename Entries, typename DrawOf>
void scan(const Entries& list, const DrawBounds& b, const DrawBounds* bounds, DrawOf drawOf, int last, int& best) {
    int tested = 0;
    for (size_t j = list.size(); j-- > 0;) {
        const auto& e = list[j];
        if (int(e.upTo) <= best || best == last) return;
        if (++tested > kMaxScan) {
            best = int(e.upTo);
            return;
        }
        const int d = drawOf(e.cmd);
        if (d > best && bounds[e.cmd].overlaps(b)) best = d;
    }
}
}  // namespace

void DrawRegrouper::cellRange(const DrawBounds& b, int& cx0, int& cy0, int& cx1, int& cy1) const {
    auto cell = [&](float v, float origin, float size) {
        const float c = (v - origin) / size;
        if (!(c > 0.f)) return 0;
        return c >= float(grid_ - 1) ? grid_ - 1 : int(c);
    };
    cx0 = cell(b.x0, gx_, cellW_);
    cx1 = cell(b.x1, gx_, cellW_);
    cy0 = cell(b.y0, gy_, cellH_);
    cy1 = cell(b.y1, gy_, cellH_);
}

int DrawRegrouper::latestOverlap(const DrawBounds& b, const DrawBounds* bounds) const {
    const int last = int(draws_.size()) - 1;
    int best = -1;
    auto drawOf = [this](uint32_t cmd) { return int(drawOf_[cmd - base_]); };
    scan(wide_, b, bounds, drawOf, last, best);
    int cx0, cy0, cx1, cy1;
    cellRange(b, cx0, cy0, cx1, cy1);
    for (int y = cy0; y <= cy1 && best < last; ++y)
        for (int x = cx0; x <= cx1 && best < last; ++x) scan(cells_[size_t(y * grid_ + x)], b, bounds, drawOf, last, best);
    return best;
}

void DrawRegrouper::place(uint32_t cmd, const DrawBounds& b, uint32_t draw) {
    int cx0, cy0, cx1, cy1;
    cellRange(b, cx0, cy0, cx1, cy1);
    auto add = [&](std::vector<Entry>& list) {
        const uint32_t upTo = list.empty() ? draw : std::max(list.back().upTo, draw);
        list.push_back({cmd, upTo});
    };
    if ((cx1 - cx0 + 1) * (cy1 - cy0 + 1) > kWideCells) {
        add(wide_);
        return;
    }
    for (int y = cy0; y <= cy1; ++y)
        for (int x = cx0; x <= cx1; ++x) add(cells_[size_t(y * grid_ + x)]);
}

uint32_t DrawRegrouper::orderRun(const RenderCommand* cmds, const DrawBounds* bounds, uint32_t first, uint32_t end,
                                 bool regroup, std::vector<uint32_t>& order) {
    if (first >= end) return 0;
    const uint32_t n = end - first;
    draws_.clear();
    if (!regroup) {
        for (uint32_t i = first; i < end; ++i) {
            order.push_back(i);
            if (draws_.empty() || draws_.back().material != cmds[i].material) draws_.push_back({cmds[i].material, i, i, 1});
        }
        return uint32_t(draws_.size());
    }
    base_ = first;
    next_.resize(n);
    drawOf_.resize(n);
    // The grid over the run's extent, about one cell per command up to kMaxGrid a side.
    float x0 = 0, y0 = 0, x1 = 1, y1 = 1;
    bool any = false;
    for (uint32_t i = first; i < end; ++i) {
        const DrawBounds& b = bounds[i];
        if (!isFinite(b)) continue;
        x0 = any ? std::min(x0, b.x0) : b.x0;
        y0 = any ? std::min(y0, b.y0) : b.y0;
        x1 = any ? std::max(x1, b.x1) : b.x1;
        y1 = any ? std::max(y1, b.y1) : b.y1;
        any = true;
    }
    grid_ = std::max(1, std::min(kMaxGrid, int(std::sqrt(float(n)))));
    gx_ = x0;
    gy_ = y0;
    cellW_ = std::max((x1 - x0) / float(grid_), 1e-6f);
    cellH_ = std::max((y1 - y0) / float(grid_), 1e-6f);
    const size_t cellCount = size_t(grid_) * size_t(grid_);
    if (cells_.size() < cellCount) cells_.resize(cellCount);
    for (size_t k = 0; k < cellCount; ++k) cells_[k].clear();
    wide_.clear();

    int fixedDraw = -1;  // the latest draw holding a command that nothing may pass
    for (uint32_t i = first; i < end; ++i) {
        const RenderCommand& c = cmds[i];
        const DrawBounds& b = bounds[i];
        const bool fixed = ownProgram(c.material) || !isFinite(b);
        const int last = int(draws_.size()) - 1;
        // The earliest draw the command may join: none before one it overlaps or one it may not pass (the
        // latest draw needs no look: joining it passes nothing).
        const bool joinsLast = last >= 0 && draws_[size_t(last)].material == c.material;
        const int floor = fixed || joinsLast ? last : std::max(fixedDraw, latestOverlap(b, bounds));
        int join = -1;
        for (int k = last; k >= 0 && k >= floor && last - k < kLookBack; --k)
            if (draws_[size_t(k)].material == c.material) {
                join = k;
                break;
            }
        if (join < 0) {
            draws_.push_back({c.material, i, i, 0});
            join = last + 1;
        }
        Draw& d = draws_[size_t(join)];
        if (d.count) next_[d.last - first] = i;
        d.last = i;
        ++d.count;
        drawOf_[i - first] = uint32_t(join);
        if (fixed) fixedDraw = join;
        else place(i, b, uint32_t(join));
    }
    for (const Draw& d : draws_) {
        uint32_t c = d.first;
        for (uint32_t k = 0; k < d.count; ++k, c = next_[c - first]) order.push_back(c);
    }
    return uint32_t(draws_.size());
}

}  // namespace engine
