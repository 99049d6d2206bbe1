// The media half of TolvaUtils: snapshots, image and XML files, haptics, localized labels,
// angles and UI points.
#include <gtest/gtest.h>

#include "engine/core/ProcessState.h"
#include "engine/input/Input.h"
#include "engine/render/RenderFixture.h"
#include "engine/render/Texture.h"
#include "game/core/GameTest.h"
#include "game/core/TolvaUtils.h"

using crumble::TolvaUtils;

namespace {

// A real GL context with no display, so that the snapshot is a rendered picture. The
// process state is put back before the engine starts (the screen size is the engine's).
struct SnapshotWorld {
    // Members are built in the order they are declared, so this reset finishes before the engine
    // member below is constructed. With the two swapped, the reset would run on top of a started
    // engine.
    struct FreshProcess {
        FreshProcess() { eng::ResetProcessState(); }
    } fresh;
    eng::Engine engine{rendertest::Config(eng::RenderMode::Offscreen, 64, 96)};
};

// Gives the largest red, green or blue difference between two pictures, in steps of 1/255; alpha
// is left out. The loops run over a's size, so b must be at least as large.
int MaxChannelDiff(const eng::Texture2D& a, const eng::Texture2D& b) {
    int worst = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            glm::vec4 d = glm::abs(a.GetPixel(x, y) - b.GetPixel(x, y)) * 255.f;
            // Adding 0.5 before the cut to int rounds to the nearest step: a difference of 1.98
            // steps counts as 2, not 1.
            worst = std::max(worst, int(std::max({d.r, d.g, d.b}) + 0.5f));
        }
    return worst;
}

}  // namespace

// Compares the snapshot with a direct read of the same frame, then goes on using the first pointer
// to see what later snapshots do to it. The order of the steps matters, because each part builds
// on the texture and the scene left by the part before.
TEST(MediaSnapshot, DoSnapshotIsAPictureOfTheLastFrame) {
    SnapshotWorld w;
    auto* r = w.engine.GetSystem<eng::Renderer>();
    if (!r->HasGL()) GTEST_SKIP() << "no GL context here";
    eng::Camera* cam = rendertest::MakeCamera({0, 0, -5}, {0, 0, 0});
    cam->clearFlags = eng::CameraClear::SolidColor;
    cam->backgroundColor = {0.1f, 0.2f, 0.9f, 1};
    rendertest::MakeSun({0.3f, -1, 0.5f}, false);
    eng::MeshRenderer* box = rendertest::MakeBox({0, 0, 0}, glm::vec3(1.5f), {0.9f, 0.2f, 0.1f, 1});
    w.engine.Step(1.0 / 60);

    // This separate read of the screen is the reference. It is taken before DoSnapshot and without
    // another Step between them, so both show the same rendered frame.
    eng::Texture2D frame;
    ASSERT_TRUE(r->ReadScreen(frame));
    auto snap = TolvaUtils::DoSnapshot();
    ASSERT_TRUE(snap);
    ASSERT_EQ(snap->Width(), 64);
    ASSERT_EQ(snap->Height(), 96);
    EXPECT_EQ(snap->Format(), eng::TextureFormat::RGB8) << "opaque";
    EXPECT_LE(MaxChannelDiff(*snap, frame), 2) << "the same picture as the frame on screen";
    // (32, 48) is the middle of the 64 x 96 picture, where the box at the origin is seen; (2, 2)
    // lies near a corner, outside the box.
    glm::vec4 centre = snap->GetPixel(32, 48), corner = snap->GetPixel(2, 2);
    EXPECT_GT(centre.r, centre.b) << "the red box in the middle";
    EXPECT_GT(corner.b, corner.r) << "the blue background at the edge";

    // The second snapshot reuses the texture and overwrites the first one's pixels.
    box->Owner()->SetActive(false);
    w.engine.Step(1.0 / 60);
    auto again = TolvaUtils::DoSnapshot();
    // Both pointers name one texture, which is why the next check can read the new picture through
    // the old pointer. Whoever keeps a snapshot past the next call sees its pixels change.
    EXPECT_EQ(again.get(), snap.get());
    EXPECT_GT(snap->GetPixel(32, 48).b, snap->GetPixel(32, 48).r)
        << "the box is gone from the shared texture";

    // A new screen size gives a texture of that size, filled completely.
    eng::Screen::SetSize(40, 50);
    w.engine.Step(1.0 / 60);
    auto resized = TolvaUtils::DoSnapshot();
    ASSERT_TRUE(resized);
    EXPECT_EQ(resized->Width(), 40);
    EXPECT_EQ(resized->Height(), 50);
    int background = 0;
    // The box is still inactive, so each pixel must show the background, whose blue is 0.9. A
    // texture filled only in part, say to the old size, would leave the count below 2000.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 40; ++x) background += resized->GetPixel(x, y).b > 0.8f;
    EXPECT_EQ(background, 40 * 50);
}

// There is no GL skip here, unlike in the test above: null is expected whether or not a context
// could be made.
TEST(MediaSnapshot, WithoutACameraThereIsNoSnapshot) {
    SnapshotWorld w;
    EXPECT_EQ(TolvaUtils::DoSnapshot(), nullptr);
}

// ---- files in the persistent-data directory -----------------------------------------------

#include <fstream>

#include "engine/platform/Paths.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "game/config/ConfigManager.h"
#include "game/core/GameApplication.h"
#include "support/TempDir.h"

namespace {

// Points the persistent-data directory at a temporary folder for each test. SetUp runs after both
// members are built, and TearDown clears the path while the folder still exists. The world is
// declared last and so is destroyed before the folder.
class MediaFilesTest : public ::testing::Test {
protected:
    void SetUp() override { eng::Paths::SetPersistentDataDir(dir.Path()); }
    void TearDown() override { eng::Paths::SetPersistentDataDir({}); }
    std::filesystem::path File(const char* name) const { return dir.Path() / name; }
    test::TempDir dir;
    gametest::GameWorld world;
};

// Builds a picture in which position shows in the colour, so that a flipped or shifted copy does
// not compare equal. In a 6 x 4 picture, pixel (3, 1) gets red 0.5, green 0.25 and blue 0, because
// 3 + 1 is even.
std::shared_ptr<eng::Texture2D> Checker(int w, int h) {
    auto t = std::make_shared<eng::Texture2D>(w, h, eng::TextureFormat::RGBA8);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            t->SetPixel(x, y, {float(x) / float(w), float(y) / float(h), (x + y) % 2, 1});
    return t;
}

// A sample record with one field of each kind the XML tests need: whole number, float, double,
// flag, text, a list of numbers and a list of nested records.
struct Level {
    static constexpr const char* XML_TYPE = "Level";
    struct Goal {
        std::string kind;
        int count = 0;
        // One field list serves both saving and loading, since the fields are passed by reference
        // to whichever archive A is. A field left out here would be lost in the round trip.
        template <class A>
        void XmlFields(A& a) {
            a("kind", kind);
            a("count", count);
        }
        bool operator==(const Goal&) const = default;
    };
    int stage = 0;
    float speed = 0;
    double time = 0;
    bool cleared = false;
    std::string title;
    std::vector<int> stars;
    std::vector<Goal> goals;
    template <class A>
    void XmlFields(A& a) {
        a("stage", stage);
        a("speed", speed);
        a("time", time);
        a("cleared", cleared);
        a("title", title);
        a("stars", stars);
        a("goals", goals);
    }
    // The defaulted comparison goes through all members, floating-point ones exactly, so the
    // round-trip test needs just one check and also covers fields added later.
    bool operator==(const Level&) const = default;
};

}  // namespace

// Follows one picture through its life as a file: save, load, rename, remove. Names are passed
// without an extension, while the files on disk end in .png.
TEST_F(MediaFilesTest, ImagesSaveLoadRenameAndRemoveInTheDataFolder) {
    auto tex = Checker(6, 4);
    EXPECT_FALSE(TolvaUtils::SaveTextureToPersistent(nullptr, "none"));
    EXPECT_FALSE(std::filesystem::exists(File("none.png"))) << "nothing written without a texture";
    ASSERT_TRUE(TolvaUtils::SaveTextureToPersistent(tex.get(), "shot"));
    EXPECT_TRUE(std::filesystem::exists(File("shot.png")));

    auto back = TolvaUtils::GetTextureFrom("shot");
    ASSERT_TRUE(back);
    EXPECT_EQ(back->Width(), 6);
    EXPECT_EQ(back->Height(), 4);
    EXPECT_EQ(back->Format(), eng::TextureFormat::RGBA8);
    // Comparing the whole pixel buffer works because the source is RGBA8 as well; the format check
    // above makes sure that both buffers have the same layout.
    EXPECT_EQ(back->Pixels(), tex->Pixels()) << "PNG is lossless";
    auto sprite = TolvaUtils::GetSprite("shot");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->Size(), glm::vec2(6, 4));
    EXPECT_EQ(sprite->pivot, glm::vec2(0.5f));

    EXPECT_TRUE(TolvaUtils::RenameTexturePersistent("shot", "moved"));
    EXPECT_FALSE(std::filesystem::exists(File("shot.png")));
    EXPECT_EQ(TolvaUtils::GetTextureFrom("moved")->Pixels(), tex->Pixels());
    EXPECT_FALSE(TolvaUtils::RenameTexturePersistent("shot", "again")) << "the source is gone";
    // This picture is 2 x 2 and the one called moved is 6 x 4, so the width read after the refused
    // rename tells which of them the file holds.
    ASSERT_TRUE(TolvaUtils::SaveTextureToPersistent(Checker(2, 2).get(), "other"));
    EXPECT_FALSE(TolvaUtils::RenameTexturePersistent("other", "moved"))
        << "never over another picture";
    EXPECT_EQ(TolvaUtils::GetTextureFrom("moved")->Width(), 6);

    EXPECT_TRUE(TolvaUtils::RemoveTextureToPersistent("moved"));
    // The second removal finds no file and reports false, so the result tells whether something
    // was really deleted.
    EXPECT_FALSE(TolvaUtils::RemoveTextureToPersistent("moved"));
    EXPECT_EQ(TolvaUtils::GetTextureFrom("moved"), nullptr);
    EXPECT_EQ(TolvaUtils::GetSprite("moved"), nullptr);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the next line reads it.
    std::ofstream(File("junk.png")) << "not a picture";
    EXPECT_EQ(TolvaUtils::GetTextureFrom("junk"), nullptr);
    EXPECT_FALSE(TolvaUtils::SaveTextureToPersistent(tex.get(), "../outside"))
        << "stays in the folder";
}

// Takes two photos in a row, to check what a photo leaves behind in the camera, in the data folder
// and in the previous photo.
TEST_F(MediaFilesTest, TakePhotoSavesTheViewAsScreenShot) {
    auto* camGo = eng::SceneObject::Create("Main Camera");
    camGo->SetTag("MainCamera");
    auto* cam = camGo->AddComponent<eng::Camera>();
    cam->cullingMask = eng::LayerMask::All();
    world.Frame();
    TolvaUtils::TakePhoto();
    // Holding the first photo in a local keeps the object available after the second call has
    // replaced the static, so that IsDestroyed can still be asked.
    auto first = TolvaUtils::lastTakePhotoTexture;
    ASSERT_TRUE(first);
    EXPECT_EQ(first->Width(), eng::Screen::Width());
    EXPECT_EQ(cam->cullingMask.bits, eng::LayerMask::All().bits) << "the mask is put back";
    ASSERT_TRUE(std::filesystem::exists(File("screenShot.png")));
    TolvaUtils::TakePhoto();
    EXPECT_TRUE(first->IsDestroyed()) << "the previous photo is freed";
}

// Saves and loads a filled record, then feeds the loader files that are missing, cut off, wrongly
// typed or incomplete. The first three give no object at all; an incomplete but well-formed file
// gives one.
TEST_F(MediaFilesTest, XmlObjectsRoundTripThroughTheDataFolder) {
    Level level;
    level.stage = 12;
    // Neither 0.1f nor 1/3 has a short exact decimal form, so the comparison after loading fails
    // if too few digits are written.
    level.speed = 0.1f;
    level.time = 1.0 / 3.0;
    level.cleared = true;
    // The title mixes characters outside ASCII with <, >, & and quotes, which would break the
    // markup or change the text if written without care.
    level.title = "第 12 关 <stone> & \"friends\"";
    level.stars = {3, 0, 2};
    level.goals = {{"pieces", 40}, {"figures", 3}};
    // The type has to be named here, because it can't be deduced from a bare nullptr.
    EXPECT_FALSE(TolvaUtils::SaveToXml<Level>("none", nullptr));
    EXPECT_FALSE(std::filesystem::exists(File("none.xml")));
    ASSERT_TRUE(TolvaUtils::SaveToXml("progress", &level));
    ASSERT_TRUE(std::filesystem::exists(File("progress.xml")));
    EXPECT_EQ(TolvaUtils::LoadFromXml<Level>("progress"), level) << "exact numbers, escaped text";
    EXPECT_NE(TolvaUtils::Serializer(level).find("<stage>12</stage>"), std::string::npos);

    EXPECT_EQ(TolvaUtils::LoadFromXml<Level>("missing"), std::nullopt);
    std::ofstream(File("broken.xml")) << "<Level><stage>12</sta";
    EXPECT_EQ(TolvaUtils::LoadFromXml<Level>("broken"), std::nullopt);
    // The file is well-formed XML, but its text is no number. The whole load fails, so a caller
    // does not get a Level with stage silently left at 0.
    std::ofstream(File("badnum.xml")) << "<Level><stage>twelve</stage></Level>";
    EXPECT_EQ(TolvaUtils::LoadFromXml<Level>("badnum"), std::nullopt);
    std::ofstream(File("partial.xml")) << "<Level><stage>5</stage></Level>";
    auto partial = TolvaUtils::LoadFromXml<Level>("partial");
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->stage, 5);
    EXPECT_TRUE(partial->stars.empty()) << "missing fields keep their defaults";
}

// ---- haptics, labels, angles, UI points ----------------------------------------------------

TEST(MediaHaptics, PatternsPulseInLaterFramesAndThinEachOtherOut) {
    gametest::GameWorld world;
    // The application object is created before the calls are cleared, so that bridge calls made
    // during its start are not counted below.
    crumble::GameApplication::Instance();
    world.bridge->ClearCalls();
    // Collects the strength of each impact in call order. In the expected lists 0 is Light, 1 is
    // Medium and 2 is Heavy.
    auto impacts = [&] {
        std::vector<int> out;
        for (auto& c : world.bridge->Calls())
            if (c.method == "TapticImpact") out.push_back(c.args.at(0).AsInt());
        return out;
    };
    TolvaUtils::FailTaptic();
    EXPECT_TRUE(impacts().empty()) << "never inside the call";
    world.Run(0.1);
    // Success starts 0.1 s after Fail, so the two patterns overlap. The 0.6 s that follow give the
    // rest of both time to play or be dropped.
    TolvaUtils::SuccessTaptic();
    world.Run(0.6);
    // Fail: Heavy, Light, Light. Success's pulses each come within 0.2 s of an accepted one.
    EXPECT_EQ(impacts(), (std::vector<int>{2, 0, 0}));

    world.bridge->ClearCalls();
    // A second of silence is well over the 0.2 s spacing, so the first pulse of the next pattern
    // can't be dropped because of the earlier ones.
    world.Run(1.0);
    TolvaUtils::SuccessTaptic();
    world.Run(0.1);
    EXPECT_EQ(impacts(), (std::vector<int>{1})) << "Medium first";
}

// Builds a panel of four labels, one for each case: a known key, a known key on an inactive
// object, a name without @, and a key that the table lacks.
TEST(MediaLabels, AutoSetLabelFillsAtNamesAndWarnsAboutMissingKeys) {
    gametest::GameWorld world;
    crumble::ConfigManager::Reset();  // the shipped string table, whatever ran before
    std::vector<std::string> warnings;
    // The sink writes into the local vector by reference, so it has to be removed before the test
    // ends; a later warning would otherwise write to a dead object.
    int sink = eng::Log::AddSink([&](eng::LogLevel level, std::string_view text) {
        if (level == eng::LogLevel::Warning) warnings.emplace_back(text);
    });
    auto* root = eng::SceneObject::Create("Panel");
    // The object's name carries the key, and the text is only the starting content. That content
    // shows afterwards whether the label was filled or left alone.
    auto label = [&](const char* name, const char* text, bool active = true) {
        auto* o = eng::SceneObject::Create(name);
        o->SetParent(root, false);
        o->SetActive(active);
        o->AddComponent<eng::Text>()->SetText(text);
        return o->GetComponent<eng::Text>();
    };
    eng::Text* next = label("@next", "x");
    eng::Text* hint = label("@crash_hint", "x", false);
    eng::Text* plain = label("next", "plain");
    eng::Text* missing = label("@no_such_key", "kept");
    TolvaUtils::AutoSetLabel(root);
    // A null root must simply return; the test goes on after it.
    TolvaUtils::AutoSetLabel(nullptr);
    eng::Log::RemoveSink(sink);
    EXPECT_EQ(next->GetText(), "NEXT");
    EXPECT_EQ(hint->GetText(), "Bring the tower down,\nbut keep the little folks safe!")
        << "inactive, /n as a break";
    EXPECT_EQ(plain->GetText(), "plain");
    EXPECT_EQ(missing->GetText(), "kept");
    EXPECT_NE(std::find(warnings.begin(), warnings.end(), "The String Key @no_such_key is missing"),
              warnings.end());
}

// Checks wrapping into -180 to 180 and the conversions between angles and directions. Both ends of
// the range stay as they are: 540 becomes 180 and -540 becomes -180, while 725 loses two full
// turns and becomes 5.
TEST(MediaAngles, ConversionsTable) {
    struct Case {
        float in, out;
    } wraps[] = {{540, 180},  {-190, 170},  {180, 180}, {-180, -180},
                 {181, -179}, {-540, -180}, {725, 5},   {0, 0}};
    for (auto& c : wraps) EXPECT_FLOAT_EQ(TolvaUtils::AngleTo180Angle(c.in), c.out) << c.in;
    // NO_ANGLE must come back exactly, since callers can recognise a marker value only if wrapping
    // leaves it alone.
    EXPECT_EQ(TolvaUtils::AngleTo180Angle(TolvaUtils::NO_ANGLE), TolvaUtils::NO_ANGLE);
    EXPECT_TRUE(std::isinf(TolvaUtils::AngleTo180Angle(INFINITY)))
        << "returns instead of looping forever";

    glm::vec2 up = TolvaUtils::AngleToVector2(90);
    EXPECT_NEAR(up.x, 0, 1e-6f);
    EXPECT_NEAR(up.y, 1, 1e-6f);
    // The sign here is opposite to AngleToVector2: up is -90, although 90 turned into a vector
    // gives up. The two functions are therefore not inverses. Length plays no part, as (-2, -2)
    // gives 135.
    struct Dir {
        glm::vec2 d;
        float angle;
    } dirs[] = {{{0, 1}, -90},  {{0, -1}, 90}, {{1, 0}, 0},
                {{-1, 0}, 180}, {{1, 1}, -45}, {{-2, -2}, 135}};
    for (auto& c : dirs)
        EXPECT_NEAR(TolvaUtils::Vector2ToAngle(c.d), c.angle, 1e-4f) << c.d.x << "," << c.d.y;
}

TEST(MediaUiPoints, WorldAndScreenPointsLandOnTheCanvas) {
    gametest::GameWorld world;
    auto* cam = rendertest::MakeCamera({0, 0, -10}, {0, 0, 0});
    auto* canvasGo = eng::SceneObject::Create("Canvas");
    canvasGo->AddComponent<eng::UiRect>();
    auto* canvas = canvasGo->AddComponent<eng::Canvas>();
    // The z of 4 differs from the 0 of the world point, so the check on centre.z shows which of
    // the two the result takes.
    canvasGo->SetLocalPosition({0, 0, 4});
    world.Frame();
    // The camera stands at z = -10 and looks at the origin, so the origin falls on the middle of
    // the screen and must map to (0, 0) on the canvas.
    glm::vec3 centre = TolvaUtils::WorldToUIPoint(canvas, glm::vec3(0));
    EXPECT_NEAR(centre.x, 0, 1e-3f) << "the camera's target is the canvas centre";
    EXPECT_NEAR(centre.y, 0, 1e-3f);
    EXPECT_EQ(centre.z, 4) << "the canvas's own z";
    glm::vec3 screenTop = cam->WorldToScreenPoint({0, 1, 0});
    glm::vec3 ui = TolvaUtils::ScreenPointToUIPoint(canvas, screenTop);
    EXPECT_GT(ui.y, 0) << "up in the world is up on the canvas";
    // The canvas's own conversion is the reference for x and y, so the check holds for whatever
    // screen size and canvas scale are in use.
    glm::vec2 expected = canvas->ScreenToCanvas(glm::vec2(screenTop));
    EXPECT_NEAR(ui.x, expected.x, 1e-4f);
    EXPECT_NEAR(ui.y, expected.y, 1e-4f);
}
