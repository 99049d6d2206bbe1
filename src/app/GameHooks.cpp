#include "app/GameHooks.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Paths.h"
#include "engine/runner/EventLog.h"
#include "game/bot/AutoPlayer.h"
#include "game/config/StringTemplate.h"
#include "game/core/GameApplication.h"
#include "game/promo/VXMoreGame.h"
#include "native/desktop/DesktopBridge.h"

namespace crumble {

namespace {
struct Observers {
    int nativeCalls = -1;
    int analytics = -1;
    int analyticsFile = -1;
};
Observers& Installed() {
    static Observers o;
    return o;
}
std::string& ContentServerOverride() {
    static std::string url;
    return url;
}
}  // namespace

void SetContentServerOverride(std::string url) {
    ContentServerOverride() = std::move(url);
}

eng::RunnerHooks MakeRunnerHooks() {
    eng::RunnerHooks hooks;
    hooks.firstScene = "Application";
    // {"ads": {...}}: what the simulated native side answers from now on.
    hooks.scriptEvents["ads"] = {
        [](const nlohmann::json& v) { return desktop::DesktopBridge::CheckAdScript(v); },
        [](eng::Engine&, const nlohmann::json& v) {
            desktop::DesktopBridge::Instance()->ApplyAdScript(v);
        }};
    // {"native": [method, arg]}: a message from the native side to the root, as the phone
    // sends one (delivered at the start of the next frame).
    hooks.scriptEvents["native"] = {
        [](const nlohmann::json& v) { return desktop::DesktopBridge::CheckNativeMessageScript(v); },
        [](eng::Engine& e, const nlohmann::json& v) {
            e.PostMessage(VX::VXApplication::OBJECT_NAME, v[0].get<std::string>(),
                          v.size() > 1 ? v[1].get<std::string>() : std::string());
        }};
    hooks.setUp = [](eng::Engine&, const eng::RunOptions& opt) {
        // The runner has already pointed the data directory, language and remote settings
        // at what the flags say; the native side reads its settings from there.
        auto bridge = desktop::DesktopBridge::Instance();
        bridge->SetSettings(desktop::DesktopSettings::Load());
        bridge->SetTextSource(&StringTemplate::TextOf);
        desktop::DesktopBridge::Install();
        const auto& settings = bridge->Settings();
        eng::AppInfo::SetIdentifier(settings.packageId);
        VX::VXMoreGame::SetHostSetting(ContentServerOverride().empty() ? settings.contentServer
                                                                       : ContentServerOverride());
        eng::AppInfo::SetUrlOpener([](const std::string& url) {
            eng::EventLog::Write("open_url", {{"url", url}});
            desktop::DesktopBridge::Instance()->OpenPage("page", url);
        });

        // The phone build silences the engine log at start-up; --verbose keeps it. Log
        // sinks see every line either way (the runner counts errors through one).
        GameApplication::sSilenceLog = !opt.verbose;

        auto& o = Installed();
        o.nativeCalls = eng::NativeBridge::AddObserver([](const eng::NativeCall& call) {
            eng::EventLog::Write("native_call", call.ToJson());
        });
        o.analytics = eng::Analytics::AddObserver([](const eng::AnalyticsEvent& e) {
            eng::EventLog::Write("analytics",
                                 {{"name", e.name}, {"params", eng::ToJson(e.params)}});
        });
        o.analyticsFile = eng::Analytics::AddSink(std::make_shared<eng::FileAnalyticsSink>(
            eng::Paths::PersistentDataDir() / "analytics.jsonl"));
    };
    hooks.tearDown = [](eng::Engine&) {
        auto& o = Installed();
        eng::NativeBridge::RemoveObserver(o.nativeCalls);
        eng::Analytics::RemoveObserver(o.analytics);
        eng::Analytics::RemoveSink(o.analyticsFile);
        eng::AppInfo::SetUrlOpener(nullptr);
        o = {};
    };
    InstallAutoplay(hooks);
    return hooks;
}

}  // namespace crumble
