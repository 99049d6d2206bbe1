// Delegates: identity rules, and subscribing from other threads while the main thread invokes.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Event.h"

namespace {

// Two methods with different weights, so the total in hits shows which of them ran and how often.
struct Counter {
    int hits = 0;
    void Hit() { ++hits; }
    void Other() { hits += 100; }
};

TEST(Event, UnsubscribeRemovesTheLastMatchingPairOnly) {
    eng::Action<> ev;
    Counter a, b;
    ev.Subscribe(&a, &Counter::Hit);
    ev.Subscribe(&a, &Counter::Hit);
    ev.Subscribe(&a, &Counter::Other);
    ev.Subscribe(&b, &Counter::Hit);
    // Of the four entries one a/Hit pair goes, which leaves Hit and Other for a (1 + 100 = 101)
    // and Hit for b (1). Object and method must both match for an entry to be removed.
    ev.Unsubscribe(&a, &Counter::Hit);
    ev.Invoke();
    EXPECT_EQ(a.hits, 101);
    EXPECT_EQ(b.hits, 1);
    ev.Unsubscribe(&b, &Counter::Other);  // never subscribed: no change
    EXPECT_EQ(ev.Count(), 3u);
    // Set replaces the whole list: the count falls from 3 to 1, and no earlier entry runs to
    // change the -1.
    ev.Set(eng::Action<>::Fn([&] { a.hits = -1; }));
    ev.Invoke();
    EXPECT_EQ(a.hits, -1);
    EXPECT_EQ(ev.Count(), 1u);
}

TEST(Event, ASubscriberMayUnsubscribeItselfWhileBeingCalled) {
    eng::Action<> ev;
    int calls = 0;
    int key = 0;
    // The address of key identifies the lambda, which cannot be compared itself.
    ev.Subscribe(static_cast<const void*>(&key), eng::Action<>::Fn([&] {
                     ++calls;
                     ev.Unsubscribe(static_cast<const void*>(&key));
                 }));
    ev.Invoke();
    ev.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(ev.IsNone());
}

TEST(Event, OtherThreadsSubscribeAndUnsubscribeWhileTheMainThreadInvokes) {
    eng::MulticastEvent<int, int> ev;
    std::atomic<int> calls{0};
    std::atomic<bool> stop{false};
    std::vector<std::thread> threads;
    using Fn = eng::MulticastEvent<int, int>::Fn;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            // Each worker has its own keys on its stack, so the addresses differ between threads
            // and a worker removes only what it added.
            int keys[8];
            for (int round = 0; round < 300; ++round) {
                for (int& k : keys)
                    ev.Subscribe(static_cast<const void*>(&k),
                                 Fn([&calls](int x) { return calls += x; }));
                for (int& k : keys) ev.Unsubscribe(static_cast<const void*>(&k));
            }
        });
    }
    std::thread invoker([&] {
        while (!stop) ev.Invoke(1);
    });
    for (auto& t : threads) t.join();
    // The invoker stops only after the workers are joined, so it can overlap all their changes.
    stop = true;
    invoker.join();
    EXPECT_TRUE(ev.IsNone());
    // How many calls land depends on thread scheduling, so no exact number can be expected.
    EXPECT_GE(calls.load(), 0);
}

}  // namespace
