/*
 * Completes async operations once and records what a suspended routine waits for, turning delays
 * into absolute clock times.
 */
#include "engine/core/Routine.h"

#include "engine/core/Time.h"

namespace eng {

void AsyncOperation::OnCompleted(std::function<void()> fn) {
    if (mDone) {
        fn();
        return;
    }
    mCallbacks.push_back(std::move(fn));
}

void AsyncOperation::Complete() {
    if (mDone) return;
    mDone = true;
    mProgress = 1;
    // Moved out first: a callback that registers another runs it at once, as mDone is set, without
    // disturbing this loop.
    auto callbacks = std::move(mCallbacks);
    for (auto& fn : callbacks) fn();
}

namespace detail {
void WaitAwaiter::await_suspend(Routine::Handle h) {
    auto& st = *h.promise().state;
    st.wait = kind;
    st.predicate = predicate;
    if (kind == WaitKind::GameTime)
        st.until = Time::GameTime() + seconds;
    else if (kind == WaitKind::RealTime)
        st.until = Time::RealtimeSinceStartup() + seconds;
}
}  // namespace detail

}  // namespace eng
