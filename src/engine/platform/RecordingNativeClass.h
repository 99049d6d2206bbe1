#pragma once
// A fake native class for tests: answers from a table (method name -> result, or a handler
// that sees the arguments) and records every call with its argument types and values.
// A method that is not in the table answers the default of the asked result type (false, 0,
// null), unless the fake is strict, in which case it reports the method as missing.
//
//   auto bridge = std::make_shared<eng::RecordingNativeClass>("com.vudeve.UBridge");
//   bridge->SetResult("IsLeaderboardSupported", true);
//   eng::NativeBridge::Register(bridge);
//   ... game code ...
//   EXPECT_EQ(bridge->CallsTo("ShowBanner").size(), 1u);

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "engine/platform/NativeBridge.h"

namespace eng {

class RecordingNativeClass : public NativeClass {
public:
    struct Call {
        std::string method;
        std::vector<JValue> args;
        JType resultType = JType::Void;
    };
    using Handler = std::function<JValue(const std::vector<JValue>& args)>;

    explicit RecordingNativeClass(std::string className) : mClassName(std::move(className)) {}

    const std::string& ClassName() const override { return mClassName; }
    std::optional<JValue> CallStatic(const std::string& method, std::span<const JValue> args,
                                     JType resultType) override;

    // What `method` answers from now on.
    void SetResult(const std::string& method, JValue result);
    void SetHandler(const std::string& method, Handler handler);
    // Strict: methods outside the table are missing (the bridge logs them).
    void SetStrict(bool strict) { mStrict = strict; }

    std::vector<Call> Calls() const;
    std::vector<Call> CallsTo(const std::string& method) const;
    void ClearCalls();

private:
    std::string mClassName;
    mutable std::mutex mMutex;
    std::map<std::string, Handler> mTable;
    std::vector<Call> mCalls;
    bool mStrict = false;
};

}  // namespace eng
