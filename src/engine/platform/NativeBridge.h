#pragma once
// The seam to the app's native side: classes found by name ("com.vudeve.UBridge") whose
// static methods the game calls by method name with Java-typed arguments and a typed result.
// On a phone the native side is the app's Java code; on the desktop it is C++ in
// src/native/desktop; in tests a RecordingNativeClass. The native side answers later by
// posting messages to scene objects (eng::Engine::PostMessage, thread-safe).
//
//   eng::NativeClassHandle bridge("com.vudeve.UBridge");
//   bridge.CallStatic("ShowBanner", true, "Banner");
//   bool ready = bridge.CallStatic<bool>("IsInterstitialAdAvailableForTag", tag);
//
// Calls are synchronous and made on the main thread. A call to a class or method the native
// side does not have is logged and answers the result type's default (false, 0, null).

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace eng {

// Java types of arguments and results.
enum class JType { Void, Boolean, Int, Long, Float, String };

// "void", "boolean", "int", "long", "float", "String".
const char* JTypeName(JType t);

// A Java-typed value. A String may be null and keeps its type (a null String argument selects
// a method taking a String). Build one with the factories or the implicit constructors; a
// double or an unsuffixed 64-bit value must say what it means (JValue::Float, JValue::Long).
class JValue {
public:
    JValue() = default;  // void
    JValue(bool b) : mType(JType::Boolean), mBool(b) {}
    JValue(std::int32_t i) : mType(JType::Int), mInt(i) {}
    JValue(std::int64_t l) : mType(JType::Long), mLong(l) {}
    JValue(float f) : mType(JType::Float), mFloat(f) {}
    JValue(std::string s) : mType(JType::String), mString(std::move(s)) {}
    JValue(const char* s) : mType(JType::String) {
        if (s) mString = s;
    }
    JValue(std::nullptr_t) : mType(JType::String) {}  // a null String
    JValue(std::optional<std::string> s) : mType(JType::String), mString(std::move(s)) {}
    JValue(char* s) : JValue(static_cast<const char*>(s)) {}
    JValue(double) = delete;  // Java calls take float: say JValue::Float(x)
    template <class T>
    JValue(T*) = delete;  // a pointer would silently become a boolean

    static JValue Void() { return {}; }
    static JValue Boolean(bool b) { return JValue(b); }
    static JValue Int(std::int32_t i) { return JValue(i); }
    static JValue Long(std::int64_t l) { return JValue(l); }
    static JValue Float(float f) { return JValue(f); }
    static JValue String(std::string s) { return JValue(std::move(s)); }
    static JValue NullString() { return JValue(nullptr); }
    // The default of a result type: void, false, 0, 0L, 0.0f, null String.
    static JValue DefaultOf(JType t);

    JType Type() const { return mType; }
    bool IsNull() const { return mType == JType::String && !mString; }
    // Typed reads; asking for another type than Type() asserts (a programmer error).
    bool AsBool() const;
    std::int32_t AsInt() const;
    std::int64_t AsLong() const;
    float AsFloat() const;
    // The String, or nothing for null.
    const std::optional<std::string>& AsString() const;

    bool operator==(const JValue& o) const;

    // {"type": "String", "value": "x"} (value null for a null String, absent for void).
    nlohmann::ordered_json ToJson() const;
    // The JNI descriptor letter(s): Z, I, J, F, Ljava/lang/String;, V.
    std::string_view Descriptor() const;

private:
    JType mType = JType::Void;
    bool mBool = false;
    std::int32_t mInt = 0;
    std::int64_t mLong = 0;
    float mFloat = 0;
    std::optional<std::string> mString;
};

// A JNI method descriptor such as "(ZLjava/lang/String;)V", how a Java side looks methods up.
std::string MethodDescriptor(std::span<const JValue> args, JType result);

// What the native side implements, one object per class name.
class NativeClass {
public:
    virtual ~NativeClass() = default;
    virtual const std::string& ClassName() const = 0;
    // Runs the static method `method` with `args`, which must return `resultType`. Returns
    // nothing when the class has no such method (name and argument types); the bridge logs it.
    virtual std::optional<JValue> CallStatic(const std::string& method,
                                             std::span<const JValue> args, JType resultType) = 0;
};

// One call as observers see it.
struct NativeCall {
    std::string className;
    std::string method;
    std::vector<JValue> args;
    JType resultType = JType::Void;
    JValue result;       // what the caller got (the default when not found)
    bool found = false;  // the class and method existed
    // {"class": ..., "method": ..., "args": [{"type":..., "value":...}], "result": {...}}
    nlohmann::ordered_json ToJson() const;
};

// Registry of native classes by name. Thread-safe registration; calls on the main thread.
class NativeBridge {
public:
    using Observer = std::function<void(const NativeCall&)>;

    // Registers `cls` under its ClassName(), replacing an earlier one of that name.
    static void Register(std::shared_ptr<NativeClass> cls);
    static void Unregister(const std::string& className);
    static void Clear();
    static std::shared_ptr<NativeClass> Find(const std::string& className);

    // The call that NativeClassHandle makes: resolves the class, calls, checks the result's
    // type, tells observers.
    static JValue CallStatic(const std::string& className, const std::string& method,
                             std::span<const JValue> args, JType resultType);

    static int AddObserver(Observer fn);
    static void RemoveObserver(int id);
};

namespace detail {
template <class R>
constexpr JType ResultTypeOf() {
    if constexpr (std::is_void_v<R>)
        return JType::Void;
    else if constexpr (std::is_same_v<R, bool>)
        return JType::Boolean;
    else if constexpr (std::is_same_v<R, std::int32_t>)
        return JType::Int;
    else if constexpr (std::is_same_v<R, std::int64_t>)
        return JType::Long;
    else if constexpr (std::is_same_v<R, float>)
        return JType::Float;
    else if constexpr (std::is_same_v<R, std::string> ||
                       std::is_same_v<R, std::optional<std::string>>)
        return JType::String;
    else
        static_assert(
            !sizeof(R),
            "native results are void, bool, int32_t, int64_t, float or (optional) string");
}
}  // namespace detail

// A class handle by name. The class is looked up at each call, so a handle may be made before
// the native side registers (as the app binds its bridge classes at start-up).
class NativeClassHandle {
public:
    NativeClassHandle() = default;
    explicit NativeClassHandle(std::string className) : mClassName(std::move(className)) {}

    const std::string& ClassName() const { return mClassName; }
    // True when a native class of this name is registered now.
    bool IsAvailable() const { return NativeBridge::Find(mClassName) != nullptr; }

    // Static call with result type R (void, bool, int32_t, int64_t, float, std::string with
    // null as "", or std::optional<std::string>).
    template <class R = void, class... A>
    R CallStatic(const std::string& method, A&&... args) const {
        const JValue values[] = {JValue(std::forward<A>(args))..., JValue()};
        JValue r = NativeBridge::CallStatic(mClassName, method,
                                            std::span<const JValue>(values, sizeof...(A)),
                                            detail::ResultTypeOf<R>());
        if constexpr (std::is_void_v<R>)
            return;
        else if constexpr (std::is_same_v<R, bool>)
            return r.AsBool();
        else if constexpr (std::is_same_v<R, std::int32_t>)
            return r.AsInt();
        else if constexpr (std::is_same_v<R, std::int64_t>)
            return r.AsLong();
        else if constexpr (std::is_same_v<R, float>)
            return r.AsFloat();
        else if constexpr (std::is_same_v<R, std::string>)
            return r.AsString().value_or("");
        else
            return r.AsString();
    }

private:
    std::string mClassName;
};

}  // namespace eng
