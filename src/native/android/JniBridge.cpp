/*
 * Carries static calls from the engine into Java and messages from Java back to the engine. A call
 * enters CallStatic, which gets the thread's environment from JavaVm::Env, finds the method id,
 * converts the arguments to jvalues and turns the result or exception into a JValue. The other
 * way, the native method that InstallBridge registers converts its strings and hands them to
 * PostToGame, which posts to the target engine or queues until SetMessageTarget names one.
 * JavaVm::Set has to come first, because binding a class and calling it both need an environment.
 */
#include "native/android/JniBridge.h"

#include <atomic>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Utf8.h"

namespace crumble::jni {

using eng::JType;
using eng::JValue;
using eng::Log;

namespace {
// Atomic because threads calling Env() and threads running their exit clean-up read it without a
// lock while Set() may change it.
std::atomic<JavaVM*> sVm{nullptr};

// Detaches a thread that Env() attached when the thread ends (the VM keeps a Java thread
// object per attached native thread until then).
struct Attachment {
    JavaVM* vm = nullptr;
    ~Attachment() {
        // The comparison skips the detach when the VM was forgotten or replaced after this thread
        // attached, so the stale pointer is not called through.
        if (vm && vm == sVm.load()) vm->DetachCurrentThread();
    }
};
// Env() fills this in only after attaching the thread itself. A thread that was already attached
// keeps vm null here and is not detached at its end.
thread_local Attachment tAttachment;

// ---- UTF-8 <-> UTF-16 ----
constexpr char32_t REPLACEMENT = eng::UTF8_REPLACEMENT;

std::u16string Utf8ToUtf16(const std::string& s) {
    std::u16string out;
    // UTF-8 text has at least as many bytes as its UTF-16 form has units, so one reservation is
    // enough.
    out.reserve(s.size());
    for (char32_t cp : eng::DecodeUtf8(s)) {
        if (cp >= 0x10000) {
            // Splits a character beyond the BMP into a surrogate pair. U+1F600 less 0x10000 is
            // 0xF600: the top ten bits 0x3D give 0xD83D, the low ten bits 0x200 give 0xDE00.
            cp -= 0x10000;
            out.push_back(char16_t(0xD800 + (cp >> 10)));
            out.push_back(char16_t(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(char16_t(cp));
        }
    }
    return out;
}

std::string Utf16ToUtf8(const jchar* s, size_t n) {
    std::string out;
    out.reserve(n);
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        // A high surrogate counts only with a low one right after it; the i + 1 < n test keeps the
        // look-ahead inside the string. D83D DE00 gives 0x10000 + 0xF400 + 0x200 = U+1F600, and
        // the extra ++i consumes the second half.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = REPLACEMENT;  // a lone surrogate
        }
        eng::AppendUtf8(out, cp);
    }
    return out;
}

// The pending exception's text ("java.lang.IllegalStateException: ..."); clears it.
std::string TakeException(JNIEnv* env) {
    jthrowable ex = env->ExceptionOccurred();
    // Cleared before the exception is examined, since JNI forbids calls such as GetMethodID while
    // one is pending. The local reference in ex keeps the object alive.
    env->ExceptionClear();
    if (!ex) return "an exception";
    std::string what = "an exception";
    jclass cls = env->GetObjectClass(ex);
    jmethodID toString = cls ? env->GetMethodID(cls, "toString", "()Ljava/lang/String;") : nullptr;
    if (toString) {
        auto text = static_cast<jstring>(env->CallObjectMethod(ex, toString));
        // toString can throw as well; that second exception is dropped and the generic text stays.
        if (env->ExceptionCheck())
            env->ExceptionClear();
        else if (text)
            what = FromJavaString(env, text);
        if (text) env->DeleteLocalRef(text);
    } else {
        // A failed GetMethodID leaves its own exception pending, which would upset the caller's
        // next JNI call.
        env->ExceptionClear();
    }
    if (cls) env->DeleteLocalRef(cls);
    env->DeleteLocalRef(ex);
    return what;
}

// FindClass wants slashes where Java source has dots: "com.vudeve.UBridge" becomes
// "com/vudeve/UBridge".
std::string Slashed(std::string name) {
    for (char& c : name)
        if (c == '.') c = '/';
    return name;
}

// ---- messages from Java ----
struct MessageState {
    // Guards both target and pending, so a message is either posted or queued against one
    // consistent view of the target.
    std::mutex mutex;
    eng::Engine* target = nullptr;
    struct Pending {
        std::string object, method, arg;
    };
    std::vector<Pending> pending;
};
MessageState& Messages() {
    static MessageState s;
    return s;
}

// Keeps null apart from the empty string, which FromJavaString alone would merge; PostToGame drops
// null names and has to see them.
std::optional<std::string> OptionalString(JNIEnv* env, jstring s) {
    if (!s) return std::nullopt;
    return FromJavaString(env, s);
}

// Runs on whichever Java thread sent the message. Its parameters must agree with the descriptor
// string given in InstallBridge.
void JNICALL NativeSendMessage(JNIEnv* env, jclass, jstring object, jstring method, jstring arg) {
    PostToGame(OptionalString(env, object), OptionalString(env, method), OptionalString(env, arg));
}
}  // namespace

void JavaVm::Set(JavaVM* vm) {
    sVm = vm;
}

JavaVM* JavaVm::Get() {
    return sVm;
}

JNIEnv* JavaVm::Env() {
    JavaVM* vm = sVm;
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    jint r = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION_1_6);
    if (r == JNI_OK) return env;
    // Attaching only helps a detached thread; other results, such as an unsupported JNI version,
    // are final.
    if (r != JNI_EDETACHED) {
        Log::Error("JNI: GetEnv failed ({})", r);
        return nullptr;
    }
    // A daemon thread does not hold up DestroyJavaVM. The two branches below differ because
    // Android's jni.h declares the first parameter as JNIEnv** and the desktop one as void**.
    JavaVMAttachArgs attach{JNI_VERSION_1_6, const_cast<char*>("crumble-native"), nullptr};
#if defined(__ANDROID__)
    r = vm->AttachCurrentThreadAsDaemon(&env, &attach);
#else
    r = vm->AttachCurrentThreadAsDaemon(reinterpret_cast<void**>(&env), &attach);
#endif
    if (r != JNI_OK) {
        Log::Error("JNI: cannot attach this thread to the Java VM ({})", r);
        return nullptr;
    }
    tAttachment.vm = vm;
    return env;
}

jstring NewJavaString(JNIEnv* env, const std::string& utf8) {
    std::u16string u = Utf8ToUtf16(utf8);
    // Returns a local reference, or null with an exception pending. The explicit length lets
    // embedded zero characters through.
    return env->NewString(reinterpret_cast<const jchar*>(u.data()), jsize(u.size()));
}

std::string FromJavaString(JNIEnv* env, jstring s) {
    if (!s) return {};
    jsize n = env->GetStringLength(s);
    const jchar* chars = env->GetStringChars(s, nullptr);
    if (!chars) {
        env->ExceptionClear();
        return {};
    }
    std::string out = Utf16ToUtf8(chars, size_t(n));
    env->ReleaseStringChars(s, chars);
    return out;
}

// ---- JniClass ----

std::shared_ptr<JniClass> JniClass::Bind(const std::string& className) {
    JNIEnv* env = JavaVm::Env();
    if (!env) {
        Log::Error("JNI: no Java VM to find {} in", className);
        return nullptr;
    }
    jclass local = env->FindClass(Slashed(className).c_str());
    if (!local) {
        Log::Error("JNI: class {} not found ({})", className, TakeException(env));
        return nullptr;
    }
    // A local reference is valid only on this thread and for a limited time. The global one serves
    // calls from other threads and keeps the class loaded, which the cached method ids depend on.
    auto global = static_cast<jclass>(env->NewGlobalRef(local));
    env->DeleteLocalRef(local);
    if (!global) {
        Log::Error("JNI: no global reference for {}", className);
        return nullptr;
    }
    return std::shared_ptr<JniClass>(new JniClass(className, global));
}

JniClass::~JniClass() {
    if (JNIEnv* env = JavaVm::Env(); env && mClass) env->DeleteGlobalRef(mClass);
}

jmethodID JniClass::Method(JNIEnv* env, const std::string& name, const std::string& descriptor) {
    std::lock_guard lock(mMutex);
    // The descriptor in the key keeps overloads apart. A null id is cached too, so a method Java
    // lacks is looked up once.
    std::string key = name + descriptor;
    if (auto it = mMethods.find(key); it != mMethods.end()) return it->second;
    jmethodID id = env->GetStaticMethodID(mClass, name.c_str(), descriptor.c_str());
    if (!id) env->ExceptionClear();  // NoSuchMethodError: the bridge reports it as missing
    mMethods[key] = id;
    return id;
}

std::optional<JValue> JniClass::CallStatic(const std::string& method, std::span<const JValue> args,
                                           JType resultType) {
    JNIEnv* env = JavaVm::Env();
    const std::string descriptor = eng::MethodDescriptor(args, resultType);
    if (!env) {
        Log::Error("JNI: no Java VM; {}.{}{} not called", mName, method, descriptor);
        // Answers the default instead of nullopt, which is reserved for a method that does not
        // exist.
        return JValue::DefaultOf(resultType);
    }
    jmethodID id = Method(env, method, descriptor);
    if (!id) return std::nullopt;

    // Every local reference of the call (argument strings, the result, an exception) lives
    // in this frame, so a thread that calls for hours never fills its reference table.
    if (env->PushLocalFrame(jint(args.size()) + 8) != 0) {
        Log::Error("JNI: no room for local references; {}.{}{} not called ({})", mName, method,
                   descriptor, TakeException(env));
        return JValue::DefaultOf(resultType);
    }
    std::vector<jvalue> values(args.size());
    for (size_t i = 0; i < args.size(); ++i) {
        const JValue& a = args[i];
        // Each case must fill the union member that the descriptor promises, because JNI reads the
        // array by the method's signature without checking it.
        switch (a.Type()) {
            case JType::Boolean:
                values[i].z = a.AsBool() ? JNI_TRUE : JNI_FALSE;
                break;
            case JType::Int:
                values[i].i = a.AsInt();
                break;
            case JType::Long:
                values[i].j = a.AsLong();
                break;
            case JType::Float:
                values[i].f = a.AsFloat();
                break;
            case JType::String:
                values[i].l = a.IsNull() ? nullptr : NewJavaString(env, *a.AsString());
                if (!a.IsNull() && !values[i].l) {
                    Log::Error("JNI: cannot make argument {} of {}.{}{} ({})", i, mName, method,
                               descriptor, TakeException(env));
                    // From the push onwards every return has to pop the frame.
                    env->PopLocalFrame(nullptr);
                    return JValue::DefaultOf(resultType);
                }
                break;
            case JType::Void:
                break;  // MethodDescriptor already refused it
        }
    }

    JValue out = JValue::DefaultOf(resultType);
    const jvalue* v = values.data();
    switch (resultType) {
        case JType::Void:
            env->CallStaticVoidMethodA(mClass, id, v);
            break;
        case JType::Boolean:
            out = JValue(env->CallStaticBooleanMethodA(mClass, id, v) == JNI_TRUE);
            break;
        case JType::Int:
            out = JValue(std::int32_t(env->CallStaticIntMethodA(mClass, id, v)));
            break;
        case JType::Long:
            out = JValue(std::int64_t(env->CallStaticLongMethodA(mClass, id, v)));
            break;
        case JType::Float:
            out = JValue(float(env->CallStaticFloatMethodA(mClass, id, v)));
            break;
        case JType::String: {
            // The string is converted only when nothing was thrown, as FromJavaString makes JNI
            // calls that are not allowed with an exception pending.
            auto s = static_cast<jstring>(env->CallStaticObjectMethodA(mClass, id, v));
            if (!env->ExceptionCheck())
                out = s ? JValue(FromJavaString(env, s)) : JValue::NullString();
            break;
        }
    }
    if (env->ExceptionCheck()) {
        Log::Error("JNI: {}.{}{} threw {}; answering the default", mName, method, descriptor,
                   TakeException(env));
        out = JValue::DefaultOf(resultType);
    }
    // Null means no reference is carried out of the frame; a string result has already been copied
    // into out.
    env->PopLocalFrame(nullptr);
    return out;
}

// ---- installation and messages ----

bool InstallBridge() {
    auto bridge = JniClass::Bind(UBRIDGE_CLASS);
    auto activity = JniClass::Bind(APP_ACTIVITY_CLASS);
    // Both classes are bound, and the native method registered, before the engine's bridge is
    // touched, so a failure leaves its registrations as they were.
    if (!bridge || !activity) return false;
    JNIEnv* env = JavaVm::Env();
    const JNINativeMethod natives[] = {
        {const_cast<char*>("nativeSendMessage"),
         const_cast<char*>("(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V"),
         reinterpret_cast<void*>(&NativeSendMessage)}};
    if (env->RegisterNatives(bridge->Handle(), natives, 1) != 0) {
        Log::Error("JNI: cannot register {}.nativeSendMessage ({})", UBRIDGE_CLASS,
                   TakeException(env));
        return false;
    }
    eng::NativeBridge::Register(bridge);
    eng::NativeBridge::Register(activity);
    return true;
}

void SetMessageTarget(eng::Engine* engine) {
    MessageState& m = Messages();
    // Held while the backlog is posted, so a message arriving from another thread cannot overtake
    // older ones. With a null engine the backlog is kept for the next target.
    std::lock_guard lock(m.mutex);
    m.target = engine;
    if (!engine) return;
    for (auto& p : m.pending)
        engine->PostMessage(std::move(p.object), std::move(p.method), std::move(p.arg));
    m.pending.clear();
}

void PostToGame(std::optional<std::string> object, std::optional<std::string> method,
                std::optional<std::string> arg) {
    // An empty method name is dropped like a null one, whereas an empty object name passes. With
    // both names null the log blames the object name.
    if (!object || !method || method->empty()) {
        Log::Error("UBridge.SendMessage({}, {}, {}): no {}; message dropped",
                   object ? *object : "null", method ? *method : "null", arg ? *arg : "null",
                   object ? "method name" : "object name");
        return;
    }
    MessageState& m = Messages();
    std::lock_guard lock(m.mutex);
    // A null argument arrives as the empty string: the receiving methods take a string.
    if (m.target)
        m.target->PostMessage(std::move(*object), std::move(*method), arg.value_or(""));
    else
        m.pending.push_back({std::move(*object), std::move(*method), arg.value_or("")});
}

}  // namespace crumble::jni
