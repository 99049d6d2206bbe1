/*
 * Polls the input state on each update, adds what it finds to running totals, and writes those
 * into the scene dump.
 */
#include "engine/runner/InputProbe.h"

#include <nlohmann/json.hpp>

#include "engine/core/ComponentRegistry.h"
#include "engine/input/Input.h"

namespace eng {

ENG_REGISTER_COMPONENT(InputProbe);

void InputProbe::OnUpdate() {
    if (Input::PointerDown()) {
        ++presses;
        lastPress = Input::PointerPosition();
    }
    if (Input::PointerUp()) ++releases;
    // Keys that go down in the same frame all count, but lastKey keeps the later in this list: F5
    // with Space adds 2 and leaves Space.
    for (Key k : {Key::F5, Key::Escape, Key::Space, Key::Return}) {
        if (Input::KeyDown(k)) {
            ++keyPresses;
            lastKey = KeyName(k);
        }
    }
}

void InputProbe::OnFocusChanged(bool hasFocus) {
    if (!hasFocus) ++focusLosses;
}

void InputProbe::DumpState(nlohmann::json& out) const {
    out["presses"] = presses;
    out["releases"] = releases;
    out["lastPress"] = {lastPress.x, lastPress.y};
    out["keyPresses"] = keyPresses;
    out["lastKey"] = lastKey;
    out["focusLosses"] = focusLosses;
}

}  // namespace eng
