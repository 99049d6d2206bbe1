/*
 * Carries typed calls from the game to native classes registered by name and tells observers about
 * each one. CallStatic finds the class, runs the method, puts the default of the requested type in
 * place of a missing or wrongly typed answer, then shows the finished NativeCall to the observers
 * and returns its result. JValue carries arguments and results under an exact Java type, which its
 * typed reads check. The registry and the observer list share one mutex, which is not held while
 * CallStatic runs a native method or an observer.
 */
#include "engine/platform/NativeBridge.h"

#include <cmath>
#include <map>
#include <mutex>

#include "engine/core/Log.h"

namespace eng {

const char* JTypeName(JType t) {
    switch (t) {
        case JType::Void:
            return "void";
        case JType::Boolean:
            return "boolean";
        case JType::Int:
            return "int";
        case JType::Long:
            return "long";
        case JType::Float:
            return "float";
        case JType::String:
            return "String";
    }
    return "void";
}

JValue JValue::DefaultOf(JType t) {
    switch (t) {
        case JType::Void:
            return {};
        case JType::Boolean:
            return JValue(false);
        case JType::Int:
            return JValue(std::int32_t{0});
        case JType::Long:
            return JValue(std::int64_t{0});
        case JType::Float:
            return JValue(0.0f);
        case JType::String:
            return JValue(nullptr);
    }
    return {};
}

namespace {
// The match is exact, with no widening: an Int read through AsLong fails the check even though its
// value would fit.
void CheckType(JType have, JType want) {
    ENG_ASSERT(have == want, fmt::format("JValue holds {}, read as {}: read it with its own type",
                                         JTypeName(have), JTypeName(want)));
}
}  // namespace

bool JValue::AsBool() const {
    CheckType(mType, JType::Boolean);
    return mBool;
}
std::int32_t JValue::AsInt() const {
    CheckType(mType, JType::Int);
    return mInt;
}
std::int64_t JValue::AsLong() const {
    CheckType(mType, JType::Long);
    return mLong;
}
float JValue::AsFloat() const {
    CheckType(mType, JType::Float);
    return mFloat;
}
const std::optional<std::string>& JValue::AsString() const {
    CheckType(mType, JType::String);
    return mString;
}

// Types are compared first, so Int 1 and Long 1 differ. Two null Strings are equal, but a null
// String and "" are not.
bool JValue::operator==(const JValue& o) const {
    if (mType != o.mType) return false;
    switch (mType) {
        case JType::Void:
            return true;
        case JType::Boolean:
            return mBool == o.mBool;
        case JType::Int:
            return mInt == o.mInt;
        case JType::Long:
            return mLong == o.mLong;
        case JType::Float:
            return mFloat == o.mFloat;
        case JType::String:
            return mString == o.mString;
    }
    return false;
}

nlohmann::ordered_json JValue::ToJson() const {
    nlohmann::ordered_json j;
    j["type"] = JTypeName(mType);
    switch (mType) {
        case JType::Void:
            break;
        case JType::Boolean:
            j["value"] = mBool;
            break;
        case JType::Int:
            j["value"] = mInt;
            break;
        case JType::Long:
            j["value"] = mLong;
            break;
        // JSON has no NaN or infinity, so those are written as null.
        case JType::Float:
            // Shortest form that reads back as the same float (1.1f is 1.1, not 1.10000002).
            j["value"] = std::isfinite(mFloat)
                             ? nlohmann::ordered_json(std::stod(fmt::format("{}", mFloat)))
                             : nlohmann::ordered_json(nullptr);
            break;
        case JType::String:
            j["value"] = mString ? nlohmann::ordered_json(*mString) : nullptr;
            break;
    }
    return j;
}

std::string_view JValue::Descriptor() const {
    switch (mType) {
        case JType::Void:
            return "V";
        case JType::Boolean:
            return "Z";
        case JType::Int:
            return "I";
        case JType::Long:
            return "J";
        case JType::Float:
            return "F";
        case JType::String:
            return "Ljava/lang/String;";
    }
    return "V";
}

// An Int and a Long argument with a Boolean result give "(IJ)Z". The default value of the result
// type is built only to borrow its descriptor.
std::string MethodDescriptor(std::span<const JValue> args, JType result) {
    std::string d = "(";
    for (auto& a : args) d += a.Descriptor();
    d += ")";
    d += JValue::DefaultOf(result).Descriptor();
    return d;
}

nlohmann::ordered_json NativeCall::ToJson() const {
    nlohmann::ordered_json j;
    j["class"] = className;
    j["method"] = method;
    // Made an array up front, so a call without arguments shows [] and not null.
    j["args"] = nlohmann::ordered_json::array();
    for (auto& a : args) j["args"].push_back(a.ToJson());
    j["result"] = result.ToJson();
    if (!found) j["found"] = false;
    return j;
}

namespace {
struct BridgeState {
    std::mutex mutex;
    std::map<std::string, std::shared_ptr<NativeClass>, std::less<>> classes;
    int nextId = 1;
    std::vector<std::pair<int, NativeBridge::Observer>> observers;
};
BridgeState& BridgeShared() {
    static BridgeState s;
    return s;
}
}  // namespace

void NativeBridge::Register(std::shared_ptr<NativeClass> cls) {
    ENG_ASSERT(cls, "NativeBridge::Register needs a class");
    std::lock_guard lock(BridgeShared().mutex);
    // std::move is only a cast here: cls is emptied inside the assignment, after ClassName() has
    // supplied the key.
    BridgeShared().classes[cls->ClassName()] = std::move(cls);
}

// When the registry holds the last reference, the class is destroyed here under the lock, so its
// destructor must not call the bridge.
void NativeBridge::Unregister(const std::string& className) {
    std::lock_guard lock(BridgeShared().mutex);
    BridgeShared().classes.erase(className);
}

// nextId keeps counting, so an observer id from before the clear does not match one added later.
void NativeBridge::Clear() {
    std::lock_guard lock(BridgeShared().mutex);
    BridgeShared().classes.clear();
    BridgeShared().observers.clear();
}

// Returns a shared reference, so a class that is unregistered or replaced during a call lives
// until that call ends.
std::shared_ptr<NativeClass> NativeBridge::Find(const std::string& className) {
    std::lock_guard lock(BridgeShared().mutex);
    auto it = BridgeShared().classes.find(className);
    return it == BridgeShared().classes.end() ? nullptr : it->second;
}

JValue NativeBridge::CallStatic(const std::string& className, const std::string& method,
                                std::span<const JValue> args, JType resultType) {
    NativeCall call{
        className, method, {args.begin(), args.end()}, resultType, JValue::DefaultOf(resultType),
        false};
    if (auto cls = Find(className)) {
        if (auto r = cls->CallStatic(method, args, resultType)) {
            call.found = true;
            // Only a result of the requested type is passed on, so the typed read in
            // NativeClassHandle matches. A method asked for an Int that answers a Long yields 0,
            // yet found stays true because the method did exist.
            if (r->Type() == resultType) {
                call.result = std::move(*r);
            } else {
                Log::Error("Native call {}.{}{} answered a {}; using the default", className,
                           method, MethodDescriptor(args, resultType), JTypeName(r->Type()));
            }
        } else {
            Log::Error("Native method {}.{}{} not found", className, method,
                       MethodDescriptor(args, resultType));
        }
    } else {
        Log::Error("Native class {} not found (calling {})", className, method);
    }

    // Observers are copied under the lock and run after it is released: the mutex is not
    // recursive, so one that adds or removes observers would otherwise deadlock. One removed
    // meanwhile still sees this call. Failed calls are reported too.
    std::vector<Observer> observers;
    {
        std::lock_guard lock(BridgeShared().mutex);
        for (auto& [id, fn] : BridgeShared().observers) observers.push_back(fn);
    }
    for (auto& fn : observers) fn(call);
    return call.result;
}

int NativeBridge::AddObserver(Observer fn) {
    std::lock_guard lock(BridgeShared().mutex);
    int id = BridgeShared().nextId++;
    BridgeShared().observers.emplace_back(id, std::move(fn));
    return id;
}

void NativeBridge::RemoveObserver(int id) {
    std::lock_guard lock(BridgeShared().mutex);
    std::erase_if(BridgeShared().observers, [id](auto& p) { return p.first == id; });
}

}  // namespace eng
