// Input scripts of headless runs (--script).
#include "engine/runner/Script.h"
#include "FuzzSupport.h"
#include "native/desktop/DesktopBridge.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    eng::ScriptPlayer player;
    // The game's own event kinds are checked as the script loads.
    using Bridge = crumble::desktop::DesktopBridge;
    player.AddEventKind("ads", {Bridge::CheckAdScript, nullptr});
    player.AddEventKind("native", {Bridge::CheckNativeMessageScript, nullptr});
    std::string error;
    player.Load(fuzz::Text(data, size), error);
    (void)player.LastTime();
    return 0;
}
