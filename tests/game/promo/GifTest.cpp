// GIF decoding (composition as browsers do it) and the player that shows it at its own pace.

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "GifWriter.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/GifDecoder.h"
#include "engine/render/Texture.h"
#include "engine/ui/GifPlayer.h"
#include "engine/ui/Graphic.h"
#include "support/TempDir.h"

using crumble::contentserver::GifPalette;
using crumble::contentserver::GifWriterFrame;
using crumble::contentserver::WriteGif;

namespace {

// Indices 0 to 3 are red, green, blue and white. The tests below name colours by these positions,
// so reordering the palette breaks their expected pixels.
const GifPalette kPalette = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};

// Makes a frame of one colour and leaves its rectangle at the writer's defaults, so callers pass
// the size of the screen. Solid(4, 4, 0, 10) gives 16 red indices shown for 0.10 s.
GifWriterFrame Solid(int w, int h, std::uint8_t index, int delay) {
    GifWriterFrame f;
    f.indices.assign(static_cast<std::size_t>(w) * h, index);
    f.delayCentiseconds = delay;
    return f;
}

// Reads from the composed screen that a frame stores, not from the patch that was drawn. Four
// bytes make a pixel, row by row: (1, 1) on a screen 4 wide starts at (1 * 4 + 1) * 4 = 20. The
// coordinates are not checked, so callers must stay inside the screen. Returning ints makes a
// failed comparison print numbers and not characters.
std::array<int, 4> Pixel(const eng::GifAnimation& a, std::size_t frame, int x, int y) {
    const auto* p = &a.frames[frame].rgba[(static_cast<std::size_t>(y) * a.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

TEST(GifDecoder, FramesComposeWithTransparencyAndEachDisposal) {
    // Frame 0 fills 4x4 red. Frame 1 draws a green 2x2 patch at (1,1) whose index 3 pixel
    // is transparent, then is disposed to background. Frame 2 draws blue at (0,0) 1x1 and
    // restores to previous. Frame 3 draws nothing new (a 1x1 transparent patch).
    std::vector<GifWriterFrame> frames;
    frames.push_back(Solid(4, 4, 0, 10));
    GifWriterFrame patch;
    patch.left = 1, patch.top = 1, patch.width = 2, patch.height = 2;
    // The indices run row by row from the patch's corner: (1,1), (2,1) and (1,2) are green, and
    // (2,2) is the transparent one.
    patch.indices = {1, 1, 1, 3};
    patch.transparentIndex = 3;
    // Disposal takes effect after the frame has been shown. Frame 1 itself must still contain the
    // green, and the cleared rectangle first appears in frame 2.
    patch.disposal = 2;
    patch.delayCentiseconds = 25;
    frames.push_back(patch);
    GifWriterFrame dot;
    dot.left = 0, dot.top = 0, dot.width = 1, dot.height = 1;
    dot.indices = {2};
    // Disposal 3 puts back the screen as it was just before this frame was drawn, so the blue dot
    // is visible in frame 2 alone.
    dot.disposal = 3;
    dot.delayCentiseconds = 1;  // "as fast as possible": shown for 100 ms like browsers
    frames.push_back(dot);
    // The copy keeps the 1x1 rectangle at (0,0). With its one pixel transparent, frame 3 shows
    // exactly what the disposal of frame 2 left behind.
    GifWriterFrame none = dot;
    none.indices = {3};
    none.transparentIndex = 3;
    none.disposal = 1;
    none.delayCentiseconds = 20;
    frames.push_back(none);
    auto bytes = WriteGif(4, 4, kPalette, frames, 0);
    ASSERT_FALSE(bytes.empty());

    std::string error;
    auto anim = eng::GifDecoder::Decode(bytes, error);
    ASSERT_TRUE(anim) << error;
    EXPECT_TRUE(error.empty()) << error;
    ASSERT_EQ(anim->frames.size(), 4u);
    EXPECT_EQ(anim->width, 4);
    // In a GIF loop block, zero means repeat without end.
    EXPECT_EQ(anim->loopCount, 0);
    EXPECT_FLOAT_EQ(anim->frames[0].delaySeconds, 0.10f);
    EXPECT_FLOAT_EQ(anim->frames[1].delaySeconds, 0.25f);
    // One hundredth of a second was written, but 0.10 s comes out: very short delays are raised.
    // The 10, 25 and 20 of the other frames pass unchanged.
    EXPECT_FLOAT_EQ(anim->frames[2].delaySeconds, 0.10f);
    EXPECT_FLOAT_EQ(anim->frames[3].delaySeconds, 0.20f);

    using P = std::array<int, 4>;
    // The extra parentheses keep the commas inside the braces from being read as separate macro
    // arguments.
    EXPECT_EQ(Pixel(*anim, 0, 3, 3), (P{255, 0, 0, 255}));
    EXPECT_EQ(Pixel(*anim, 1, 1, 1), (P{0, 255, 0, 255}));
    EXPECT_EQ(Pixel(*anim, 1, 2, 2), (P{255, 0, 0, 255}))
        << "transparent pixel shows what is below";
    // Frame 1 was disposed to background: its rectangle is clear in frame 2.
    EXPECT_EQ(Pixel(*anim, 2, 1, 1), (P{0, 0, 0, 0}));
    EXPECT_EQ(Pixel(*anim, 2, 0, 0), (P{0, 0, 255, 255}));
    // (3,3) lies outside frame 1's rectangle, so the disposal left it red.
    EXPECT_EQ(Pixel(*anim, 2, 3, 3), (P{255, 0, 0, 255}));
    // Frame 2 restores to previous: the blue dot is gone again in frame 3.
    EXPECT_EQ(Pixel(*anim, 3, 0, 0), (P{255, 0, 0, 255}));
    // Going back to before frame 2 still means after frame 1 was disposed, so the cleared patch
    // stays clear.
    EXPECT_EQ(Pixel(*anim, 3, 1, 1), (P{0, 0, 0, 0}));
}

// Reads a test file as raw bytes. istreambuf_iterator does not skip whitespace, which would damage
// binary data. A file that can't be opened gives an empty vector and no exception, so a missing
// fixture shows up as a failed check in the caller.
std::vector<std::uint8_t> Fixture(const char* name) {
    std::ifstream in(std::filesystem::path(CRUMBLE_TEST_DATA) / "gifs" / name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

const std::array<int, 4> kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255},
    kWhite{255, 255, 255, 255}, kClear{0, 0, 0, 0};

// Four tiles with no delay between them are one still picture, not four pictures that build
// it up; then a tile is cleared, a dot lands without a delay, and a corner shows with it and
// is taken back.
TEST(GifDecoder, SubImagesWithoutADelayBuildOneShownFrame) {
    auto bytes = Fixture("composite.gif");
    ASSERT_FALSE(bytes.empty());
    std::string error;
    auto anim = eng::GifDecoder::Decode(bytes, error);
    ASSERT_TRUE(anim) << error;
    EXPECT_TRUE(error.empty()) << error;
    // The four tiles merge into the first shown frame, and the dot and the corner into the second:
    // 4 + 2 = 6 images, 2 frames.
    ASSERT_EQ(anim->frames.size(), 2u) << "six images, two of them with a delay";
    EXPECT_EQ(anim->loopCount, 0);
    EXPECT_FLOAT_EQ(anim->frames[0].delaySeconds, 0.5f);
    EXPECT_FLOAT_EQ(anim->frames[1].delaySeconds, 0.3f);
    // The sum of the shown frames, 0.5 + 0.3.
    EXPECT_FLOAT_EQ(anim->DurationSeconds(), 0.8f);
    const struct {
        std::size_t frame;
        int x, y;
        std::array<int, 4> colour;
        const char* what;
    } pixels[] = {
        {0, 0, 0, kRed, "top left tile"},
        {0, 15, 0, kGreen, "top right tile"},
        {0, 0, 15, kBlue, "bottom left tile"},
        {0, 15, 15, kWhite, "bottom right tile: all four in the first shown frame"},
        {1, 15, 15, kClear, "the last tile went back to the background"},
        {1, 12, 12, kClear, "the last tile went back to the background"},
        {1, 9, 9, kRed, "the dot without a delay is in the next frame"},
        {1, 0, 0, kBlue, "the corner shown with it"},
        {1, 3, 3, kRed, "the first tile under the corner's side"},
        {1, 15, 0, kGreen, "the kept tiles stay"},
    };
    for (const auto& p : pixels)
        EXPECT_EQ(Pixel(*anim, p.frame, p.x, p.y), p.colour)
            << p.what << " (frame " << p.frame << " at " << p.x << "," << p.y << ")";
}

// An image of zero width or height draws nothing, and a file without any image is its
// empty screen: both are pictures, not broken files.
TEST(GifDecoder, EmptyImagesAndImagelessFilesShowATransparentScreen) {
    // Asks for zero in all four channels, which is stricter than an alpha of zero: colour left
    // behind in invisible pixels fails too.
    auto transparent = [](const eng::GifFrame& f) {
        for (auto b : f.rgba)
            if (b) return false;
        return true;
    };
    std::string error;
    auto sizes = eng::GifDecoder::Decode(Fixture("zero_size.gif"), error);
    ASSERT_TRUE(sizes) << error;
    EXPECT_TRUE(error.empty()) << error;
    // Images without any area still count as frames of their own and are not dropped.
    ASSERT_EQ(sizes->frames.size(), 3u);
    EXPECT_TRUE(transparent(sizes->frames[0])) << "zero width";
    EXPECT_TRUE(transparent(sizes->frames[1])) << "zero height";
    EXPECT_EQ(Pixel(*sizes, 2, 0, 0), kWhite) << "the image after them decodes";
    EXPECT_EQ(Pixel(*sizes, 2, 1, 0), kClear);

    const struct {
        const char* file;
        int w, h;
    } alone[] = {{"zero_size_only.gif", 8, 8}, {"no_image.gif", 8, 4}};
    // With nothing drawn, the size has to come from the screen that the file declares, and the
    // result is one blank frame, not an empty list.
    for (const auto& c : alone) {
        auto anim = eng::GifDecoder::Decode(Fixture(c.file), error);
        ASSERT_TRUE(anim) << c.file << ": " << error;
        EXPECT_TRUE(error.empty()) << c.file << ": " << error;
        EXPECT_EQ(anim->width, c.w) << c.file;
        EXPECT_EQ(anim->height, c.h) << c.file;
        ASSERT_EQ(anim->frames.size(), 1u) << c.file;
        EXPECT_TRUE(transparent(anim->frames[0])) << c.file;
    }
}

TEST(GifDecoder, BrokenInputIsRefusedOrKeepsWhatDecoded) {
    std::vector<GifWriterFrame> frames;
    // The remainder keeps the index inside the four-colour palette: 0, 1, 2, 3, 0, 1. Neighbouring
    // frames therefore differ.
    for (int i = 0; i < 6; ++i)
        frames.push_back(Solid(32, 32, static_cast<std::uint8_t>(i % 4), 5));
    auto good = WriteGif(32, 32, kPalette, frames, 0);
    ASSERT_FALSE(good.empty());
    std::string error;

    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // None of these holds one whole frame. The last case has a valid signature but stops after 40
    // bytes, unlike no_image.gif, which decodes to its empty screen.
    const Case refused[] = {
        {"empty", {}},
        {"not a gif", {'P', 'N', 'G', 0, 1, 2, 3, 4, 5, 6}},
        {"signature only", {'G', 'I', 'F', '8', '9', 'a'}},
        {"header without frames", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
    };
    for (const auto& c : refused) {
        EXPECT_FALSE(eng::GifDecoder::Decode(c.bytes, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }

    // Cut in the middle of the fourth frame: the three whole frames stay.
    std::vector<std::uint8_t> cut(good.begin(),
                                  good.begin() + static_cast<std::ptrdiff_t>(good.size() * 3 / 5));
    auto partial = eng::GifDecoder::Decode(cut, error);
    ASSERT_TRUE(partial);
    // The bounds are loose because a position in the compressed bytes maps only roughly to a
    // frame: 3/5 of six frames is 3.6, but the header takes some of the bytes.
    EXPECT_GE(partial->frames.size(), 2u);
    EXPECT_LT(partial->frames.size(), 6u);
    // A result and an error can come together. Callers that need the whole animation must check
    // the error even when Decode returns one.
    EXPECT_FALSE(error.empty()) << "says that the file broke off";

    // Limits: a screen too large, and a decoded-memory cap that keeps the first frames.
    eng::GifLimits small;
    // The screen is 32 on a side, so this limit refuses the file outright and keeps no frames.
    small.maxSide = 16;
    EXPECT_FALSE(eng::GifDecoder::Decode(good, error, small));
    eng::GifLimits twoFrames;
    // A decoded frame takes 32 * 32 * 4 = 4096 bytes, so the cap is 8192. Two frames fill it
    // exactly and are kept, so the limit is inclusive; a third would need 12288.
    twoFrames.maxDecodedBytes = 32 * 32 * 4 * 2;
    auto capped = eng::GifDecoder::Decode(good, error, twoFrames);
    ASSERT_TRUE(capped);
    EXPECT_EQ(capped->frames.size(), 2u);
    EXPECT_NE(error.find("limit"), std::string::npos) << error;
}

TEST(GifPlayer, ShowsEachFrameForItsOwnDelayInTheRawImage) {
    test::TempDir dir;
    // The three delays differ, so a player that ran at one fixed pace would miss the timeline
    // below.
    std::vector<GifWriterFrame> frames = {Solid(8, 8, 0, 50), Solid(8, 8, 1, 20),
                                          Solid(8, 8, 2, 30)};
    auto file = dir.Path() / "anim.gif";
    auto bytes = WriteGif(8, 8, kPalette, frames, 0);
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the player opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));

    // Declared after the temporary directory and so destroyed before it: the file stays in place
    // for as long as the engine lives.
    eng::Engine engine;
    auto* go = eng::SceneObject::Create("Preview");
    auto* image = go->AddComponent<eng::RawImage>();
    auto* player = go->AddComponent<eng::GifPlayer>();
    // The path has to be set before Init, which starts the loading.
    player->path = file.string();
    player->Init();
    EXPECT_EQ(player->GetState(), eng::GifPlayer::State::Loading);
    // Step lets the engine pick up the worker's result. The loop is bounded, so a decode that
    // never finishes fails the check below and does not hang the test.
    for (int i = 0; i < 2000 && player->GetState() == eng::GifPlayer::State::Loading; ++i) {
        engine.Step(0);  // no time passes while the worker decodes
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(player->GetState(), eng::GifPlayer::State::Ready);
    // The test never hands the image to the player, so this also shows that the player finds the
    // RawImage on its own object.
    ASSERT_EQ(image->texture, player->GetTexture());
    EXPECT_EQ(player->FrameCount(), 3);
    EXPECT_TRUE(player->IsPlaying()) << "auto-play";

    // Frame on screen after t seconds: 0 for [0, 0.5), 1 for [0.5, 0.7), 2 for [0.7, 1.0).
    auto redAt = [&] { return image->texture->GetPixel(4, 4); };
    const struct {
        double t;
        // One pass takes 0.5 + 0.2 + 0.3 = 1.0 s, so 1.05 is 0.05 into the second pass (frame 0)
        // and 1.55 is 0.55 into it (frame 1). The sample times keep 0.05 away from each change, so
        // rounding in the summed steps can't tip a result.
        int frame;
    } timeline[] = {{0.45, 0}, {0.55, 1}, {0.65, 1}, {0.75, 2}, {0.95, 2}, {1.05, 0}, {1.55, 1}};
    double now = 0;
    for (const auto& step : timeline) {
        // Adding 0.01 repeatedly can end a hair below the target. The small tolerance prevents an
        // extra step in that case.
        while (now < step.t - 1e-9) {
            engine.Step(0.01);
            now += 0.01;
        }
        EXPECT_EQ(player->CurrentFrame(), step.frame) << "at " << step.t;
    }
    EXPECT_EQ(redAt(), glm::vec4(0, 1, 0, 1)) << "the texture shows frame 1's green";
}

// A GIF87a file knows no loop block, so it plays once, even when it carries one; the player
// follows the file and stays on the last frame.
TEST(GifPlayer, AGif87aAnimationPlaysOnceAndStaysOnItsLastFrame) {
    test::TempDir dir;
    auto bytes = Fixture("gif87a_animation.gif");
    std::string error;
    auto anim = eng::GifDecoder::Decode(bytes, error);
    ASSERT_TRUE(anim) << error;
    ASSERT_EQ(anim->frames.size(), 3u);
    // One means a single pass, where zero means endless, so the two must not be mixed up.
    EXPECT_EQ(anim->loopCount, 1);

    auto file = dir.Path() / "old.gif";
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    eng::Engine engine;
    auto* go = eng::SceneObject::Create("Preview");
    auto* image = go->AddComponent<eng::RawImage>();
    auto* player = go->AddComponent<eng::GifPlayer>();
    player->path = file.string();
    player->Init();
    for (int i = 0; i < 2000 && player->GetState() == eng::GifPlayer::State::Loading; ++i) {
        // As above, a step of zero lets the decoded file arrive without using up any of the
        // animation's time.
        engine.Step(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(player->GetState(), eng::GifPlayer::State::Ready);
    for (int i = 0; i < 100; ++i) engine.Step(0.01);  // a second: three passes at 0.3 s each
    EXPECT_EQ(player->CurrentFrame(), 2);
    // Checked beside the frame number because a looping player could also happen to be on frame 2
    // at this moment.
    EXPECT_FALSE(player->IsPlaying()) << "played once";
    EXPECT_EQ(image->texture->GetPixel(4, 4), glm::vec4(0, 0, 1, 1)) << "the last frame's blue";
}

TEST(GifPlayer, AFileThatIsNoGifIsLoggedAndLeavesTheImageAlone) {
    test::TempDir dir;
    auto file = dir.Path() / "broken.gif";
    std::ofstream(file) << "this is not a picture";
    std::vector<std::string> errors;
    // The sink writes to errors by reference, so it must be removed before that vector goes away.
    // It is added before the engine exists, so messages from its start are counted as well.
    int sink = eng::Log::AddSink([&](eng::LogLevel l, std::string_view text) {
        if (l == eng::LogLevel::Error) errors.emplace_back(text);
    });
    {
        // The inner scope destroys the engine while the sink is still registered, so errors logged
        // during shutdown count towards the total.
        eng::Engine engine;
        auto* go = eng::SceneObject::Create("Preview");
        auto* image = go->AddComponent<eng::RawImage>();
        auto* player = go->AddComponent<eng::GifPlayer>();
        player->path = file.string();
        player->Init();
        for (int i = 0; i < 2000 && player->GetState() == eng::GifPlayer::State::Loading; ++i) {
            engine.Step(0);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        EXPECT_EQ(player->GetState(), eng::GifPlayer::State::Failed);
        // A failed load must not put an empty or half-made texture into the image.
        EXPECT_EQ(image->texture, nullptr);
    }
    eng::Log::RemoveSink(sink);
    // Exactly one line, although the engine is stepped repeatedly: the failure is reported once,
    // not on each frame.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("broken.gif"), std::string::npos) << errors[0];
}

}  // namespace
