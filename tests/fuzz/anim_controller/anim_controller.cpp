// Animator controllers: parameters, states, transitions with conditions, behaviours, clips.
#include "FuzzSupport.h"
#include "engine/anim/AnimatorController.h"
#include "engine/data/JsonText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    auto doc = eng::ParseJson(fuzz::Text(data, size), nullptr, true);
    if (!doc) return 0;
    std::vector<std::string> errors;
    eng::AnimatorController::Parse(*doc, "fuzz", &errors);
    return 0;
}
