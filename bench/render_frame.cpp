// Frame cost of a 300-mesh scene with a shadowed key light, drawn headless through the
// offscreen GL driver, against an empty frame (camera and sky only) of the same run.
// Prints "ratio BM_Frame300/iterations:3": frame time / empty frame time.
#include "BenchReport.h"

#include <chrono>

#include "engine/core/Engine.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"

using namespace eng;

namespace {

EngineConfig Cfg() {
    EngineConfig c;
    c.renderMode = RenderMode::Offscreen;
    c.width = 540;
    c.height = 960;
    return c;
}

void BuildCamera() {
    auto* o = SceneObject::Create("Main Camera");
    o->SetPosition({0, 6, -14});
    o->LookAt({0, 2, 0});
    o->SetTag("MainCamera");
    o->AddComponent<Camera>();
}

// The floor is one of the count, so 300 gives the floor and 299 pieces.
void BuildScene(int count) {
    auto* sun = SceneObject::Create("Sun");
    sun->LookAt({0.6f, -1, 0.4f});
    sun->AddComponent<Light>()->shadows = true;
    const char* meshes[] = {"Builtin/Cube", "Builtin/Sphere", "Builtin/Capsule",
                            "Builtin/Cylinder"};
    auto floor = SceneObject::Create("Floor");
    floor->SetLocalScale({30, 1, 30});
    auto* fr = floor->AddComponent<MeshRenderer>();
    fr->SetMesh(Mesh::Find("Builtin/Disc"));
    // With the floor out of the shadow pass, only the pieces can be casters.
    fr->castShadows = false;
    for (int i = 0; i < count - 1; ++i) {
        auto* o = SceneObject::Create("Piece");
        // Fills rows of 10 along x, 6 rows up, then the next layer in z. Piece 137 gets x 7, y 1,
        // z 2 and lands at (2.25, 1.25, 0); the last, 298, is in layer 4.
        int x = i % 10, y = (i / 10) % 6, z = i / 60;
        o->SetPosition({(x - 4.5f) * 0.9f, 0.4f + y * 0.85f, (z - 2.f) * 0.9f});
        o->SetLocalScale(glm::vec3(0.7f));
        auto* r = o->AddComponent<MeshRenderer>();
        // Neighbouring pieces differ in mesh, and with three tints the mesh and tint pairs repeat
        // every 12 pieces.
        r->SetMesh(Mesh::Find(meshes[i % 4]));
        r->tint = {0.9f, 0.75f - 0.1f * float(i % 3), 0.55f, 1};
    }
}

// Seconds per frame over `frames` frames (after a warm-up that compiles shaders and uploads).
double TimeFrames(Engine& e, int frames) {
    for (int i = 0; i < 5; ++i) e.Step(1.0 / 60);
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < frames; ++i) e.Step(1.0 / 60);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() / frames;
}

// Seconds per empty frame, left by BM_EmptyFrame for BM_Frame300's "ratio" counter. It stays 0 if
// that benchmark is filtered out or skipped, and the counter then reads 0.
double gEmpty = 0;

void BM_EmptyFrame(benchmark::State& state) {
    Engine engine(Cfg());
    // A skipped run is marked as an error, which the reporter passes over, so no ratio is printed
    // from it.
    if (!engine.GetSystem<Renderer>()->HasGL()) {
        state.SkipWithError("no GL context");
        return;
    }
    BuildCamera();
    // Each iteration steps 25 frames, 5 of them warm-up. The benchmark's own time covers all 25,
    // while gEmpty holds the mean of the last iteration's 20 timed ones.
    for (auto _ : state) gEmpty = TimeFrames(engine, 20);
    state.counters["ms"] = gEmpty * 1e3;
}

void BM_Frame300(benchmark::State& state) {
    Engine engine(Cfg());
    auto* r = engine.GetSystem<Renderer>();
    if (!r->HasGL()) {
        state.SkipWithError("no GL context");
        return;
    }
    BuildCamera();
    BuildScene(300);
    double t = 0;
    for (auto _ : state) t = TimeFrames(engine, 20);
    state.counters["ms"] = t * 1e3;
    state.counters["ratio"] = gEmpty > 0 ? t / gEmpty : 0;
    // These counts describe the last frame drawn, not a sum over the run.
    state.counters["drawCalls"] = r->LastFrameStats().drawCalls;
    state.counters["casters"] = r->LastFrameStats().shadowCasters;
}

}  // namespace

// A fixed iteration count adds "/iterations:3" to the reported name, so changing it means changing
// the pair in main too. The empty frame is registered first so that gEmpty is set before
// BM_Frame300 reads it.
BENCHMARK(BM_EmptyFrame)->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame300)->Iterations(3)->Unit(benchmark::kMillisecond);
int main(int argc, char** argv) {
    return benchreport::Main(argc, argv,
                             {{"BM_Frame300/iterations:3", "BM_EmptyFrame/iterations:3"}});
}
