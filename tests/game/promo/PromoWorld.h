#pragma once
// A game world whose content server is a real HTTPS server on loopback, with a certificate
// authority that the test made and that the game trusts through the CA bundle setting. The
// temporary-cache directory is a fresh folder; every global set here is restored.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "ContentServer.h"
#include "GifWriter.h"
#include "TestAuthority.h"
#include "engine/core/Time.h"
#include "engine/platform/AppInfo.h"
#include "engine/platform/Paths.h"
#include "engine/platform/WebRequest.h"
#include "game/core/GameApplication.h"
#include "game/core/GameTest.h"
#include "game/promo/VXMoreGame.h"
#include "support/TempDir.h"

namespace promotest {

using crumble::contentserver::ContentServer;
using crumble::contentserver::Md5Hex;
using crumble::contentserver::Route;
using crumble::contentserver::TestAuthority;
using crumble::VX::VXMoreGame;

inline std::string Text(const std::vector<std::uint8_t>& b) {
    return std::string(b.begin(), b.end());
}

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

struct PromoWorld {
    static constexpr const char* PACKAGE = "com.vudeve.crumble";

    explicit PromoWorld(const std::string& channel = "android_googleplay") {
        caFile = dir.Path() / "ca.pem";
        authority.WriteCaPem(caFile);
        cache = dir.Path() / "cache";
        std::filesystem::create_directories(cache);
        eng::Paths::SetTemporaryCacheDir(cache);
        eng::WebRequest::SetCaFile(caFile.string());
        eng::AppInfo::SetIdentifier(PACKAGE);
        VXMoreGame::SetHostSetting(server.BaseUrl() + "moregame/");
        crumble::GameApplication::StartupScene = "";  // stay in the test's scene
        world.bridge->SetResult("GetChannel", eng::JValue(channel));
    }
    ~PromoWorld() {
        VXMoreGame::SetHostSetting("");
        eng::WebRequest::SetCaFile("");
        eng::AppInfo::Reset();
        eng::Paths::SetTemporaryCacheDir({});
    }

    std::string ManifestPath(const std::string& channel = "android_googleplay") const {
        return "/moregame/" + channel + "/" + PACKAGE + "/moregame.json";
    }
    std::string GifUrl(const std::string& name) const { return server.BaseUrl() + "gifs/" + name; }

    // Serves a preview and returns its bytes.
    std::vector<std::uint8_t> ServeGif(const std::string& name, int frames = 4) {
        auto gif = crumble::contentserver::PatternGif(48, 36, frames, 8);
        server.Set("/gifs/" + name, {200, Text(gif), "image/gif"});
        return gif;
    }
    // Serves the manifest for the channel.
    void ServeManifest(const std::string& json, const std::string& channel = "android_googleplay") {
        server.Set(ManifestPath(channel), {200, json, "application/json"});
    }

    // Frames of 1/60 s of game time until `done` holds or `realSeconds` pass.
    bool RunUntil(const std::function<bool()>& done, double realSeconds = 20) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world.Frame();
            std::this_thread::sleep_for(std::chrono::microseconds(300));
        }
        return true;
    }
    // Plays `seconds` of game time (network work continues in between).
    void RunFor(double seconds) {
        double end = eng::Time::GameTime() + seconds;
        RunUntil([&] { return eng::Time::GameTime() >= end - 1e-9; }, 60);
    }
    bool Settled(VXMoreGame* m) const {
        return m->State() == crumble::VX::MoreGameState::fetchsucceed;
    }

    test::TempDir dir;
    TestAuthority authority;
    ContentServer server{authority, dir.Path()};
    std::filesystem::path caFile, cache;
    gametest::GameWorld world;
};

}  // namespace promotest
