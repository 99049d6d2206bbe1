// The phone's native side proven inside a real JVM: the game's facade calls go through the JNI
// bridge into our Java classes (android/), which record what the JVM entered (method name and
// descriptor read from the Java stack, values with their Java types); messages sent from Java
// threads come back on the game's main thread, in order.

#include <gtest/gtest.h>
#include <jni.h>

#include <cstdarg>
#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <thread>

#include "engine/audio/AudioListener.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"
#include "native/android/JniBridge.h"
#include "native/desktop/DesktopBridge.h"

using crumble::GameApplication;
using crumble::VX::AnalyticsMap;
using crumble::VX::VXApplication;
namespace jni = crumble::jni;

#if defined(__SANITIZE_ADDRESS__)
// HotSpot faults on purpose (implicit null checks, safepoint polls) and handles SIGSEGV
// itself: let its handler replace the sanitizer's in this binary.
extern "C" const char* __asan_default_options() {
    // The sanitizer's runtime calls this function while it starts, before main, so the setting is
    // in force before the VM is made.
    return "allow_user_segv_handler=1";
}
#endif

namespace {

// Everything the JVM printed (-Xcheck:jni warnings included).
std::mutex sJvmOutMutex;
// Guarded by sJvmOutMutex, because the VM may print from threads other than the test's.
std::string sJvmOut;
// Takes the place of vfprintf inside the VM. vsnprintf returns the length it wanted to write, not
// what fitted, so the count is held to the buffer: a text of 3000 characters appends 2047. A
// negative result is a formatting error and appends nothing.
jint JNICALL JvmPrint(FILE*, const char* format, va_list args) {
    char buf[2048];
    int n = std::vsnprintf(buf, sizeof buf, format, args);
    std::lock_guard lock(sJvmOutMutex);
    sJvmOut.append(buf, n < 0 ? 0 : std::min<size_t>(size_t(n), sizeof buf - 1));
    return n;
}
// Takes the text and leaves the buffer empty, so each check sees what was printed since the last
// take. The swap happens under the lock, and no output is lost between reading and clearing.
std::string TakeJvmOutput() {
    std::lock_guard lock(sJvmOutMutex);
    return std::exchange(sJvmOut, {}).substr(0, 600);  // the first faults say enough
}

// One VM for the whole process (a VM cannot be made twice in one process).
JNIEnv* Vm() {
    // Made on the first call and then kept, a failure included: if creation fails, later calls
    // return the same null and SetUp stops at its first assertion. A JNIEnv belongs to the thread
    // that got it, so this pointer must not be used from the worker or Java threads.
    static JNIEnv* env = [] {
        // The options hold bare pointers into this string, so it has to live until
        // JNI_CreateJavaVM has returned.
        std::string cp = std::string("-Djava.class.path=") + CRUMBLE_JAVA_CLASSPATH;
        JavaVMOption options[] = {
            {const_cast<char*>(cp.c_str()), nullptr},
            {const_cast<char*>("-Xcheck:jni"), nullptr},
            {const_cast<char*>("-Xss2m"), nullptr},
            {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&JvmPrint)}};
        // JNI_FALSE means an option the VM does not know makes creation fail instead of being
        // skipped, so a run without -Xcheck:jni cannot pass unnoticed.
        JavaVMInitArgs args{JNI_VERSION_1_6, int(std::size(options)), options, JNI_FALSE};
        JavaVM* vm = nullptr;
        JNIEnv* e = nullptr;
        if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&e), &args) != JNI_OK)
            return (JNIEnv*)nullptr;
        // The bridge needs the VM to get an environment for other threads. It is set here, ahead
        // of InstallBridge in SetUp.
        jni::JavaVm::Set(vm);
        return e;
    }();
    return env;
}

// Static calls on the test probe, outside the bridge under test.
class Probe {
public:
    // A missing class leaves mClass null, and Ok() has to be asked before the other methods are
    // used. The class is held as a local reference, which ties a Probe to the thread of the given
    // environment.
    explicit Probe(JNIEnv* env) : mEnv(env) {
        mClass = env->FindClass("com/vudeve/probe/CallRecorder");
    }
    bool Ok() const { return mClass != nullptr; }
    void Install() { Void("install", "()V"); }
    // Sets what the Java method will return, written as text whatever its type: "true" for a
    // boolean, "34" for an int, and "null" for a null string. NewStringUTF reads modified UTF-8,
    // which agrees with UTF-8 for the values used here, "é" included, but not for characters
    // beyond the BMP; those need jni::NewJavaString, as in Strings().
    void Answer(const char* method, const char* value) {
        jstring m = mEnv->NewStringUTF(method), v = mEnv->NewStringUTF(value);
        Void("answer", "(Ljava/lang/String;Ljava/lang/String;)V", m, v);
        mEnv->DeleteLocalRef(m);
        mEnv->DeleteLocalRef(v);
    }
    // Arms one Java method to throw when the bridge calls it. The exception then passes through
    // the bridge under test, not through Void().
    void ThrowOn(const char* method) {
        jstring m = mEnv->NewStringUTF(method);
        Void("throwOn", "(Ljava/lang/String;)V", m);
        mEnv->DeleteLocalRef(m);
    }
    // Arms replies ahead of the call: when the bridge later enters the named method, a Java thread
    // sends them. They are written "method|argument", without the object name that SendFromThread
    // needs. Call JoinReplies before stepping the world, or a frame may run before they have been
    // queued.
    void ReplyFromThread(const char* method, const std::vector<std::string>& messages) {
        jstring m = mEnv->NewStringUTF(method);
        jobjectArray a = Strings(messages);
        Void("replyFromThread", "(Ljava/lang/String;[Ljava/lang/String;)V", m, a);
        mEnv->DeleteLocalRef(m);
        mEnv->DeleteLocalRef(a);
    }
    // Messages are written "object|method|argument". The tests run a frame right after this and
    // expect every message in it, so the Java side has to have finished sending when the call
    // returns.
    void SendFromThread(const std::vector<std::string>& messages) {
        jobjectArray a = Strings(messages);
        Void("sendFromThread", "([Ljava/lang/String;)V", a);
        mEnv->DeleteLocalRef(a);
    }
    void JoinReplies() { Void("joinReplies", "()V"); }
    std::vector<std::string> TakeCalls() { return Take("takeCalls"); }
    std::vector<std::string> TakeThreads() { return Take("takeThreads"); }

private:
    // The arguments pass through C varargs, where nothing checks them against sig: they must be
    // JNI types in the order the descriptor gives. The assertion leaves this helper but not the
    // test that called it.
    template <class... A>
    void Void(const char* name, const char* sig, A... a) {
        jmethodID id = mEnv->GetStaticMethodID(mClass, name, sig);
        ASSERT_NE(id, nullptr) << name;
        mEnv->CallStaticVoidMethod(mClass, id, a...);
        if (mEnv->ExceptionCheck()) {
            // Printing the exception also clears it. Left pending, it would make most later JNI
            // calls on this thread invalid.
            mEnv->ExceptionDescribe();
            ADD_FAILURE() << "probe " << name << " threw";
        }
    }
    // Returns a local reference the caller must delete. Each element's own reference is dropped
    // inside the loop, since the array keeps the string alive; otherwise a list of 301 messages
    // would leave 301 references behind. NewJavaString is used because the messages hold emoji.
    jobjectArray Strings(const std::vector<std::string>& v) {
        jclass string = mEnv->FindClass("java/lang/String");
        jobjectArray a = mEnv->NewObjectArray(jsize(v.size()), string, nullptr);
        for (size_t i = 0; i < v.size(); ++i) {
            jstring s = jni::NewJavaString(mEnv, v[i]);
            mEnv->SetObjectArrayElement(a, jsize(i), s);
            mEnv->DeleteLocalRef(s);
        }
        mEnv->DeleteLocalRef(string);
        return a;
    }
    // Copies a Java string array into C++ strings. An exception gives an empty list and a test
    // failure; a null array gives an empty list and no failure.
    std::vector<std::string> Take(const char* name) {
        std::vector<std::string> out;
        jmethodID id = mEnv->GetStaticMethodID(mClass, name, "()[Ljava/lang/String;");
        auto a = static_cast<jobjectArray>(mEnv->CallStaticObjectMethod(mClass, id));
        if (mEnv->ExceptionCheck()) {
            mEnv->ExceptionDescribe();
            ADD_FAILURE() << "probe " << name << " threw";
            return out;
        }
        for (jsize i = 0; a && i < mEnv->GetArrayLength(a); ++i) {
            auto s = static_cast<jstring>(mEnv->GetObjectArrayElement(a, i));
            out.push_back(jni::FromJavaString(mEnv, s));
            mEnv->DeleteLocalRef(s);
        }
        if (a) mEnv->DeleteLocalRef(a);
        return out;
    }
    JNIEnv* mEnv;
    jclass mClass = nullptr;
};

struct Delivered {
    // Taken inside the delivery callback, so it names the thread that ran the callback rather than
    // the one that sent the message.
    std::thread::id thread;
    std::string object, method, arg;
};

class JniBridgeTest : public ::testing::Test {
protected:
    // The order matters. The recorder is installed before the bridge so that calls have somewhere
    // to go, and the engine is made the message target before the frame that flushes start-up.
    // What that frame caused is then thrown away, so a test begins with empty lists.
    void SetUp() override {
        env = Vm();
        ASSERT_NE(env, nullptr) << "JNI_CreateJavaVM failed";
        probe = std::make_unique<Probe>(env);
        ASSERT_TRUE(probe->Ok()) << "test classes missing from " << CRUMBLE_JAVA_CLASSPATH;
        probe->Install();
        ASSERT_TRUE(jni::InstallBridge());
        jni::SetMessageTarget(world.engine.get());
        // Journals each delivered message by capturing this fixture, so it must be unhooked before
        // the fixture goes.
        world.engine->onMessageDelivered = [this](const std::string& o, const std::string& m,
                                                  const std::string& a) {
            delivered.push_back({std::this_thread::get_id(), o, m, a});
        };
        app = GameApplication::Instance();
        world.Frame();
        probe->TakeCalls();  // start-up's own calls (log-in) are not this test's
        probe->TakeThreads();
        TakeJvmOutput();
    }
    // GoogleTest runs this even when SetUp stopped at a fatal assertion. The bridge outlives the
    // test, so it must let go of the engine before world is destroyed.
    void TearDown() override {
        jni::SetMessageTarget(nullptr);
        if (world.engine) world.engine->onMessageDelivered = nullptr;
    }

    // Members are destroyed in reverse order, so delivered goes before world. The callback that
    // writes to it is cleared in TearDown for that reason.
    gametest::GameWorld world;
    JNIEnv* env = nullptr;
    std::unique_ptr<Probe> probe;
    GameApplication* app = nullptr;
    std::vector<Delivered> delivered;
};

}  // namespace

// Table-driven: each case arms the Java answers, makes one facade call, then compares the printed
// result and the lines Java recorded, in order. The lines prove name, overload, argument types and
// values together.
TEST_F(JniBridgeTest, EveryCallOfTheTableReachesJavaWithItsSignatureAndValues) {
    using T = VXApplication::TapticImpactType;
    // Set ahead of the cases, as the first one expects ShowBanner to enter Java.
    app->CanShowBannerRemote = true;
    std::string shared;
    struct Case {
        const char* name;
        // Methods without an answer here return the recorder's own default; "feedback shown"
        // relies on that being false.
        std::vector<std::pair<const char*, const char*>> answers;  // Java method -> answer
        std::function<std::string()> call;                         // the facade's result, printed
        // One line per call entered, in call order: name and descriptor, then a space and each
        // value. Strings are quoted and null is bare, so an empty string reads "" and cannot be
        // mistaken for null.
        std::vector<std::string> java;                             // what Java saw
        // Empty by default, so cases whose facade call returns nothing can leave it out.
        std::string result = "";
    };
    auto b = [](bool v) { return std::string(v ? "true" : "false"); };
    const Case cases[] = {
        {"banner",
         {},
         [&] {
             app->ShowBanner(false, "Top");
             return "";
         },
         {R"(ShowBanner(ZLjava/lang/String;)V false "Top")"}},
        {"banner, no remote switch",
         {},
         [&] {
             app->ShowBannerNoRemote(true);
             return "";
         },
         {R"(ShowBanner(ZLjava/lang/String;)V true "Banner")"}},
        {"hide banner",
         {},
         [&] {
             app->HideBanner();
             return "";
         },
         {"HideBanner()V"}},
        {"interstitial",
         {{"IsInterstitialAdAvailableForTag", "true"}},
         [&] {
             // With availability answered "true", the facade asks first and shows second; both
             // lines are expected, in that order and with the same tag.
             app->ShowInterstitialAd();
             return "";
         },
         {R"(IsInterstitialAdAvailableForTag(Ljava/lang/String;)Z "Interstitial")",
          R"(ShowInterstitialAdForTag(Ljava/lang/String;)V "Interstitial")"}},
        {"static interstitial",
         {{"IsStaticInterstitialAdAvailableForTag", "true"}},
         [&] {
             app->ShowStaticInterstitialAdForTag("Pause");
             return "";
         },
         {R"(IsStaticInterstitialAdAvailableForTag(Ljava/lang/String;)Z "Pause")",
          R"(ShowStaticInterstitialAdForTag(Ljava/lang/String;)V "Pause")"}},
        {"rewarded availability",
         {{"IsIncentivizedAdAvailableForTag", "true"}},
         [&] { return b(app->IsIncentivizedAdAvailable()); },
         {R"(IsIncentivizedAdAvailableForTag(Ljava/lang/String;)Z "")"},
         "true"},
        {"rewarded",
         {},
         [&] {
             // A rewarded show goes straight to Java: no availability question is recorded before
             // it, and its tag is empty.
             app->ShowIncentivizedAd([](bool) {});
             return "";
         },
         {R"(ShowIncentivizedAdForTag(Ljava/lang/String;)V "")"}},
        {"gif ads",
         {},
         [&] {
             // The mix of a negative int and a float shows that each value keeps its place and
             // type. 0.5 is exact in binary, so it prints unchanged.
             app->ShowGifAds(-1, 2, 90, 0.5f);
             return "";
         },
         {"ShowGifAds(IIIF)V -1 2 90 0.5"}},
        {"hide gif ads",
         {},
         [&] {
             app->HideGifAds();
             return "";
         },
         {"HideGifAds()V"}},
        {"e-mail",
         {},
         [&] {
             app->SendEmail("Hi", "a@b.c", "line\nnext");
             return "";
         },
         {"SendEmail(Ljava/lang/String;Ljava/lang/String;Ljava/lang/String;)V \"Hi\" \"a@b.c\" "
          "\"line\nnext\""}},
        {"quit",
         {},
         [&] {
             app->QuitApp();
             return "";
         },
         {"QuitApp()V"}},
        {"rate",
         {},
         [&] {
             app->RateByUrl();
             return "";
         },
         {"RateByUrl()V"}},
        {"haptics",
         {},
         [&] {
             // Enums cross as plain ints, and Medium is 1 on the Java side. Reordering the enum
             // would change what the phone does.
             app->TapticImpact(T::Medium);
             return "";
         },
         {"TapticImpact(I)V 1"}},
        {"share",
         {},
         [&] {
             // Just the image path crosses; the text argument does not reach Java.
             app->Share("text", "/data/temp_share_image.png");
             return "";
         },
         {R"(Share(Ljava/lang/String;)V "/data/temp_share_image.png")"}},
        {"share image",
         {},
         [&] {
             // The callback stays on the game's side: the descriptor has two strings, and a result
             // would come back as a message.
             app->FBShareImage("#crumble", "/i.png", [&](const std::string& r) { shared = r; });
             return "";
         },
         {R"(FBShareImage(Ljava/lang/String;Ljava/lang/String;)V "#crumble" "/i.png")"}},
        {"share text",
         {},
         [&] {
             app->FBShareText("Stone 7 ☆", "#crumble", [&](const std::string& r) { shared = r; });
             return "";
         },
         {R"(FBShareText(Ljava/lang/String;Ljava/lang/String;)V "Stone 7 ☆" "#crumble")"}},
        {"analytics map",
         {},
         [&] {
             AnalyticsMap m;
             // The map is flattened into one string of alternating keys and values, in the order
             // added, with the boolean spelled "True": type=finish and won=true become
             // "type,finish,won,True".
             m.Add("type", "finish").Add("won", true);
             app->AnalyticsCustom("interstitial", &m);
             return "";
         },
         {R"(AnalyticsCustom(Ljava/lang/String;Ljava/lang/String;)V "interstitial" "type,finish,won,True")"}},
        {"analytics, no map is null",
         {},
         [&] {
             // Without a map the second argument is a Java null, not an empty string.
             app->AnalyticsCustom("AdImpression");
             return "";
         },
         {R"(AnalyticsCustom(Ljava/lang/String;Ljava/lang/String;)V "AdImpression" null)"}},
        {"analytics single",
         {},
         [&] {
             // The number crosses as text: the int 12 becomes the string "12".
             app->AnalyticsCustomSingleParam("p", 12);
             return "";
         },
         {R"(AnalyticsCustomSingleParam(Ljava/lang/String;Ljava/lang/String;)V "p" "12")"}},
        {"level start",
         {},
         [&] {
             app->UmengLevelStart("3");
             return "";
         },
         {R"(UmengLevelStart(Ljava/lang/String;)V "3")"}},
        {"level fail",
         {},
         [&] {
             app->UmengLevelFail("3");
             return "";
         },
         {R"(UmengLevelFail(Ljava/lang/String;)V "3")"}},
        {"level fail, score",
         {},
         [&] {
             // The score selects the Java overload with the extra int, so the descriptor differs
             // from the case above although the name is the same.
             app->UmengLevelFail("3", -7);
             return "";
         },
         {R"(UmengLevelFail(Ljava/lang/String;I)V "3" -7)"}},
        {"level finish",
         {},
         [&] {
             app->UmengLevelFinish("4");
             return "";
         },
         {R"(UmengLevelFinish(Ljava/lang/String;)V "4")"}},
        {"level finish, score",
         {},
         [&] {
             // The largest 32-bit int, to show that nothing on the way widens, wraps or rounds it.
             app->UmengLevelFinish("4", 2147483647);
             return "";
         },
         {R"(UmengLevelFinish(Ljava/lang/String;I)V "4" 2147483647)"}},
        {"user level",
         {},
         [&] {
             app->UmengSetUserLevel(9);
             return "";
         },
         {"UmengSetUserLevel(I)V 9"}},
        {"tracking",
         {},
         [&] {
             app->ReYunTrackEvent("open");
             return "";
         },
         {R"(ReYunTrackEvent(Ljava/lang/String;)V "open")"}},
        {"reminder permission",
         {},
         [&] {
             app->RegisterLocalNotification();
             return "";
         },
         {"RegisterLocalNotification()V"}},
        {"reminder",
         {},
         [&] {
             // 3600.5 is exact as a float, so the printed value can be compared as text. The emoji
             // lies beyond the BMP and becomes a surrogate pair in Java.
             app->AddLocalNotification("Come back 🎁", 3600.5f);
             return "";
         },
         {R"(AddLocalNotification(Ljava/lang/String;F)V "Come back 🎁" 3600.5)"}},
        {"clear reminders",
         {},
         [&] {
             app->ClearAllLocalNotifications();
             return "";
         },
         {"ClearAllLocalNotifications()V"}},
        {"channel",
         {{"GetChannel", "OPPO"}},
         [&] { return std::to_string(int(app->channel())); },
         {"GetChannel()Ljava/lang/String;"},
         "2"},
        {"device id",
         {{"GetUDID", "dev-42-é"}},
         [&] { return app->udid(); },
         {"GetUDID()Ljava/lang/String;"},
         "dev-42-é"},
        {"device id, null",
         {{"GetUDID", "null"}},
         [&] { return "[" + app->udid() + "]"; },
         {"GetUDID()Ljava/lang/String;"},
         "[]"},
        {"log-in",
         {},
         [&] {
             app->Login();
             return "";
         },
         {"Login()V"}},
        {"leaderboard",
         {{"IsLeaderboardSupported", "true"}},
         [&] { return b(app->leaderboardSupported()); },
         {"IsLeaderboardSupported()Z"},
         "true"},
        {"score beyond int",
         {},
         [&] {
             // 2 to the 40th is 1099511627776, far beyond 32 bits. It arrives whole because the
             // descriptor has J, a Java long.
             app->ReportScoreToLeaderboard(std::int64_t(1) << 40, "best");
             return "";
         },
         {R"(ReportScoreToLeaderboard(JLjava/lang/String;)V 1099511627776 "best")"}},
        {"show leaderboard",
         {{"IsLeaderboardSupported", "true"}},
         [&] { return b(app->ShowLeaderboard()); },
         {"ShowLeaderboard()V", "IsLeaderboardSupported()Z"},
         "true"},
        {"achievements",
         {{"IsLeaderboardSupported", "false"}},
         [&] { return b(app->ShowAchievements()); },
         {"ShowAchievement()V", "IsLeaderboardSupported()Z"},
         "false"},
        {"achievement",
         {{"IsLeaderboardSupported", "true"}},
         [&] { return b(app->ReportAchievement(5, "first")); },
         {R"(ReportAchievement(JLjava/lang/String;)V 5 "first")", "IsLeaderboardSupported()Z"},
         "true"},
        {"more games",
         {{"IsNeedShowMoreGame", "true"}},
         [&] { return b(app->IsNeedShowMoreGame()); },
         {"IsNeedShowMoreGame()Z"},
         "true"},
        {"more games click",
         {},
         [&] {
             app->MoreGameClick();
             return "";
         },
         {"MoreGameClick()V"}},
        {"privacy shown",
         {{"IsNeedShowPrivacy", "true"}},
         [&] { return b(app->IsNeedShowPrivacy()); },
         {"IsNeedShowPrivacy()Z"},
         "true"},
        {"feedback shown",
         {},
         [&] { return b(app->IsNeedShowFeedBack()); },
         {"IsNeedShowFeedBack()Z"},
         "false"},
        {"feedback page",
         {},
         [&] {
             // Feedback crosses as the int 3.
             app->ShowPrivacy(VXApplication::PrivacyType::Feedback);
             return "";
         },
         {"ShowPrivacy(I)V 3"}},
        {"system version",
         {{"GetAndroidSDKVersion", "34"}},
         [&] { return std::to_string(app->GetSystemVersion()); },
         {"GetAndroidSDKVersion()I"},
         "34"},
    };
    // Signatures without their values, gathered over the whole table for the coverage check after
    // the loop.
    std::set<std::string> reached;
    size_t javaCalls = 0;
    for (const Case& c : cases) {
        // Each case starts from a fresh Install and arms its answers after it, so one case's
        // answers are not relied on by the next.
        probe->Install();
        for (auto& [m, v] : c.answers) probe->Answer(m, v);
        EXPECT_EQ(c.call(), c.result) << c.name;
        auto java = probe->TakeCalls();
        EXPECT_EQ(java, c.java) << c.name;
        // Cuts at the first space: "ShowGifAds(IIIF)V -1 2 90 0.5" becomes "ShowGifAds(IIIF)V". A
        // call without arguments has no space, and substr then keeps the whole line.
        for (auto& line : java) reached.insert(line.substr(0, line.find(' ')));
        javaCalls += java.size();
    }
    // Every method the desktop side implements for the table was entered in Java.
    auto table = crumble::desktop::DesktopBridge::Instance()->Signatures();
    // The sets must be equal, so the check works both ways: a desktop method with no case here
    // fails, and so does a Java method the desktop lacks. A method added to the bridge needs a
    // case in this table.
    EXPECT_EQ(reached, std::set<std::string>(table.begin(), table.end()));
    std::printf(
        "[ JNI      ] %zu facade operations, %zu Java calls checked (method, descriptor, "
        "values), %zu of %zu bridge methods\n",
        std::size(cases), javaCalls, reached.size(), table.size());
    // Asked once at the end, so a fault raised by any of the cases shows up here.
    EXPECT_EQ(TakeJvmOutput(), "") << "-Xcheck:jni found faults";
}

TEST_F(JniBridgeTest, NullStringsExceptionsAndMissingMethodsAreHandled) {
    eng::NativeClassHandle bridge(jni::UBRIDGE_CLASS);
    eng::LogCapture log;
    // A bare nullptr still has to resolve to the String overload, and Java must see null rather
    // than "".
    bridge.CallStatic("Share", nullptr);
    EXPECT_EQ(probe->TakeCalls(), std::vector<std::string>{"Share(Ljava/lang/String;)V null"});

    // A Java exception is cleared and logged; the caller gets the default and the next call works.
    probe->ThrowOn("GetChannel");
    // An optional return type tells "no value" apart from an empty string.
    EXPECT_EQ(bridge.CallStatic<std::optional<std::string>>("GetChannel"), std::nullopt);
    EXPECT_TRUE(
        log.Contains("com.vudeve.UBridge.GetChannel()Ljava/lang/String; threw "
                     "java.lang.IllegalStateException: probe failure in GetChannel"));
    probe->Answer("GetChannel", "vivo");
    // Had the exception stayed pending in the environment, this call could not have gone through.
    EXPECT_EQ(bridge.CallStatic<std::string>("GetChannel"), "vivo");

    // A wrong argument type is a method Java does not have: logged, default, nothing entered.
    EXPECT_FALSE(bridge.CallStatic<bool>("IsNeedShowPrivacy", 1));
    // The descriptor is built from the C++ argument and return types: an int argument and a bool
    // result give (I)Z, while Java has ()Z.
    EXPECT_TRUE(log.Contains("Native method com.vudeve.UBridge.IsNeedShowPrivacy(I)Z not found"));
    EXPECT_EQ(probe->TakeCalls().size(), 2u);  // the two GetChannel calls only

    // The activity is bound, as the game binds it, though no call goes to it.
    EXPECT_TRUE(eng::NativeClassHandle(jni::APP_ACTIVITY_CLASS).IsAvailable());
    EXPECT_EQ(TakeJvmOutput(), "") << "-Xcheck:jni found faults";
}

// Calls the bridge from a plain C++ thread that the VM has never seen, which has no environment
// until it is attached.
TEST_F(JniBridgeTest, AThreadNotKnownToJavaIsAttachedAndFreesItsLocalReferences) {
    // Thousands of calls with strings in and out: without per-call frames the attached
    // thread's local references would pile up, and -Xcheck:jni says so.
    probe->Answer("GetUDID", "device");
    std::string last;
    std::thread worker([&] {
        eng::NativeClassHandle bridge(jni::UBRIDGE_CLASS);
        // Two calls per round, so 2000 rounds leave 4000 recorded lines. Round i writes its event
        // at index 2i, which puts "e1999" at 3998.
        for (int i = 0; i < 2000; ++i) {
            bridge.CallStatic("ReYunTrackEvent", "e" + std::to_string(i));
            last = bridge.CallStatic<std::string>("GetUDID");
        }
    });
    // After the join the worker's writes to last are visible here, so the string needs no lock.
    worker.join();
    EXPECT_EQ(last, "device");
    auto calls = probe->TakeCalls();
    ASSERT_EQ(calls.size(), 4000u);
    EXPECT_EQ(calls[3998], R"(ReYunTrackEvent(Ljava/lang/String;)V "e1999")");
    auto threads = probe->TakeThreads();
    // The name Java gives the attached thread, which tells it apart from the VM's own threads.
    EXPECT_EQ(threads.front(), "crumble-native");
    EXPECT_EQ(TakeJvmOutput(), "") << "-Xcheck:jni found faults";
}

// Sends 301 messages from a Java thread. They must wait in a queue until a frame, then arrive in
// sending order on the thread that runs the frame.
TEST_F(JniBridgeTest, MessagesFromAJavaThreadArriveOnTheMainThreadInOrder) {
    std::vector<std::string> sent;
    for (int i = 0; i < 300; ++i)
        sent.push_back("__vxapplication__|callback_didClickAdWithTag|ad-" + std::to_string(i));
    // Chinese text and an emoji check that the argument survives the trip through a Java string.
    sent.push_back("__vxapplication__|callback_fbShareResult|分享 ok 😀");
    probe->SendFromThread(sent);
    EXPECT_TRUE(delivered.empty()) << "messages wait for the next frame";
    world.Frame();
    // Fatal on a mismatch, because the loop below indexes by position.
    ASSERT_EQ(delivered.size(), sent.size());
    for (size_t i = 0; i < 300; ++i) {
        EXPECT_EQ(delivered[i].thread, std::this_thread::get_id());
        EXPECT_EQ(delivered[i].arg, "ad-" + std::to_string(i));
    }
    EXPECT_EQ(delivered.back().method, "callback_fbShareResult");
    EXPECT_EQ(delivered.back().arg, "分享 ok 😀");
    std::printf(
        "[ JNI      ] %zu messages from a Java thread delivered on the main thread in order\n",
        delivered.size());

    // Garbage from Java: logged, dropped, and the game goes on.
    eng::LogCapture log;
    // Emptied so that the count below covers just the two malformed messages.
    delivered.clear();
    // The first has an empty object name and is still delivered, to nobody. The second has an
    // empty method name and is the one dropped with a log line.
    probe->SendFromThread({"|callback_didClickAdWithTag|x", "__vxapplication__||y"});
    world.Frame();
    EXPECT_TRUE(log.Contains("message dropped"));
    ASSERT_EQ(delivered.size(), 1u);  // an empty object name is a name; it reaches nobody
    EXPECT_EQ(delivered[0].object, "");
}

// Follows one reward from the show call, through messages queued by a Java thread, to the
// callback. The second half covers an ad that closes without saying whether it was watched.
TEST_F(JniBridgeTest, ARewardedVideoPlayedByJavaPaysOutThroughTheMessages) {
    // The phone's SDK answers the show call from its own thread: shown, rewarded, closed.
    probe->ReplyFromThread("ShowIncentivizedAdForTag",
                           {"callback_didShowAdWithTag|", "callback_didCompleteAdWithTag|",
                            "callback_didHideAdWithTag|"});
    std::vector<bool> results;
    app->ShowIncentivizedAd([&](bool ok) { results.push_back(ok); });
    // Waits for the Java thread to finish, so its messages are surely queued. The result must
    // still be empty, as nothing is delivered until a frame runs.
    probe->JoinReplies();
    EXPECT_TRUE(results.empty());
    world.Frame();
    EXPECT_EQ(results, std::vector<bool>{true});
    // Whatever the ad did to the sound, the volume must be back at full once it has closed.
    EXPECT_EQ(eng::AudioListener::GlobalVolume(), 1.0f);

    // Shown and closed with no verdict: the game waits its two seconds, then pays nothing.
    probe->ReplyFromThread("ShowIncentivizedAdForTag",
                           {"callback_didShowAdWithTag|v2", "callback_didHideAdWithTag|v2"});
    app->ShowIncentivizedAd([&](bool ok) { results.push_back(ok); });
    probe->JoinReplies();
    // 1.9 s is just short of the two-second wait, so the list still holds the first ad's result
    // alone. The next 0.2 s brings the total to 2.1 s and the unpaid answer.
    world.Run(1.9);
    EXPECT_EQ(results.size(), 1u);
    world.Run(0.2);
    EXPECT_EQ(results, (std::vector<bool>{true, false}));
}

// With no target set, messages must be kept rather than dropped, and later ones must queue behind
// them.
TEST_F(JniBridgeTest, MessagesBeforeTheGameListensWaitAndKeepTheirOrder) {
    jni::SetMessageTarget(nullptr);  // an SDK that answers before the first scene
    probe->SendFromThread({"__vxapplication__|callback_didClickAdWithTag|early-1",
                           "__vxapplication__|callback_didClickAdWithTag|early-2"});
    // A frame without a target must neither deliver the two messages nor lose them.
    world.Frame();
    EXPECT_TRUE(delivered.empty());
    jni::SetMessageTarget(world.engine.get());
    // Sent after the target is back but before the next frame, so old and new messages come out
    // together and their order can be compared.
    probe->SendFromThread({"__vxapplication__|callback_didClickAdWithTag|late"});
    world.Frame();
    std::vector<std::string> args;
    for (auto& d : delivered) args.push_back(d.arg);
    EXPECT_EQ(args, (std::vector<std::string>{"early-1", "early-2", "late"}));
}

// The table pins how many U+FFFD each kind of damage gives: a cut three-byte character yields two,
// while the overlong slash and the encoded surrogate yield one each. The literal with "b" is split
// because a hex escape would otherwise swallow the letter and read as \xffb.
TEST_F(JniBridgeTest, BrokenTextCrossesAsReplacementCharacters) {
    // Game to Java: bytes that are not UTF-8 become U+FFFD; good characters stay.
    const std::pair<std::string, std::u16string> toJava[] = {
        {"plain", u"plain"},
        {"a\xff"
         "b",
         u"a\uFFFD"
         "b"},
        {"\xc0\xaf", u"\uFFFD"},              // an overlong "/", one sequence
        {"x\xe4\xb8", u"x\uFFFD\uFFFD"},      // cut inside a character
        {"\xed\xa0\x80", u"\uFFFD"},          // a surrogate spelled in UTF-8
        {"\xf0\x9f\x98\x80", u"\U0001F600"},  // beyond the BMP: a surrogate pair
    };
    for (auto& [utf8, expected] : toJava) {
        jstring s = jni::NewJavaString(env, utf8);
        ASSERT_NE(s, nullptr);
        // GetStringLength counts UTF-16 units, not characters, so U+1F600 needs two.
        // GetStringRegion copies exactly that many and adds no terminator.
        std::u16string got(size_t(env->GetStringLength(s)), u'\0');
        env->GetStringRegion(s, 0, jsize(got.size()), reinterpret_cast<jchar*>(got.data()));
        EXPECT_TRUE(got == expected) << "from " << testing::PrintToString(utf8);
        env->DeleteLocalRef(s);
    }
    // Java to game: a lone surrogate becomes U+FFFD, a pair one character.
    const jchar lone[] = {'a', 0xD800, 'b', 0xDE00};
    // D83D and DE00 combine to U+1F600. In the array above, D800 is followed by a letter and DE00
    // has no high half before it, so neither finds a partner.
    const jchar pair[] = {0xD83D, 0xDE00};
    jstring a = env->NewString(lone, 4), b = env->NewString(pair, 2);
    // Each lone half becomes the three bytes EF BF BD, and the letters around it are kept.
    EXPECT_EQ(jni::FromJavaString(env, a),
              "a\xef\xbf\xbd"
              "b\xef\xbf\xbd");
    EXPECT_EQ(jni::FromJavaString(env, b), "\xf0\x9f\x98\x80");
    env->DeleteLocalRef(a);
    env->DeleteLocalRef(b);
}
