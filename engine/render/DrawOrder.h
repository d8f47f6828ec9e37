#pragma once
// The order a frame's geometry is drawn in, regrouped so that draws of one material meet in one draw call.
//
// A run is a stretch of geometry commands between two state commands (brackets and customs end a run, and
// nothing moves past them). Within a run each command, in command order, joins the latest open draw of its
// material when it overlaps none of the commands of the draws opened after that one (it is then drawn
// before them, and where nothing is shared the order cannot be seen); else it opens a draw of its own. One
// draw of the material is joined, never several, so the commands of a material keep their order among
// themselves, and a command that overlaps a draw of its own material is simply drawn after what it covers.
// Overlap is tested exactly on the commands' rectangles (sharing an edge is no overlap), found through a
// grid over the run, so a run of n commands costs about n times the commands near each one.
//
// A command whose program is its own (a program state, or a custom program) may place its vertices
// anywhere: it does not move, and nothing moves past it. Neither does a command whose rectangle is not
// finite.
#include <cstdint>
#include <vector>

#include "engine/render/RenderCommand.h"

namespace engine {

// The rectangle around a geometry command's vertices (x, y in the geometry's coordinates).
struct DrawBounds {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool overlaps(const DrawBounds& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
};

class DrawRegrouper {
public:
    // Appends the draw order of the run [first, end) of cmds (geometry only, bounds beside them) to order
    // and returns its draw count. With regroup off, the order is the command order and only consecutive
    // commands of one material share a draw.
    uint32_t orderRun(const RenderCommand* cmds, const DrawBounds* bounds, uint32_t first, uint32_t end,
                      bool regroup, std::vector<uint32_t>& order);

private:
    struct Entry {
        uint32_t cmd;
        uint32_t upTo;  // the latest draw of this entry and those before it in its list
    };
    struct Draw {
        RenderMaterial material;
        uint32_t first = 0, last = 0, count = 0;
    };
    void place(uint32_t cmd, const DrawBounds& b, uint32_t draw);
    int latestOverlap(const DrawBounds& b, const DrawBounds* bounds) const;
    void cellRange(const DrawBounds& b, int& cx0, int& cy0, int& cx1, int& cy1) const;

    std::vector<Draw> draws_;
    std::vector<uint32_t> next_;    // per command of the run: the next command of its draw
    std::vector<uint32_t> drawOf_;  // per command of the run: its draw
    // The grid: cells of the run's extent holding the commands that reach into them; commands that reach
    // into many cells are kept in one list instead.
    int grid_ = 1;
    float gx_ = 0, gy_ = 0, cellW_ = 1, cellH_ = 1;
    std::vector<std::vector<Entry>> cells_;
    std::vector<Entry> wide_;
    uint32_t base_ = 0;  // the run's first command
};

}  // namespace engine
