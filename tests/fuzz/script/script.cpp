// Input scripts of headless runs (--script).
#include "FuzzSupport.h"
#include "engine/runner/Script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    eng::ScriptPlayer player;
    std::string error;
    player.Load(fuzz::Text(data, size), error);
    (void)player.LastTime();
    return 0;
}
