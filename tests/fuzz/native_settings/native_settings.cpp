// Settings of the desktop native side (native_settings.json in the data folder).
#include "FuzzSupport.h"
#include "native/desktop/DesktopSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    crumble::desktop::DesktopSettings s;
    s.ApplyJson(fuzz::Text(data, size), "fuzz");
    return 0;
}
