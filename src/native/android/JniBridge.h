#pragma once
// The phone's native side: the app's Java classes ("com.vudeve.UBridge", see android/)
// behind the engine's native bridge, over JNI. Each call of the game becomes one
// CallStatic<Type>MethodA with the JNI signature of its Java-typed arguments; exceptions are
// cleared and logged (the call answers its default), local references are freed per call and
// a thread that is not attached to the VM is attached on its first call. The way back is the
// Java method UBridge.SendMessage, which lands in PostToGame: from any thread, delivered on
// the game's main thread in the order sent.
//
//   jni::JavaVm::Set(vm);                       // JNI_OnLoad, or a test's JNI_CreateJavaVM
//   jni::InstallBridge();                       // on a thread that sees the app's classes
//   jni::SetMessageTarget(&engine);             // messages now reach the game
//
// Nothing here needs libjvm at link time: every JNI function comes through the VM's tables.

#include <jni.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "engine/platform/NativeBridge.h"

namespace eng {
class Engine;
}

namespace crumble::jni {

// The process's Java VM (one per process, as JNI allows).
class JavaVm {
public:
    // Remembers the VM; null forgets it (a test destroying its VM).
    static void Set(JavaVM* vm);
    static JavaVM* Get();
    // The calling thread's environment, attaching the thread (as a daemon named
    // "crumble-native") on first use and detaching it when the thread ends; null without a VM.
    static JNIEnv* Env();
};

// Text between the engine (UTF-8) and Java (UTF-16). Invalid input becomes U+FFFD, so a
// broken string from either side cannot break the other (JNI's own "modified UTF-8" would
// split characters beyond the BMP).
jstring NewJavaString(JNIEnv* env, const std::string& utf8);
std::string FromJavaString(JNIEnv* env, jstring s);

// One Java class behind the bridge, held by a global reference.
class JniClass : public eng::NativeClass {
public:
    // Looks `className` (dotted) up with the calling thread's class loader. Null when the
    // class is absent (logged).
    static std::shared_ptr<JniClass> Bind(const std::string& className);
    ~JniClass() override;

    const std::string& ClassName() const override { return mName; }
    std::optional<eng::JValue> CallStatic(const std::string& method,
                                          std::span<const eng::JValue> args,
                                          eng::JType resultType) override;
    jclass Handle() const { return mClass; }

private:
    JniClass(std::string name, jclass global) : mName(std::move(name)), mClass(global) {}
    // The method's id, cached by name + descriptor; null when Java has no such method.
    jmethodID Method(JNIEnv* env, const std::string& name, const std::string& descriptor);

    std::string mName;
    jclass mClass = nullptr;
    std::mutex mMutex;
    std::map<std::string, jmethodID> mMethods;  // "Name(descriptor)" -> id (null: absent)
};

// Java class names of the app's side.
inline constexpr const char* UBRIDGE_CLASS = "com.vudeve.UBridge";
inline constexpr const char* APP_ACTIVITY_CLASS = "com.vudeve.AppActivity";

// Binds UBridge and AppActivity, registers UBridge's native message method and puts both
// classes behind the engine's native bridge (replacing any other side of those names).
// Call on a thread whose class loader sees the app's classes (the activity's, on a phone).
// False, logged, when a class or the native method is missing.
bool InstallBridge();

// Where messages from Java go: an engine's queue, or none. Messages that arrive while there
// is none wait and are posted, in order, once a target is set.
void SetMessageTarget(eng::Engine* engine);
// The native method behind UBridge.SendMessage (also callable from C++): queues
// `method`(`arg`) for the object named `object`. Null names are logged and dropped.
void PostToGame(std::optional<std::string> object, std::optional<std::string> method,
                std::optional<std::string> arg);

}  // namespace crumble::jni
