#pragma once
// Routines: C++20 coroutines that wait across frames. A routine is started by a component
// (Component::StartRoutine) and stopped with it. Inside one, co_await:
//   NextFrame{}            resume in the next frame's routine phase
//   EndOfFrame{}           resume after rendering of this frame
//   WaitSeconds{s}         game time (scaled; stops while the time scale is 0)
//   WaitRealSeconds{s}     real time
//   WaitUntil{pred}        each frame until pred() is true
//   op (AsyncOperation&)   until the operation completes (scene loads, web requests)

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace eng {

// Something that completes later (a scene load, a download). Shared by its producer and the
// routines waiting on it.
class AsyncOperation {
public:
    virtual ~AsyncOperation() = default;
    bool IsDone() const { return mDone; }
    float Progress() const { return mDone ? 1.0f : mProgress; }
    // Called once when the operation completes (or at once if it already has).
    void OnCompleted(std::function<void()> fn);

    // Producer side.
    void SetProgress(float p) { mProgress = p; }
    void Complete();

private:
    bool mDone = false;
    float mProgress = 0;
    std::vector<std::function<void()>> mCallbacks;
};

enum class WaitKind { None, NextFrame, EndOfFrame, GameTime, RealTime, Predicate };

struct RoutineState {
    WaitKind wait = WaitKind::None;
    double until = 0;
    std::function<bool()> predicate;
    bool done = false;
    bool stopped = false;
};

class Routine {
public:
    struct promise_type {
        std::shared_ptr<RoutineState> state = std::make_shared<RoutineState>();
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            state->done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }  // no exceptions across the frame loop
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : mHandle(h) {}
    Routine(Routine&& o) noexcept : mHandle(o.mHandle) { o.mHandle = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (mHandle) mHandle.destroy();
            mHandle = o.mHandle;
            o.mHandle = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    ~Routine() {
        if (mHandle) mHandle.destroy();
    }
    Handle Release() {
        auto h = mHandle;
        mHandle = {};
        return h;
    }
    bool Valid() const { return bool(mHandle); }

private:
    Handle mHandle;
};

// What StartRoutine returns: whether the routine has finished, and a key to stop it.
class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::shared_ptr<RoutineState> s) : mState(std::move(s)) {}
    bool IsDone() const { return !mState || mState->done || mState->stopped; }
    const std::shared_ptr<RoutineState>& State() const { return mState; }

private:
    std::shared_ptr<RoutineState> mState;
};

namespace detail {
// Awaiters record what they wait for in the promise's state; the scheduler reads it.
struct WaitAwaiter {
    WaitAwaiter(WaitKind k, double s = 0, std::function<bool()> p = {})
        : kind(k), seconds(s), predicate(std::move(p)) {}
    WaitKind kind;
    double seconds = 0;
    std::function<bool()> predicate;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h);
    void await_resume() const noexcept {}
};
}  // namespace detail

struct NextFrame : detail::WaitAwaiter {
    NextFrame() : WaitAwaiter(WaitKind::NextFrame) {}
};
struct EndOfFrame : detail::WaitAwaiter {
    EndOfFrame() : WaitAwaiter(WaitKind::EndOfFrame) {}
};
struct WaitSeconds : detail::WaitAwaiter {
    explicit WaitSeconds(double s) : WaitAwaiter(WaitKind::GameTime, s) {}
};
struct WaitRealSeconds : detail::WaitAwaiter {
    explicit WaitRealSeconds(double s) : WaitAwaiter(WaitKind::RealTime, s) {}
};
struct WaitUntil : detail::WaitAwaiter {
    explicit WaitUntil(std::function<bool()> p)
        : WaitAwaiter(WaitKind::Predicate, 0, std::move(p)) {}
};

// co_await on an operation waits until it completes.
inline detail::WaitAwaiter operator co_await(const std::shared_ptr<AsyncOperation>& op) {
    return detail::WaitAwaiter(WaitKind::Predicate, 0, [op] { return !op || op->IsDone(); });
}
// co_await on a started routine waits until it finishes.
inline detail::WaitAwaiter operator co_await(const RoutineHandle& r) {
    return detail::WaitAwaiter(WaitKind::Predicate, 0, [r] { return r.IsDone(); });
}

}  // namespace eng
