// The phone draws with OpenGL ES 3.0: the same moment of the game, drawn on desktop GL and on
// ES (--gles), must look the same within rounding.

#include <gtest/gtest.h>
#include <stb_image.h>
#include <unistd.h>

#include <cmath>
#include <memory>

#include "engine/runner/GameProcess.h"

using runnertest::ReadAll;
using runnertest::RunCrumble;

namespace {

struct Image {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
};

// A missing file leaves 0 x 0 and no pixels, so the size checks stop the test before the pixel
// loop can read them.
Image Load(const std::filesystem::path& p) {
    Image img;
    int n = 0;
    // The 3 asks for RGB whatever the file holds, so both images have the same layout; n only
    // receives the file's own channel count.
    std::unique_ptr<unsigned char, void (*)(void*)> data(
        stbi_load(p.string().c_str(), &img.w, &img.h, &n, 3), stbi_image_free);
    if (data) img.rgb.assign(data.get(), data.get() + size_t(img.w) * img.h * 3);
    return img;
}

struct Moment {
    // Goes into the scratch folder and the test name, so it must be unique and made of letters,
    // digits and underscores.
    const char* name;
    std::vector<std::string> args;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in Moment's namespace;
// without it a failure prints raw bytes.
void PrintTo(const Moment& m, std::ostream* os) {
    *os << m.name;
}

class GlesScreenshotTest : public ::testing::TestWithParam<Moment> {};

TEST_P(GlesScreenshotTest, DesktopGlAndGlesDrawTheSameMoment) {
    const Moment& m = GetParam();
    runnertest::ScratchDir dir(std::string("gles_") + m.name);
    // Both runs get the same seed, size and moment; each has its own data folder, so nothing saved
    // there by the first can change the second.
    auto shoot = [&](const std::string& tag, bool gles) {
        std::vector<std::string> args = m.args;
        for (std::string a : {"--seed", "3", "--size", "270x480", "--data-dir"}) args.push_back(a);
        args.push_back((dir / ("data_" + tag)).string());
        args.push_back("--screenshot");
        args.push_back((dir / (tag + ".png")).string());
        if (gles) args.push_back("--gles");
        args.push_back("--verbose");
        return RunCrumble(args, dir / (tag + ".log"));
    };
    ASSERT_EQ(shoot("gl", false), 0) << ReadAll(dir / "gl.log");
    ASSERT_EQ(shoot("gles", true), 0) << ReadAll(dir / "gles.log");
    const char* forced = std::getenv("CRUMBLE_GLES");
    if (!forced || std::string(forced) != "1") {
        std::string glLog = ReadAll(dir / "gl.log");
        EXPECT_NE(glLog.find("Renderer: GL "), std::string::npos) << glLog;
    }
    std::string glesLog = ReadAll(dir / "gles.log");
    // Without this, a --gles run that drew on desktop GL would compare equal and pass.
    EXPECT_NE(glesLog.find("Renderer: GLES OpenGL ES 3."), std::string::npos) << glesLog;

    Image gl = Load(dir / "gl.png"), es = Load(dir / "gles.png");
    ASSERT_EQ(gl.w, 270);
    ASSERT_EQ(gl.h, 480);
    ASSERT_EQ(es.w, gl.w);
    ASSERT_EQ(es.h, gl.h);
    double sum = 0;
    size_t off = 0, pixels = size_t(gl.w) * gl.h;
    // The mean catches a slight shift over the whole picture, off a strong error in a small area.
    // A pixel differing by 10, 30 and 5 adds 45 to sum and counts once in off, for its worst
    // channel, 30.
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (int c = 0; c < 3; ++c) {
            int d = std::abs(int(gl.rgb[i * 3 + c]) - int(es.rgb[i * 3 + c]));
            sum += d;
            worst = std::max(worst, d);
        }
        off += worst > 24;
    }
    double mean = sum / double(pixels * 3);
    std::printf(
        "[ GLES     ] %s: mean channel difference %.3f / 255, %.3f%% of pixels off by more than "
        "24\n",
        m.name, mean, 100.0 * double(off) / double(pixels));
    EXPECT_LT(mean, 1.0);
    // Of the 129600 pixels, at most 647 may be off.
    EXPECT_LT(double(off) / double(pixels), 0.005);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, GlesScreenshotTest,
    ::testing::Values(Moment{"stone_home", {"--seconds", "2.5"}},
                      Moment{"crash_home", {"--scene", "GameScene1", "--seconds", "2.5"}},
                      Moment{"stone_play",
                             {"--seconds", "4.5", "--script",
                              std::string(CRUMBLE_TEST_DATA) + "/stone_session.json"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
