#pragma once
// What the last frame cost the GPU side, for the benchmarks and the debug overlay.

namespace engine {

struct RenderStats {
    int drawCalls = 0;
    int meshDraws = 0;       // MeshDraws submitted
    int meshesCulled = 0;    // outside the view
    int meshBatches = 0;     // instanced draws they became
    int shadowCasters = 0;   // draws that cast into the shadow map
    int shadowBatches = 0;   // instanced draws into the shadow map
    bool shadowMapKept = false;  // the casters and light were last frame's: the map was not redrawn
    int meshesRejected = 0;  // bad geometry or ranges, reported once per mesh revision
    int triangles = 0;
    int lineVertices = 0;
    int particles = 0;
    int uiVertices = 0;
    int textGlyphs = 0;
    // Milliseconds each pass took, the GL work finished after each; filled only while
    // Renderer::MeasurePasses is on (it stalls the pipeline, so it is for measuring only).
    struct PassTimes {
        double shadow = 0, clear = 0, sky = 0, meshes = 0, lines = 0, particles = 0, ui = 0, overlay = 0;
    } passMs;
};

}  // namespace engine
