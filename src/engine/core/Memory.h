#pragma once
// Hands memory the allocator holds free back to the system. After a burst of short-lived
// allocations (a scene built from its files on loading threads, shader programs built) the
// allocator keeps the freed pages in its heaps, where they still count as the game's memory;
// a trim gives whole free pages back. It costs a few milliseconds: call it under a loading
// cover or after a burst, never every frame.

namespace eng {

void ReturnFreedMemory();

}  // namespace eng
