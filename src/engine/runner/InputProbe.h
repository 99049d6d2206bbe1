#pragma once
// A developer component that counts what the pointer and keys did, for checking scripted
// runs in scene dumps (the sandbox scene carries one).

#include "engine/core/Component.h"

#include <glm/glm.hpp>

namespace eng {

class InputProbe : public Component {
    ENG_COMPONENT(InputProbe)
public:
    int presses = 0, releases = 0, keyPresses = 0, focusLosses = 0;
    glm::vec2 lastPress{0};
    std::string lastKey;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnUpdate() override;
    void OnFocusChanged(bool hasFocus) override;
};

}  // namespace eng
