#pragma once
// Multicast callbacks with subscribe, unsubscribe by identity (target + method) and
// invoke-if-any. An event with no subscriber is "none": owners check before invoking.
//
// Safe to subscribe, unsubscribe and invoke from any thread: the list is locked only while it
// is read or changed, and an invoke calls a copy, so a subscriber may (un)subscribe from its
// own callback and a callback never runs under the lock.

#include <algorithm>
#include <array>
#include <cstring>
#include <functional>
#include <mutex>
#include <vector>

namespace eng {

template <class R, class... Args>
class MulticastEvent {
public:
    using Fn = std::function<R(Args...)>;

    MulticastEvent() = default;
    MulticastEvent(const MulticastEvent& other) : mEntries(other.Snapshot()) {}
    MulticastEvent& operator=(const MulticastEvent& other) {
        if (this != &other) {
            auto entries = other.Snapshot();
            std::lock_guard lock(mMutex);
            mEntries = std::move(entries);
        }
        return *this;
    }

    // Subscribes obj->method; the pair is its identity for Unsubscribe.
    template <class C, class M>
    void Subscribe(C* obj, M method) {
        Entry e;
        e.target = obj;
        static_assert(sizeof(M) <= sizeof(e.method), "member pointer too large");
        std::memcpy(e.method.data(), &method, sizeof(M));
        e.fn = [obj, method](Args... a) -> R { return (obj->*method)(std::forward<Args>(a)...); };
        std::lock_guard lock(mMutex);
        mEntries.push_back(std::move(e));
    }
    template <class C, class M>
    void Unsubscribe(C* obj, M method) {
        std::array<unsigned char, 32> key{};
        std::memcpy(key.data(), &method, sizeof(M));
        // Removes the last matching subscription, as a multicast delegate's "-=" does.
        std::lock_guard lock(mMutex);
        for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
            if (it->target == obj && it->method == key) {
                mEntries.erase(std::next(it).base());
                return;
            }
        }
    }
    // Subscribes a free callable; `id` (any non-null pointer the caller owns) is its identity.
    void Subscribe(const void* id, Fn fn) {
        Entry e;
        e.target = id;
        e.fn = std::move(fn);
        std::lock_guard lock(mMutex);
        mEntries.push_back(std::move(e));
    }
    void Unsubscribe(const void* id) {
        std::array<unsigned char, 32> zero{};
        std::lock_guard lock(mMutex);
        for (auto it = mEntries.rbegin(); it != mEntries.rend(); ++it) {
            if (it->target == id && it->method == zero) {
                mEntries.erase(std::next(it).base());
                return;
            }
        }
    }
    // Replaces all subscriptions with one callable (assignment of a delegate).
    void Set(Fn fn) {
        std::lock_guard lock(mMutex);
        mEntries.clear();
        if (fn) {
            Entry e;
            e.fn = std::move(fn);
            mEntries.push_back(std::move(e));
        }
    }
    void Clear() {
        std::lock_guard lock(mMutex);
        mEntries.clear();
    }

    bool IsNone() const { return Count() == 0; }
    explicit operator bool() const { return Count() != 0; }
    size_t Count() const {
        std::lock_guard lock(mMutex);
        return mEntries.size();
    }

    // Calls every subscriber in subscription order; returns the last result.
    R Invoke(Args... args) const {
        auto copy = Snapshot();  // a subscriber may unsubscribe while we call
        if constexpr (std::is_void_v<R>) {
            for (auto& e : copy) e.fn(args...);
        } else {
            R r{};
            for (auto& e : copy) r = e.fn(args...);
            return r;
        }
    }
    R operator()(Args... args) const { return Invoke(args...); }

private:
    struct Entry {
        const void* target = nullptr;
        std::array<unsigned char, 32> method{};
        Fn fn;
    };
    std::vector<Entry> Snapshot() const {
        std::lock_guard lock(mMutex);
        return mEntries;
    }

    mutable std::mutex mMutex;
    std::vector<Entry> mEntries;
};

template <class... Args>
using Action = MulticastEvent<void, Args...>;

}  // namespace eng
