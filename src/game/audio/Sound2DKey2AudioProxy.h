#pragma once
// The keyed sound layer's answers from the SoundTemplate table; the application root
// installs them into SampleSound2D at start-up. Both expect the key's row to exist (a
// missing row is logged and leaves the outputs untouched).

#include <string>

namespace crumble {

class Sound2DKey2AudioProxy {
public:
    static void OnKey2Audio(const std::string& key, std::string& clipResName, bool& isLoop,
                            float& delay, float& volume);
    static void OnKey2AudioNoParam(const std::string& key, std::string& clipResName);
};

}  // namespace crumble
