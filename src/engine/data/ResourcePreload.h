#pragma once
// Loads a list of resources into the cache on loading threads while frames go on, and holds
// them until dropped, so a release of unused resources in between cannot take them back.
// A scene load reads its scene's resources ahead this way and waits for the rest just before
// it builds the objects: the frame that builds them then finds everything in the cache.

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "engine/data/Resources.h"

namespace eng {

class ResourcePreload {
public:
    // Starts loading at once, in the order given, on `threads` loading threads (0: a few,
    // leaving a core to the game). A resource named twice is loaded once.
    explicit ResourcePreload(std::vector<ResourceRequest> requests, int threads = 0);
    // Stops after the resources being loaded and waits for the threads.
    ~ResourcePreload();
    ResourcePreload(const ResourcePreload&) = delete;
    ResourcePreload& operator=(const ResourcePreload&) = delete;

    // Blocks until every request (and what they led to) is loaded.
    void Wait();
    bool Done() const;
    // Resources loaded and held so far (requests whose file is missing hold nothing).
    size_t HeldCount() const;

private:
    void Work();
    bool Enqueue(ResourceRequest r);  // false when already queued; call with mMutex held

    mutable std::mutex mMutex;
    std::condition_variable mChanged;
    std::vector<ResourceRequest> mQueue;  // every request seen, in order
    size_t mNext = 0;                     // first request not yet taken
    int mBusy = 0;                        // threads loading one now
    bool mStop = false;
    std::vector<std::shared_ptr<void>> mHeld;
    std::vector<std::thread> mThreads;
};

}  // namespace eng
