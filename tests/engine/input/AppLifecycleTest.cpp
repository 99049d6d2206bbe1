// The app's life cycle as SDL reports it on a phone: going to the background holds the clocks,
// the sound and the drawing, stores the preferences and loses focus once; coming back resumes
// all of it; low memory gives back what can be read again.

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/platform/Prefs.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiMesh.h"

namespace {

// Keeps every focus callback in order, so a test compares the whole history and notices a repeated
// or missing report that a plain flag would hide.
class FocusLog : public eng::Component {
    ENG_COMPONENT(FocusLog)
public:
    std::vector<bool> changes;
    void OnFocusChanged(bool hasFocus) override { changes.push_back(hasFocus); }
};

// Counts the saves the app asks for.
class CountingStore : public eng::MemoryPreferenceStore {
public:
    int saves = 0;
    void Save() override { ++saves; }
};

// SDL copies the event into its queue, so the local may go out of scope. The tests look for the
// effect only after the next engine step.
void PushApp(Uint32 type) {
    SDL_Event e{};
    e.type = type;
    SDL_PushEvent(&e);
}

void PushWindow(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    SDL_PushEvent(&e);
}

// One second of a mono 440 Hz sine with a peak of 10000, far above the 2000 that the sound checks
// ask for. Its rate matches the 8000 Hz loopback device.
std::shared_ptr<eng::AudioClip> Tone() {
    std::vector<int16_t> s(8000);
    for (size_t i = 0; i < s.size(); ++i)
        s[i] = int16_t(10000 * std::sin(2 * M_PI * 440.0 * double(i) / 8000));
    return std::make_shared<eng::AudioClip>("Audio/tone", 1, 8000, std::move(s));
}

class AppLifecycleTest : public ::testing::Test {
protected:
    AppLifecycleTest() : engine(Config()) {}
    // The binding is reached through static calls and would otherwise last into the next test.
    // This body runs before the members go, so the store is unbound while it still exists.
    ~AppLifecycleTest() override { eng::Prefs::Unbind(); }
    static eng::EngineConfig Config() {
        eng::EngineConfig cfg;
        cfg.renderMode = eng::RenderMode::Offscreen;
        cfg.renderOnDemand = true;
        return cfg;
    }
    void SetUp() override {
        // The engine member is built before SetUp runs, so this sees the video state it left
        // behind. Skipping returns at once: focus stays null and the test body does not run.
        if (!SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "no SDL video (offscreen driver)";
        // Events left by an earlier test or by starting up would be taken for the test's own in
        // its first frame.
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
        eng::Prefs::Bind(store);
        focus = eng::SceneObject::Create("Root")->AddComponent<FocusLog>();
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) engine.Step(dt);
    }
    // Loudest sample of the next stretch of the mix.
    int Peak() {
        // The first 800 samples are rendered only to be thrown away; the peak is taken from the
        // 800 after them.
        auto* audio = engine.GetSystem<AudioSystem>();
        audio->SyncDevice();
        audio->Device().RenderSamples(800);  // past the mixer's ramps
        int p = 0;
        for (int16_t s : audio->Device().RenderSamples(800)) p = std::max(p, std::abs(int(s)));
        return p;
    }
    using AudioSystem = eng::AudioSystem;

    eng::Engine engine;
    std::shared_ptr<CountingStore> store = std::make_shared<CountingStore>();
    FocusLog* focus = nullptr;
};

TEST_F(AppLifecycleTest, BackgroundHoldsClocksSoundAndFocusAndForegroundResumesThem) {
    auto* audio = engine.GetSystem<AudioSystem>();
    ASSERT_TRUE(audio && audio->UseLoopbackDevice(8000));
    auto* music = eng::SceneObject::Create("Music")->AddComponent<eng::AudioSource>();
    music->SetClip(Tone());
    music->SetLoop(true);
    music->Play();
    Frames(10);
    EXPECT_GT(Peak(), 2000);
    const double game = eng::Time::GameTime(), real = eng::Time::RealtimeSinceStartup();

    // Three reports of the same departure arrive in one frame, yet they must add up to one focus
    // change and one save.
    PushApp(SDL_APP_WILLENTERBACKGROUND);
    PushApp(SDL_APP_DIDENTERBACKGROUND);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);  // a phone may send this as well
    Frames(1);
    EXPECT_TRUE(engine.InBackground());
    EXPECT_FALSE(engine.HasFocus());
    EXPECT_EQ(focus->changes, std::vector<bool>{false});
    EXPECT_EQ(store->saves, 1);
    EXPECT_LT(Peak(), 64) << "the music goes on in the background";
    // Two more seconds of steps must add nothing to either clock.
    Frames(120);
    // The frame that heard the news had already counted its time.
    EXPECT_NEAR(eng::Time::GameTime(), game + 1.0 / 60, 1e-6);
    EXPECT_NEAR(eng::Time::RealtimeSinceStartup(), real + 1.0 / 60, 1e-6);
    // The source is held rather than stopped, which is why the sound returns later without another
    // Play.
    EXPECT_TRUE(music->IsPlaying());

    PushApp(SDL_APP_WILLENTERFOREGROUND);
    PushApp(SDL_APP_DIDENTERFOREGROUND);
    PushWindow(SDL_WINDOWEVENT_FOCUS_GAINED);
    Frames(1);
    EXPECT_FALSE(engine.InBackground());
    EXPECT_TRUE(engine.HasFocus());
    EXPECT_EQ(focus->changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(store->saves, 1);
    EXPECT_GT(Peak(), 2000);
    // The loop was held for a minute inside the event pump: that frame counts as one frame.
    const double back = eng::Time::RealtimeSinceStartup();
    // The 60 s step adds only 1/60 s, while the 0.1 s step after it counts in full, so the clock
    // ends about 0.117 s past back.
    Frames(1, 60.0);
    EXPECT_NEAR(eng::Time::RealtimeSinceStartup(), back + 1.0 / 60, 1e-6);
    Frames(1, 0.1);
    EXPECT_NEAR(eng::Time::RealtimeSinceStartup(), back + 1.0 / 60 + 0.1, 1e-6);
}

TEST_F(AppLifecycleTest, AFocusChangeToTheCurrentStateIsIgnored) {
    struct Case {
        std::vector<Uint8> events;
        std::vector<bool> heard;
    };
    // The last row has four events but three changes: the second gain repeats the current state
    // and is dropped.
    const Case cases[] = {
        {{SDL_WINDOWEVENT_FOCUS_GAINED}, {true}},  // the first report counts
        {{SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_GAINED}, {true}},
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_LOST}, {false}},
        {{SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_FOCUS_GAINED, SDL_WINDOWEVENT_FOCUS_GAINED,
          SDL_WINDOWEVENT_FOCUS_LOST},
         {false, true, false}},
    };
    for (const Case& c : cases) {
        // Each row needs a new engine, because the first report counts whatever it says and later
        // ones are compared with the state it set. This engine's step also empties the queue, so
        // the fixture's engine hears none of these events.
        eng::Engine fresh(Config());
        auto* log = eng::SceneObject::Create("Root")->AddComponent<FocusLog>();
        for (Uint8 e : c.events) PushWindow(e);
        fresh.Step(1.0 / 60);
        EXPECT_EQ(log->changes, c.heard) << c.events.size() << " events";
    }
    // Background and foreground repeated, and a focus loss in the background.
    PushApp(SDL_APP_DIDENTERBACKGROUND);
    // Stepping between the two background events shows that a repeat is ignored across frames; the
    // two foreground events below repeat within one frame.
    Frames(1);
    PushApp(SDL_APP_DIDENTERBACKGROUND);
    PushWindow(SDL_WINDOWEVENT_FOCUS_LOST);
    Frames(1);
    PushApp(SDL_APP_DIDENTERFOREGROUND);
    PushApp(SDL_APP_DIDENTERFOREGROUND);
    Frames(1);
    EXPECT_EQ(focus->changes, (std::vector<bool>{false, true}));
    EXPECT_EQ(store->saves, 1);
}

TEST_F(AppLifecycleTest, LowMemoryGivesBackSpritePixelsAndUnusedMeshes) {
    auto sprite = eng::Resources::Load<eng::Sprite>("GameTexture/ui/coin");
    ASSERT_TRUE(sprite && sprite->image);
    // A copy, since the image's own pixels are about to be emptied and are compared with these
    // after being read again.
    const std::vector<uint8_t> pixels = sprite->image->rgba;
    ASSERT_FALSE(pixels.empty());
    auto held = eng::Resources::Load<eng::Mesh>("Meshes/Blocks/Pillar/whole");
    ASSERT_TRUE(held);
    // The returned pointer is dropped at once, so nothing here holds the roof mesh, while held
    // keeps the pillar in use. That difference decides which one leaves the cache.
    ASSERT_TRUE(eng::Resources::Load<eng::Mesh>("Meshes/Blocks/Roof/whole"));

    PushApp(SDL_APP_LOWMEMORY);
    Frames(1);
    EXPECT_TRUE(sprite->image->rgba.empty());
    EXPECT_TRUE(eng::Resources::IsCached<eng::Mesh>("Meshes/Blocks/Pillar/whole"));
    EXPECT_FALSE(eng::Resources::IsCached<eng::Mesh>("Meshes/Blocks/Roof/whole"));
    // Read again, unchanged, when needed.
    EXPECT_TRUE(sprite->image->EnsurePixels());
    EXPECT_EQ(sprite->image->rgba, pixels);
    EXPECT_EQ(focus->changes, std::vector<bool>{});
}

}  // namespace
