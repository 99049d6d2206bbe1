// Object model costs: instantiating a 500-object template, and a frame of 10,000 updating
// components, each against a plain loop doing the same work in the same run.

#include <memory>
#include <vector>

#include "BenchReport.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Reflect.h"
#include "engine/data/Template.h"

namespace {
// The per-frame work both sides do: advance a little spinner.
struct Spin {
    float angle = 0, speed = 1;
    void Tick(float dt) { angle += speed * dt; }
};

// BigTemplate names this component by its type and sets speed through the "speed" key, so both
// strings must stay in step with the text it writes. The update uses a fixed 0.016 step rather
// than the engine's clock, so it does the same sum as the plain loop.
class Spinner : public eng::Component {
    ENG_COMPONENT(Spinner)
public:
    Spin spin;
    void Reflect(eng::FieldVisitor& v) override { v.Field("speed", spin.speed); }

protected:
    void OnUpdate() override { spin.Tick(0.016f); }
};
ENG_REGISTER_COMPONENT(Spinner);

// The root counts towards the total: for 500, the loop writes 499 children with ids 2 to 500 and
// names N0 to N498, each with one Spinner at speed 2.
std::string BigTemplate(int count) {
    std::string s = R"({"objects": [{"id": 1, "name": "Root", "children": [)";
    for (int i = 0; i < count - 1; ++i) {
        if (i) s += ",";
        s += R"({"id": )" + std::to_string(i + 2) + R"(, "name": "N)" + std::to_string(i) +
             R"(", "position": [1, 2, 3], "components": [{"type": "Spinner", "speed": 2}]})";
    }
    return s + "]}]}";
}

void BM_Instantiate500Template(benchmark::State& st) {
    eng::Engine engine;
    auto t = eng::Template::Parse(BigTemplate(500), "bench");
    for (auto _ : st) {
        eng::SceneObject* root = t->InstantiateRoot(nullptr);
        benchmark::DoNotOptimize(root);
        // Teardown stays off the clock, so the figure covers instantiation alone. Without it each
        // pass would leave another 500 objects in the engine.
        st.PauseTiming();
        eng::Destroy(root);
        engine.Step(0.016);
        st.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate500Template)->Unit(benchmark::kMicrosecond);

// Baseline: 500 heap objects with a name, a transform-sized payload and one behaviour each.
void BM_Plain500Objects(benchmark::State& st) {
    struct Plain {
        std::string name;
        float transform[10];
        std::unique_ptr<Spin> spin;
    };
    for (auto _ : st) {
        std::vector<std::unique_ptr<Plain>> v;
        // Reserving up front keeps regrowth of the vector out of the baseline.
        v.reserve(500);
        for (int i = 0; i < 500; ++i) {
            auto p = std::make_unique<Plain>();
            p->name = "N" + std::to_string(i);
            p->spin = std::make_unique<Spin>();
            p->spin->speed = 2;
            v.push_back(std::move(p));
        }
        benchmark::DoNotOptimize(v.data());
    }
}
BENCHMARK(BM_Plain500Objects)->Unit(benchmark::kMicrosecond);

void BM_Frame10000Updates(benchmark::State& st) {
    eng::Engine engine;
    for (int i = 0; i < 10000; ++i) eng::SceneObject::Create("S")->AddComponent<Spinner>();
    // One step before the timed loop keeps work done only on the components' first frame out of
    // the figure.
    engine.Step(0.016);
    for (auto _ : st) engine.Step(0.016);
}
BENCHMARK(BM_Frame10000Updates)->Unit(benchmark::kMicrosecond);

void BM_Plain10000Updates(benchmark::State& st) {
    std::vector<std::unique_ptr<Spin>> v;
    for (int i = 0; i < 10000; ++i) v.push_back(std::make_unique<Spin>());
    for (auto _ : st) {
        for (auto& s : v) s->Tick(0.016f);
        // Makes the compiler treat the new angles as observed; otherwise it could merge or drop
        // ticks whose results nobody reads.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Plain10000Updates)->Unit(benchmark::kMicrosecond);
}  // namespace

// The names must match the registered ones exactly: Main prints no ratio, and no message, for a
// pair with a name it did not record.
int main(int argc, char** argv) {
    return benchreport::Main(argc, argv,
                             {{"BM_Instantiate500Template", "BM_Plain500Objects"},
                              {"BM_Frame10000Updates", "BM_Plain10000Updates"}});
}
