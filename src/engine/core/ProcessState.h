#pragma once
// Process-wide state: statics, singletons and caches that outlive an engine. A process runs
// one game, but the tests, the level checker and the crash simulation run many engines one
// after the other, and each must start from the values a fresh process has. Every such
// static registers how to put it back right where it is declared:
//
//   bool CrashScene::sEditorMode = false;
//   ENG_REGISTER_RESET("CrashScene::sEditorMode", [] { CrashScene::sEditorMode = false; });
//
// so ResetProcessState() cannot miss one that a central list forgot.

#include <string>
#include <vector>

namespace eng {

using ResetFn = void (*)();

// Adds a reset; `what` names the state in RegisteredResets(). Returns true (for statics).
bool RegisterReset(const char* what, ResetFn fn);
// Puts every registered static back to its start value, in registration order. Main thread,
// with no engine running.
void ResetProcessState();
// What the registered resets put back, in their order.
std::vector<std::string> RegisteredResets();

}  // namespace eng

#define ENG_RESET_CONCAT_(a, b) a##b
#define ENG_RESET_CONCAT(a, b) ENG_RESET_CONCAT_(a, b)
// Registers how to put a static back; next to the static's definition, in a .cpp.
#define ENG_REGISTER_RESET(What, Fn)                                     \
    static const bool ENG_RESET_CONCAT(sResetRegistered_, __COUNTER__) = \
        ::eng::RegisterReset(What, Fn)
