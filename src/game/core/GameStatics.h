#pragma once
// The game keeps run-wide state in statics (the root, the singletons, the throttle map, the
// running transition). A process runs one game, but tests run many engines one after the
// other: this puts every such static back to its start value before a fresh engine.

namespace crumble {

void ResetGameStatics();

}  // namespace crumble
