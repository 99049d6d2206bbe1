#include "engine/data/ResourcePreload.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace eng {

namespace {
int DefaultThreads() {
    // Image decoding dominates; three threads cover a level's resources in about a frame.
    int cores = int(std::thread::hardware_concurrency());
    return std::clamp(cores - 1, 1, 3);
}
}  // namespace

ResourcePreload::ResourcePreload(std::vector<ResourceRequest> requests, int threads) {
    for (auto& r : requests) {
        if (!r.load || r.path.empty()) continue;
        // What the cache has now is held at once: a release before a thread gets to it
        // cannot drop it.
        if (r.cached)
            if (auto res = r.cached(r.path)) mHeld.push_back(std::move(res));
        Enqueue(std::move(r));
    }
    if (mQueue.empty()) return;
    int n = std::min(threads > 0 ? threads : DefaultThreads(), int(mQueue.size()));
    for (int i = 0; i < n; ++i) mThreads.emplace_back([this] { Work(); });
}

ResourcePreload::~ResourcePreload() {
    {
        std::lock_guard lock(mMutex);
        mStop = true;
    }
    mChanged.notify_all();
    for (auto& t : mThreads) t.join();
}

bool ResourcePreload::Enqueue(ResourceRequest r) {
    if (std::find(mQueue.begin(), mQueue.end(), r) != mQueue.end()) return false;
    mQueue.push_back(std::move(r));
    return true;
}

void ResourcePreload::Wait() {
    for (auto& t : mThreads) t.join();
    mThreads.clear();
}

bool ResourcePreload::Done() const {
    std::lock_guard lock(mMutex);
    return mStop || (mNext == mQueue.size() && mBusy == 0);
}

size_t ResourcePreload::HeldCount() const {
    std::lock_guard lock(mMutex);
    return mHeld.size();
}

void ResourcePreload::Work() {
    std::unique_lock lock(mMutex);
    for (;;) {
        // A thread that finds the queue empty waits while others may still add to it.
        mChanged.wait(lock, [this] { return mStop || mNext < mQueue.size() || mBusy == 0; });
        if (mStop || mNext == mQueue.size()) break;
        ResourceRequest req = mQueue[mNext++];
        ++mBusy;
        lock.unlock();
        std::vector<ResourceRequest> more;
        std::shared_ptr<void> res;
        try {
            res = req.load(req.path, more);
        } catch (const std::exception& e) {
            // The main thread loads it again when it is needed, and reports it there.
            Log::Warn("reading '{}' ahead failed: {}", req.path, e.what());
        }
        lock.lock();
        --mBusy;
        if (res) mHeld.push_back(std::move(res));
        for (auto& m : more)
            if (m.load && !m.path.empty()) Enqueue(std::move(m));
        mChanged.notify_all();
    }
}

}  // namespace eng
