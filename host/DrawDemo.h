#pragma once
// The host's demo scene of the drawing nodes: a board of pieces from the demo sheet on a nine-slice
// panel, a TrueType title with outline and shadow, a bitmap-font score, a radial progress timer,
// a clipped strip of pieces and vector shapes. Tapping a piece turns it; the back key ends the run.
namespace engine {
class Scene;
}

namespace host {
// Null (logged) when the demo content is missing.
engine::Scene* createDrawDemoScene();
}  // namespace host
