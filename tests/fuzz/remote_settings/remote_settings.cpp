// Remote settings: a JSON object from a file or a download, then reads of every type.
#include "FuzzSupport.h"
#include "engine/platform/RemoteSettings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    using eng::RemoteSettings;
    RemoteSettings::Clear();
    RemoteSettings::LoadJson(fuzz::Text(data, size), "fuzz");
    for (const char* key :
         {"CanAdsByRemote", "EnableBanner", "InterstitialAd_FinishAd_intervaltime", "a", ""}) {
        RemoteSettings::GetBool(key, true);
        RemoteSettings::GetInt(key, 60);
        RemoteSettings::GetFloat(key, 0.5f);
        RemoteSettings::GetString(key, "x");
    }
    return 0;
}
