/*
 * Answers native calls from a table of handlers and logs each call, both under one mutex. Fixed
 * results are stored as handlers too, so CallStatic has a single path for both kinds.
 */
#include "engine/platform/RecordingNativeClass.h"

namespace eng {

std::optional<JValue> RecordingNativeClass::CallStatic(const std::string& method,
                                                       std::span<const JValue> args,
                                                       JType resultType) {
    Handler handler;
    {
        std::lock_guard lock(mMutex);
        // Recorded before the lookup, so a strict fake also logs the calls it reports as missing.
        mCalls.push_back(Call{method, {args.begin(), args.end()}, resultType});
        auto it = mTable.find(method);
        if (it != mTable.end())
            handler = it->second;
        else if (mStrict)
            return std::nullopt;
    }
    // The lock is already released, so a handler may call back into this fake without deadlocking.
    // An empty handler in the table also ends up here and gives the default, even in strict mode.
    if (!handler) return JValue::DefaultOf(resultType);
    return handler(std::vector<JValue>(args.begin(), args.end()));
}

void RecordingNativeClass::SetResult(const std::string& method, JValue result) {
    SetHandler(method, [result](const std::vector<JValue>&) { return result; });
}

void RecordingNativeClass::SetHandler(const std::string& method, Handler handler) {
    std::lock_guard lock(mMutex);
    mTable[method] = std::move(handler);
}

std::vector<RecordingNativeClass::Call> RecordingNativeClass::Calls() const {
    std::lock_guard lock(mMutex);
    // A copy, so later calls do not alter what the test is inspecting.
    return mCalls;
}

std::vector<RecordingNativeClass::Call> RecordingNativeClass::CallsTo(
    const std::string& method) const {
    std::lock_guard lock(mMutex);
    std::vector<Call> out;
    for (auto& c : mCalls)
        if (c.method == method) out.push_back(c);
    return out;
}

void RecordingNativeClass::ClearCalls() {
    std::lock_guard lock(mMutex);
    // The table stays, so configured answers continue to apply.
    mCalls.clear();
}

}  // namespace eng
