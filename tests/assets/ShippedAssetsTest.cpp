// Every shipped scene and object template must load without a single error: a typo in a
// field name or a dangling reference fails here, not in a player's hands.

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/core/Engine.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"
#include "engine/scene/SceneManager.h"

namespace fs = std::filesystem;

namespace {
// Templates are the JSON files whose top level holds "objects"; other JSON resources
// (sprite lists, animation data) have their own loaders and tests.
bool LooksLikeTemplate(const fs::path& file) {
    auto text = eng::Resources::ReadFile(file);
    if (!text) return false;
    auto j = nlohmann::json::parse(*text, nullptr, false);
    return !j.is_discarded() && j.is_object() && j.contains("objects");
}
}  // namespace

TEST(ShippedAssets, EveryTemplateAndSceneLoadsCleanly) {
    eng::Engine engine;
    const fs::path root = fs::path(CRUMBLE_SOURCE_DIR) / "assets";
    eng::Resources::SetAssetsRoot(root);
    int checked = 0;
    std::vector<std::string> failures;
    auto check = [&](const fs::path& file, const std::string& label) {
        auto text = eng::Resources::ReadFile(file);
        ASSERT_TRUE(text) << file;
        std::vector<std::string> errors;
        auto t = eng::Template::Parse(*text, label, &errors);
        if (!t) failures.insert(failures.end(), errors.begin(), errors.end());
        ++checked;
    };
    for (auto& e : fs::recursive_directory_iterator(root / "Resources")) {
        if (e.path().extension() != ".json" || !LooksLikeTemplate(e.path())) continue;
        check(e.path(), fs::relative(e.path(), root / "Resources").string());
    }
    for (auto& e : fs::directory_iterator(root / "Scenes"))
        if (e.path().extension() == ".json")
            check(e.path(), "Scenes/" + e.path().filename().string());
    EXPECT_GT(checked, 0);
    for (auto& f : failures) ADD_FAILURE() << f;
}

TEST(ShippedAssets, EveryShippedSceneBuildsAndRunsAFrame) {
    const fs::path root = fs::path(CRUMBLE_SOURCE_DIR) / "assets";
    for (auto& e : fs::directory_iterator(root / "Scenes")) {
        if (e.path().extension() != ".json") continue;
        std::string name = e.path().stem().string();
        std::vector<std::string> errors;
        int sink = eng::Log::AddSink([&](eng::LogLevel lvl, std::string_view text) {
            if (lvl == eng::LogLevel::Error) errors.emplace_back(text);
        });
        {
            eng::EngineConfig cfg;
            cfg.assetsDir = root;
            eng::Engine engine(cfg);
            ASSERT_NE(engine.Scenes().LoadSceneNow(name), nullptr) << name;
            engine.Step(1.0 / 60);
        }
        eng::Log::RemoveSink(sink);
        for (auto& line : errors) ADD_FAILURE() << name << ": " << line;
    }
}
