#pragma once
// A fresh game world per test: statics reset, preferences in memory, no remote values, a
// recording native side, an engine with a manual clock and assets from `assetsRoot`.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/data/Resources.h"
#include "engine/platform/Analytics.h"
#include "engine/platform/NativeBridge.h"
#include "engine/platform/Prefs.h"
#include "engine/platform/RecordingNativeClass.h"
#include "engine/platform/RemoteSettings.h"

namespace gametest {

inline std::filesystem::path GameAssets() {
    return std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets";
}

struct GameWorld {
    explicit GameWorld(const std::filesystem::path& assetsRoot = GameAssets()) {
        eng::ResetProcessState();
        savedAssetsRoot = eng::Resources::AssetsRoot();
        eng::Resources::SetAssetsRoot(assetsRoot);
        eng::Resources::ClearCache();
        prefs = std::make_shared<eng::MemoryPreferenceStore>();
        eng::Prefs::Bind(prefs);
        eng::RemoteSettings::Clear();
        eng::Analytics::Reset();
        analytics = std::make_shared<eng::MemoryAnalyticsSink>();
        eng::Analytics::AddSink(analytics);
        eng::NativeBridge::Clear();
        bridge = std::make_shared<eng::RecordingNativeClass>("com.vudeve.UBridge");
        eng::NativeBridge::Register(bridge);
        engine = std::make_unique<eng::Engine>();
    }
    ~GameWorld() {
        engine.reset();
        eng::NativeBridge::Clear();
        eng::Analytics::Reset();
        eng::Prefs::Unbind();
        eng::RemoteSettings::Clear();
        eng::ResetProcessState();
        eng::Log::SetEnabled(true);  // the root's start-up switched it off
        // The next test (or tool) finds the assets where it left them.
        if (eng::Resources::AssetsRoot() != savedAssetsRoot)
            eng::Resources::SetAssetsRoot(savedAssetsRoot);
    }
    // Frames of 1/60 s until `seconds` of real time have passed.
    void Run(double seconds) { engine->Advance(seconds); }
    void Frame(double dt = 1.0 / 60.0) { engine->Step(dt); }

    std::shared_ptr<eng::MemoryPreferenceStore> prefs;
    std::shared_ptr<eng::MemoryAnalyticsSink> analytics;
    std::shared_ptr<eng::RecordingNativeClass> bridge;
    std::unique_ptr<eng::Engine> engine;
    std::filesystem::path savedAssetsRoot;
};

}  // namespace gametest
