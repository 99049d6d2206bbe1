// The platform layer's utilities: its own click throttle, placement, localized instantiation,
// snapshots, safe-area fractions and packaged files.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/data/Resources.h"
#include "engine/input/Input.h"
#include "engine/platform/Paths.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameTest.h"
#include "game/core/TolvaUtils.h"
#include "game/services/VXUtils.h"
#include "support/TempDir.h"

using crumble::TolvaUtils;
using crumble::VX::VXUtils;

namespace {
class VXUtilsTest : public ::testing::Test {
protected:
    // The string table comes from this suite's data folder: drop tables read from elsewhere.
    void SetUp() override { crumble::ConfigManager::Reset(); }
    // The root goes back first and the tables are dropped after it, so the next load reads the
    // game's own assets and not this suite's.
    void TearDown() override {
        eng::Resources::SetAssetsRoot(gametest::GameAssets());
        crumble::ConfigManager::Reset();
    }
    // As a member the world is built before SetUp and destroyed after TearDown, so the engine is
    // there during both.
    gametest::GameWorld world{CRUMBLE_TEST_DATA};
};

// A missing label gives a marker text, so the comparison fails with a readable message instead of
// reading through null.
std::string TextOf(eng::SceneObject* root, const std::string& name) {
    auto* t = VXUtils::FindComponent<eng::Text>(root, name);
    return t ? t->GetText() : "<no label>";
}
}  // namespace

TEST_F(VXUtilsTest, CanClickRefusesUntilTheWindowHasPassedAndKeepsItsOwnMap) {
    struct Case {
        double at;
        // The window runs from the last accepted click: 0.75 is accepted, so 1.25 is exactly 0.5
        // later and refused, and 1.5 passes. Refused clicks do not restart it, or the one at 0.5
        // would block 0.75.
        bool accepted;
    } cases[] = {{0, true}, {0.25, false}, {0.5, false}, {0.75, true}, {1.25, false}, {1.5, true}};
    double now = 0;
    for (const Case& c : cases) {
        // Steps of 0.25 add up exactly in binary, so now meets each case's time without rounding;
        // the "exactly t later" cases depend on that.
        for (; now < c.at; now += 0.25) world.Frame(0.25);
        EXPECT_EQ(VXUtils::CanClick("k", 0.5f), c.accepted)
            << "at " << c.at << " (exactly t later is refused)";
    }
    EXPECT_TRUE(VXUtils::CanClick(0.5f));
    EXPECT_FALSE(VXUtils::CanClick("_default_", 0.5f)) << "keyless clicks share _default_";
    EXPECT_TRUE(TolvaUtils::CanClick("_default_", 0.5f)) << "the game's throttle is a separate map";
    EXPECT_TRUE(TolvaUtils::CanClick("k", 0.5f));
}

TEST_F(VXUtilsTest, PlacementSetsParentThenLocalValues) {
    eng::SceneObject* parent = eng::SceneObject::Create("Parent");
    // The parent is moved and scaled so that a mix-up shows: keeping (1, 2, 3) as a world position
    // would give the local position (-4.5, 1, 1.5).
    parent->SetPosition({10, 0, 0});
    parent->SetLocalScale(glm::vec3(2));
    glm::quat turn = glm::angleAxis(glm::radians(90.f), glm::vec3(0, 1, 0));
    eng::SceneObject* child =
        VXUtils::CreateSceneObject("Child", parent, {1, 2, 3}, turn, {3, 3, 3});
    EXPECT_EQ(child->Parent(), parent);
    EXPECT_EQ(child->LocalPosition(), glm::vec3(1, 2, 3)) << "local, not kept world";
    // The dot product of two unit quaternions is 1 when they are the same rotation; the margin
    // allows for float rounding.
    EXPECT_NEAR(glm::dot(child->LocalRotation(), turn), 1.f, 1e-5f);
    EXPECT_EQ(child->LocalScale(), glm::vec3(3));
    eng::SceneObject* plain = VXUtils::CreateSceneObject("Plain", parent);
    EXPECT_EQ(plain->LocalPosition(), glm::vec3(0));
    EXPECT_EQ(plain->LocalScale(), glm::vec3(1));
    EXPECT_EQ(VXUtils::FindSceneObject(parent, "Child"), child);
    EXPECT_EQ(VXUtils::FindSceneObject("Parent", "Plain"), plain);
    // A null root gives null instead of a search through the whole scene, although an object
    // called "Child" exists.
    EXPECT_EQ(VXUtils::FindSceneObject(nullptr, "Child"), nullptr);
    EXPECT_EQ(VXUtils::FindComponent<eng::Camera>(parent, "Child"), nullptr) << "no such component";

    auto v2 = VXUtils::V3sToV2s({{1, 2, 3}, {4, 5, 6}});
    EXPECT_EQ(v2, (std::vector<glm::vec2>{{1, 2}, {4, 5}}));
    // Going to 2D drops z, so the way back fills in 0 and the 3 and 6 are lost.
    EXPECT_EQ(VXUtils::V2sToV3s(v2), (std::vector<glm::vec3>{{1, 2, 0}, {4, 5, 0}}));
}

TEST_F(VXUtilsTest, InstantiateDumpFillsAtLabelsFromTheStringTable) {
    eng::SceneObject* parent = eng::SceneObject::Create("Root");
    EXPECT_EQ(VXUtils::InstantiateDump("Prefabs/Labels", nullptr), nullptr) << "needs a parent";
    eng::SceneObject* panel = VXUtils::InstantiateDump("Prefabs/Labels", parent);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->Parent(), parent);
    EXPECT_EQ(TextOf(panel, "@title"), "Title text");
    // "/n" is a slash and a letter, two characters from the table, and must not become a line
    // break.
    EXPECT_EQ(TextOf(panel, "@two_lines"), "First/nSecond") << "inactive labels too, text verbatim";
    // A key the table lacks leaves the prefab's own text in place, not an empty label.
    EXPECT_EQ(TextOf(panel, "@missing_key"), "kept");
    EXPECT_EQ(TextOf(panel, "title"), "no at sign");
    EXPECT_EQ(VXUtils::Instantiate("Prefabs/NoSuchThing"), nullptr);
    EXPECT_EQ(TextOf(VXUtils::Instantiate("Prefabs/Labels"), "@title"), "placeholder")
        << "plain instantiate";
}

// Screen size and safe area are process-wide: put them back after the test.
struct ScreenGuard {
    // The size is read when the guard is made, so the guard has to come before the test's own
    // SetSize.
    int w = eng::Screen::Width(), h = eng::Screen::Height();
    ~ScreenGuard() {
        eng::Screen::SetSize(w, h);
        eng::Screen::ClearSafeArea();
    }
};

TEST_F(VXUtilsTest, SafeAreaFractionsPerSide) {
    ScreenGuard guard;
    eng::Screen::SetSize(1000, 2000);
    eng::Screen::SetSafeArea({50, 100, 900, 1700});  // y from the bottom
    EXPECT_FLOAT_EQ(VXUtils::safeAreaLeft(), 0.05f);
    EXPECT_FLOAT_EQ(VXUtils::safeAreaTop(), 0.05f);
    // What is left beyond the area's right edge: 1000 - 50 - 900 = 50 pixels, and 50 / 1000 =
    // 0.05.
    EXPECT_FLOAT_EQ(VXUtils::safeAreaRight(), 0.05f);
    EXPECT_FLOAT_EQ(VXUtils::safeAreaBottom(), 0.1f);
}

TEST_F(VXUtilsTest, ReadPackagedFileStaysInsideThePackage) {
    test::TempDir dir;
    eng::Paths::SetPackagedDataDir(dir.Path() / "pkg");
    std::filesystem::create_directories(dir.Path() / "pkg" / "sub");
    std::ofstream(dir.Path() / "pkg" / "sub" / "a.txt") << "hello";
    std::ofstream(dir.Path() / "pkg" / "empty.txt");
    std::ofstream(dir.Path() / "secret.txt") << "outside";
    EXPECT_EQ(VXUtils::ReadPackagedFile("sub/a.txt"), "hello");
    // ".." is allowed as long as the resolved path still lies in the package, so the check cannot
    // simply refuse the two dots.
    EXPECT_EQ(VXUtils::ReadPackagedFile("sub/../sub/a.txt"), "hello");
    // An empty file gives the same result as a missing one, so callers cannot tell them apart.
    EXPECT_EQ(VXUtils::ReadPackagedFile("empty.txt"), std::nullopt);
    EXPECT_EQ(VXUtils::ReadPackagedFile("missing.txt"), std::nullopt);
    // The file does exist one folder up, so nullopt here means refused, not missing.
    EXPECT_EQ(VXUtils::ReadPackagedFile("../secret.txt"), std::nullopt);
    // Joining an absolute path to a folder with std::filesystem drops the folder, so this form
    // needs refusing as well as "..".
    EXPECT_EQ(VXUtils::ReadPackagedFile((dir.Path() / "secret.txt").string()), std::nullopt);
    // The folder is a process-wide setting and would otherwise still name the temporary directory
    // after its removal.
    eng::Paths::SetPackagedDataDir({});
}

TEST_F(VXUtilsTest, PackagedFilesFollowTheAssetsRoot) {
    // --assets moves the resources and the packaged files together: one root.
    test::TempDir dir;
    std::ofstream(dir.Path() / "note.txt") << "from the moved root";
    // auto makes a copy, so the old root is still known after the next line changes it.
    const auto saved = eng::Resources::AssetsRoot();
    eng::Resources::SetAssetsRoot(dir.Path());
    EXPECT_EQ(eng::Paths::PackagedDataDir(), dir.Path());
    EXPECT_EQ(VXUtils::ReadPackagedFile("note.txt"), "from the moved root");
    eng::Resources::SetAssetsRoot(saved);
}

TEST_F(VXUtilsTest, SnapshootCutsTheCentreAndResamples) {
    ScreenGuard guard;
    eng::Screen::SetSize(120, 200);
    auto* camGo = eng::SceneObject::Create("Cam");
    auto* cam = camGo->AddComponent<eng::Camera>();
    cam->clearFlags = eng::CameraClear::SolidColor;
    // Pure blue makes a drawn picture easy to tell from an empty, black or white one by a single
    // channel.
    cam->backgroundColor = {0, 0, 1, 1};
    auto* canvasGo = eng::SceneObject::Create("Canvas");
    canvasGo->AddComponent<eng::UiRect>();
    canvasGo->AddComponent<eng::Canvas>();
    world.Frame();

    auto plain = VXUtils::Snapshoot(cam, 32, 16);
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->Width(), 32);
    EXPECT_EQ(plain->Height(), 16);
    EXPECT_EQ(plain->Format(), eng::TextureFormat::RGBA8);
    EXPECT_GT(plain->GetPixel(5, 5).b, 0.95f);
    auto another = VXUtils::Snapshoot(cam, 32, 16);
    // Each caller gets its own texture, so a later snapshot cannot overwrite one that is still in
    // use.
    EXPECT_NE(another.get(), plain.get()) << "a new texture each time";

    auto scaled = VXUtils::Snapshoot(cam, 40, 40, 10, 20);
    ASSERT_TRUE(scaled);
    EXPECT_EQ(scaled->Width(), 10);
    EXPECT_EQ(scaled->Height(), 20);
    // (9, 19) is the last pixel of the 10 by 20 result, so the resampling must fill it right to
    // the edge.
    EXPECT_GT(scaled->GetPixel(9, 19).b, 0.95f);
    // A target width of 0 switches the resampling off altogether, so the height of 20 has no
    // effect on the width of 40.
    auto cut = VXUtils::Snapshoot(cam, 40, 40, 0, 20);
    EXPECT_EQ(cut->Width(), 40) << "no resampling unless both sizes are given";
    EXPECT_EQ(VXUtils::Snapshoot(nullptr, 4, 4), nullptr);
}
