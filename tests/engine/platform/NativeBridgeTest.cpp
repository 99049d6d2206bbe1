/*
 * Calls static methods of a platform class by name and checks what the call layer hands over and
 * gives back. The fixture registers a recording fake under a class name, and a handle with that
 * same name sends each call to it. The tests then read the result from three sides: the fake's
 * call list, an observer that receives the call as JSON, and the captured log. Registration and
 * observers are static state, so each test has to leave them clean for the next.
 */
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/RecordingNativeClass.h"

namespace {

using eng::JType;
using eng::JValue;

class NativeBridgeTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The name must equal the one given to mBridge below, because the name is the sole link
        // between handle and fake.
        mFake = std::make_shared<eng::RecordingNativeClass>("com.vudeve.UBridge");
        eng::NativeBridge::Register(mFake);
    }
    // The registry outlives the fixture, so without this the fake would still answer for its class
    // in later tests.
    void TearDown() override { eng::NativeBridge::Clear(); }
    std::shared_ptr<eng::RecordingNativeClass> mFake;
    // Built with the fixture, before SetUp registers the fake, so the tests rely on the class
    // being looked up after the handle is constructed.
    eng::NativeClassHandle mBridge{"com.vudeve.UBridge"};
};

// Turns argument types into names, so that one comparison covers both count and order and a
// mismatch prints readable text.
std::vector<std::string> TypesOf(const std::vector<JValue>& args) {
    std::vector<std::string> out;
    for (auto& a : args) out.push_back(eng::JTypeName(a.Type()));
    return out;
}

TEST_F(NativeBridgeTest, RecordsArgumentTypesAndValuesIncludingNullStrings) {
    std::vector<nlohmann::ordered_json> observed;
    // The observer writes to the local vector by reference, so it must be removed by this id
    // before the vector goes out of scope.
    int id = eng::NativeBridge::AddObserver(
        [&](const eng::NativeCall& c) { observed.push_back(c.ToJson()); });

    // A typed null pointer still selects the String argument type; a bare nullptr would carry no
    // such type.
    const char* noParams = nullptr;
    mBridge.CallStatic("AnalyticsCustom", "LevelStart", noParams);
    mBridge.CallStatic("ShowBanner", true, std::string("Banner"));
    mBridge.CallStatic("ShowGifAds", 10, -4, 0, 1.5f);
    // 2^40 does not fit in 32 bits, so a long narrowed to int on the way would arrive as 0 and
    // fail the check below.
    mBridge.CallStatic("ReportScoreToLeaderboard", std::int64_t{1} << 40, "board");
    mBridge.CallStatic("QuitApp");
    eng::NativeBridge::RemoveObserver(id);

    auto calls = mFake->Calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(TypesOf(calls[0].args), (std::vector<std::string>{"String", "String"}));
    // A null string keeps its String type and is told apart by IsNull, so the signature does not
    // depend on the value.
    EXPECT_TRUE(calls[0].args[1].IsNull());
    EXPECT_EQ(TypesOf(calls[1].args), (std::vector<std::string>{"boolean", "String"}));
    EXPECT_EQ(TypesOf(calls[2].args), (std::vector<std::string>{"int", "int", "int", "float"}));
    EXPECT_EQ(calls[2].args[1].AsInt(), -4);
    EXPECT_EQ(calls[3].args[0].AsLong(), std::int64_t{1} << 40);
    EXPECT_TRUE(calls[4].args.empty());
    // Each argument adds its code and the result type follows the bracket: three ints and a float
    // give IIIF, then V for void.
    EXPECT_EQ(eng::MethodDescriptor(calls[2].args, JType::Void), "(IIIF)V");
    // J stands for long and Z for boolean. The result type comes from the second parameter and not
    // from the recorded call, which asked for no result.
    EXPECT_EQ(eng::MethodDescriptor(calls[3].args, JType::Boolean), "(JLjava/lang/String;)Z");

    ASSERT_EQ(observed.size(), 5u);
    // The text comparison depends on ordered_json keeping keys in insertion order. A null string
    // is written as a JSON null, while a void result has no value key.
    EXPECT_EQ(
        observed[0].dump(),
        R"({"class":"com.vudeve.UBridge","method":"AnalyticsCustom","args":[{"type":"String","value":"LevelStart"},)"
        R"({"type":"String","value":null}],"result":{"type":"void"}})");
    EXPECT_EQ(observed[2]["args"][3].dump(), R"({"type":"float","value":1.5})");
}

TEST_F(NativeBridgeTest, AnswersFromTheTableWithTheAskedType) {
    mFake->SetResult("IsLeaderboardSupported", true);
    mFake->SetResult("GetAndroidSDKVersion", 33);
    mFake->SetResult("GetChannel", "OPPO");
    // Unlike a fixed result, a handler computes its answer from the arguments, so the two calls
    // below get true and then false.
    mFake->SetHandler("IsInterstitialAdAvailableForTag", [](const std::vector<JValue>& a) {
        return JValue(a[0].AsString() == "Interstitial");
    });

    EXPECT_TRUE(mBridge.CallStatic<bool>("IsLeaderboardSupported"));
    EXPECT_EQ(mBridge.CallStatic<std::int32_t>("GetAndroidSDKVersion"), 33);
    EXPECT_EQ(mBridge.CallStatic<std::string>("GetChannel"), "OPPO");
    EXPECT_TRUE(mBridge.CallStatic<bool>("IsInterstitialAdAvailableForTag", "Interstitial"));
    EXPECT_FALSE(mBridge.CallStatic<bool>("IsInterstitialAdAvailableForTag", "Other"));
    // Not in the table: the default of the asked type.
    EXPECT_FALSE(mBridge.CallStatic<bool>("IsNeedShowMoreGame"));
    // Asking for an optional string makes a missing answer visible as nullopt, where a plain
    // string gives an empty one.
    EXPECT_EQ(mBridge.CallStatic<std::optional<std::string>>("GetUDID"), std::nullopt);
    EXPECT_EQ(mFake->CallsTo("IsInterstitialAdAvailableForTag").size(), 2u);
    // The record holds the type the caller asked for, which is what the template argument of
    // CallStatic decides.
    EXPECT_EQ(mFake->CallsTo("GetChannel")[0].resultType, JType::String);
}

TEST_F(NativeBridgeTest, MissingClassMethodOrWrongResultTypeIsLoggedAndDefaults) {
    eng::LogCapture log;
    // In strict mode a method that is not in the table is logged as not found; the handle still
    // returns the default.
    mFake->SetStrict(true);
    mFake->SetResult("GetAndroidSDKVersion", "thirty-three");  // a String where an int is asked

    EXPECT_EQ(mBridge.CallStatic<std::int32_t>("GetAndroidSDKVersion"), 0);
    EXPECT_TRUE(log.Contains("answered a String"));
    EXPECT_FALSE(mBridge.CallStatic<bool>("NoSuchMethod", 1));
    // The logged signature is built from the call itself: one int argument and a bool result give
    // (I)Z.
    EXPECT_TRUE(log.Contains("com.vudeve.UBridge.NoSuchMethod(I)Z not found"));

    // No class is registered under this name, so the call has to fall back to the default before
    // any fake is involved.
    eng::NativeClassHandle activity("com.vudeve.AppActivity");
    EXPECT_FALSE(activity.IsAvailable());
    EXPECT_EQ(activity.CallStatic<std::string>("Anything"), "");
    EXPECT_TRUE(log.Contains("class com.vudeve.AppActivity not found"));
}

}  // namespace
