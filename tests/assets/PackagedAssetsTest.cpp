// On a phone the assets are inside the app's package, not files: every asset read and every
// look for an asset goes through the asset streams. Here the whole assets folder is served
// from memory under a root that does not exist on disk, and each shipped scene must come up
// exactly as it does from the folder.

#include <SDL.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Random.h"
#include "engine/data/FileRead.h"
#include "engine/runner/SceneDump.h"
#include "engine/scene/SceneManager.h"
#include "game/config/ConfigManager.h"

namespace fs = std::filesystem;

namespace {

const fs::path FOLDER = fs::path(CRUMBLE_SOURCE_DIR) / "assets";
const fs::path PACKAGE = "/nonexistent-package/assets";

// The assets folder as a package: relative path -> bytes.
class MemoryPackage {
public:
    MemoryPackage() {
        for (auto& e : fs::recursive_directory_iterator(FOLDER)) {
            if (!e.is_regular_file()) continue;
            std::ifstream in(e.path(), std::ios::binary);
            mFiles[fs::relative(e.path(), FOLDER).generic_string()] =
                std::string(std::istreambuf_iterator<char>(in), {});
        }
        eng::SetAssetStreamOpener([this](const fs::path& file) -> SDL_RWops* {
            auto rel = file.lexically_relative(PACKAGE).generic_string();
            auto it = mFiles.find(rel);
            if (it == mFiles.end()) return nullptr;
            std::lock_guard lock(mMutex);  // loading threads read ahead
            mOpened.insert(rel);
            return SDL_RWFromConstMem(it->second.data(), int(it->second.size()));
        });
    }
    ~MemoryPackage() { eng::SetAssetStreamOpener(nullptr); }
    std::set<std::string> Opened() {
        std::lock_guard lock(mMutex);
        return mOpened;
    }

private:
    std::map<std::string, std::string> mFiles;
    std::mutex mMutex;
    std::set<std::string> mOpened;
};

// The scenes after a second of play, from one root, with the errors logged on the way.
nlohmann::json Play(const fs::path& root, const std::string& scene,
                    std::vector<std::string>& errors) {
    int sink = eng::Log::AddSink([&](eng::LogLevel lvl, std::string_view text) {
        if (lvl == eng::LogLevel::Error) errors.emplace_back(text);
    });
    eng::ResetProcessState();
    crumble::ConfigManager::Reset();
    eng::Random::Seed(7);
    nlohmann::json dump;
    {
        eng::EngineConfig cfg;
        cfg.assetsDir = root;
        eng::Engine engine(cfg);
        if (engine.Scenes().LoadSceneNow(scene)) {
            for (int i = 0; i < 60; ++i) engine.Step(1.0 / 60);
            dump = eng::DumpScenes(engine);
        }
    }
    eng::ResetProcessState();
    crumble::ConfigManager::Reset();
    eng::Log::RemoveSink(sink);
    return dump;
}

}  // namespace

TEST(PackagedAssets, EverySceneComesUpFromThePackageAsFromTheFolder) {
    ASSERT_FALSE(fs::exists(PACKAGE));
    MemoryPackage package;
    for (const char* scene : {"Application", "GameScene", "GameScene1", "GameScene2"}) {
        SCOPED_TRACE(scene);
        std::vector<std::string> errors;
        const nlohmann::json fromFolder = Play(FOLDER, scene, errors);
        const nlohmann::json fromPackage = Play(PACKAGE, scene, errors);
        ASSERT_FALSE(fromPackage.is_null()) << "the scene was not found in the package";
        EXPECT_EQ(fromPackage, fromFolder);
        for (auto& line : errors) ADD_FAILURE() << line;
    }
    // Each kind of asset came through the streams.
    std::set<std::string> kinds;
    for (const std::string& rel : package.Opened()) {
        if (rel == "Project.json") kinds.insert("project");
        if (rel.starts_with("Scenes/")) kinds.insert("scene");
        auto ext = fs::path(rel).extension().string();
        if (rel.starts_with("Resources/")) kinds.insert(ext);
    }
    for (const char* kind : {"project", "scene", ".json", ".txt", ".png", ".mesh", ".ogg"})
        EXPECT_TRUE(kinds.contains(kind)) << kind << " was not read from the package";
}
