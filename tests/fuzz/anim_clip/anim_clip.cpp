// Animation clips: curves by property, keys, events, length and loop.
#include "FuzzSupport.h"
#include "engine/anim/AnimationClip.h"
#include "engine/data/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    auto doc = eng::ParseJson(fuzz::Text(data, size), nullptr, true);
    if (!doc) return 0;
    std::vector<std::string> errors;
    if (auto clip = eng::AnimationClip::Parse(*doc, "fuzz", &errors)) {
        // Sampling walks the keys the parser accepted.
        for (auto& c : clip->Curves()) {
            float v[4];
            c.curve.Evaluate(clip->Length() * 0.5f, v);
        }
    }
    return 0;
}
