// crumble-content-server: serves a demo more-games manifest and its animated previews over
// real HTTPS on 127.0.0.1, with a certificate authority made at start. Point the game at it:
//
//   crumble-content-server --out /tmp/promo &      # prints the port; writes ca.pem there
//   crumble --content-server https://127.0.0.1:PORT/moregame/ --ca-file /tmp/promo/ca.pem
//
// The manifest is served for every channel under the package identifier given.

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <thread>

#include "ContentServer.h"
#include "GifWriter.h"
#include "TestAuthority.h"

using namespace crumble::contentserver;

namespace {

// Set by the signal handlers and polled by the loop in main; sig_atomic_t is a type that a handler
// may write.
volatile std::sig_atomic_t sStop = 0;

// A tiny indexed-colour canvas for drawing the previews.
struct Canvas {
    int w, h;
    std::vector<std::uint8_t> px;
    Canvas(int width, int height)
        : w(width), h(height), px(static_cast<std::size_t>(width) * height) {}
    // x1 and y1 are exclusive, and what lies outside the canvas is cut off, so callers may pass
    // rectangles that hang over the edge.
    void Rect(int x0, int y0, int x1, int y1, std::uint8_t c) {
        for (int y = std::max(0, y0); y < std::min(h, y1); ++y)
            for (int x = std::max(0, x0); x < std::min(w, x1); ++x)
                px[static_cast<std::size_t>(y) * w + x] = c;
    }
    void Disc(float cx, float cy, float r, std::uint8_t c) {
        // The box around the disc is clamped to the canvas; the + 1 keeps the last row, so that cy
        // = 50 with r = 14 reaches y = 64.
        for (int y = std::max(0, int(cy - r)); y < std::min(h, int(cy + r) + 1); ++y)
            for (int x = std::max(0, int(cx - r)); x < std::min(w, int(cx + r) + 1); ++x)
                if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r)
                    px[static_cast<std::size_t>(y) * w + x] = c;
    }
    // Splits the rows above groundY evenly: with 8 bands and groundY = 150, rows 0 to 18 get the
    // first colour, row 19 starts the second and row 149 lies in the eighth. The palette must hold
    // `bands` colours from `first` on.
    void Sky(std::uint8_t first, int bands, int groundY) {
        for (int y = 0; y < groundY; ++y)
            Rect(0, y, w, y + 1, std::uint8_t(first + y * bands / std::max(groundY, 1)));
    }
};

// Sky bands 0-7, ground 8-9, then block and ball colours.
GifPalette Palette() {
    // The drawing code below uses these positions as bare numbers, so inserting a colour shifts
    // what it paints: 10 is the first block colour and 15 is white.
    GifPalette p;
    for (int i = 0; i < 8; ++i)
        p.push_back(
            {std::uint8_t(150 + i * 10), std::uint8_t(190 + i * 6), std::uint8_t(245 - i * 2)});
    p.push_back({236, 226, 206});
    p.push_back({206, 192, 168});
    const GifPalette colors = {{240, 96, 88},   {250, 182, 64},  {92, 192, 112}, {72, 142, 232},
                               {164, 104, 222}, {255, 255, 255}, {60, 50, 80},   {255, 128, 180}};
    p.insert(p.end(), colors.begin(), colors.end());
    return p;
}

// Blocks stacked on the ground; the top one tips off and falls, then the tower rebuilds.
std::vector<std::uint8_t> TowerGif() {
    const int W = 240, H = 180, N = 30, ground = 150;
    std::vector<GifWriterFrame> frames;
    for (int i = 0; i < N; ++i) {
        Canvas c(W, H);
        c.Sky(0, 8, ground);
        c.Rect(0, ground, W, H, 8);
        c.Rect(0, ground, W, ground + 4, 9);
        // Blocks sit 24 apart but are 22 high, which leaves a 2-pixel gap; their tops are at 126,
        // 102, 78 and 54.
        for (int b = 0; b < 4; ++b)
            c.Rect(96, ground - 24 * (b + 1), 144, ground - 24 * b - 2, std::uint8_t(10 + b));
        float t = float(i) / N;
        // The loose block starts at x = 96, y = 30, just above the stack, and falls by 153.6 * t *
        // t while it moves sideways. From frame 24 (t = 0.8) the fall would pass 128, so the clamp
        // below makes it slide along the ground.
        float x = 96 + 110 * t, y = ground - 120 + 96 * t * t * 1.6f;
        y = std::min<float>(y, ground - 22);
        c.Rect(int(x), int(y), int(x) + 48, int(y) + 22, 14);
        GifWriterFrame f;
        f.indices = c.px;
        f.delayCentiseconds = 6;
        frames.push_back(std::move(f));
    }
    return WriteGif(W, H, Palette(), frames);
}

// Balls bounce along the ground.
std::vector<std::uint8_t> BounceGif() {
    const int W = 240, H = 180, N = 24, ground = 150;
    std::vector<GifWriterFrame> frames;
    for (int i = 0; i < N; ++i) {
        Canvas c(W, H);
        c.Sky(0, 8, ground);
        c.Rect(0, ground, W, H, 8);
        for (int k = 0; k < 3; ++k) {
            float phase = float(i) / N * 6.2831853f + k * 2.1f;
            // The absolute sine gives each ball two bounces per loop, and frame 24 would equal
            // frame 0, so the animation repeats without a jump. The centre moves between 46 and
            // 136, where the radius of 14 just touches the ground at 150.
            float y = ground - 14 - std::fabs(std::sin(phase)) * 90;
            c.Disc(50.0f + k * 70, y, 14, std::uint8_t(10 + k * 2));
            c.Disc(46.0f + k * 70, y - 4, 4, 15);
        }
        GifWriterFrame f;
        f.indices = c.px;
        f.delayCentiseconds = 5;
        frames.push_back(std::move(f));
    }
    return WriteGif(W, H, Palette(), frames);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Serves a demo more-games manifest and previews over HTTPS on loopback."};
    std::string out = "promo-server";
    std::string package = "com.vudeve.crumble";
    double seconds = 0;
    app.add_option("--out", out, "folder for ca.pem, the server's certificate and server.json");
    app.add_option("--package", package, "package identifier the manifest is filed under");
    app.add_option("--seconds", seconds, "stop after this long (default: until interrupted)");
    CLI11_PARSE(app, argc, argv);

    std::filesystem::create_directories(out);
    TestAuthority ca("Crumble Demo CA");
    if (!ca.WriteCaPem(std::filesystem::path(out) / "ca.pem")) {
        std::fprintf(stderr, "cannot write %s/ca.pem\n", out.c_str());
        return 1;
    }
    ContentServer server(ca, out);
    if (!server.Running()) {
        std::fprintf(stderr, "cannot start the HTTPS server\n");
        return 1;
    }
    struct Game {
        const char* id;
        const char* file;
        const char* name;
        const char* title;
        std::vector<std::uint8_t> gif;
        int priority;
    };
    std::vector<Game> games = {{"towertumble", "tower-tumble.gif", "Tower Tumble",
                                "Knock the tower down in one tap!", TowerGif(), 3},
                               {"bounceparty", "bounce-party.gif", "Bounce Party",
                                "Keep every ball in the air", BounceGif(), 1}};
    nlohmann::json manifest = {{"timestamp", 1766620800}, {"enable", true}, {"bundleId", package}};
    manifest["info"] = nlohmann::json::array();
    for (auto& g : games) {
        std::string path = std::string("/moregame/previews/") + g.file;
        // The served bytes and the hashed bytes come from the same vector, so gifHash matches what
        // a client downloads.
        server.Set(path, {200, std::string(g.gif.begin(), g.gif.end()), "image/gif"});
        // BaseUrl() ends in a slash and path begins with one, hence substr(1) in the gif address.
        manifest["info"].push_back(
            {{"bundleID", std::string("com.vudeve.") + g.id},
             {"name", g.name},
             {"title", g.title},
             {"buttonText", "PLAY"},
             {"gif", server.BaseUrl() + path.substr(1)},
             {"gifFileName", g.file},
             {"gifHash", Md5Hex(g.gif)},
             {"url",
              std::string("https://play.example.com/store/apps/details?id=com.vudeve.") + g.id},
             {"priority", g.priority}});
    }
    // The server matches whole paths, so the same manifest is filed once per channel.
    for (const char* channel :
         {"ios_appstore", "android_googleplay", "oppo", "vivo", "m4399", "lumora", "oppo_mini"})
        server.Set("/moregame/" + std::string(channel) + "/" + package + "/moregame.json",
                   {200, manifest.dump(1), "application/json"});
    server.Set("/moregame/editor/com.lumora.moregame/moregame.json",
               {200, manifest.dump(1), "application/json"});

    // The stream is a temporary and closes at the end of the statement, so server.json is written
    // before the line below announces the server. The path of ca.pem is made absolute so that it
    // holds for a reader in another working directory.
    std::ofstream(std::filesystem::path(out) / "server.json")
        << nlohmann::json{{"port", server.Port()},
                          {"contentServer", server.BaseUrl() + "moregame/"},
                          {"caFile",
                           std::filesystem::absolute(std::filesystem::path(out) / "ca.pem")
                               .string()}}
               .dump(1)
        << "\n";
    std::printf("serving on %s  (--content-server %smoregame/ --ca-file %s/ca.pem)\n",
                server.BaseUrl().c_str(), server.BaseUrl().c_str(), out.c_str());
    // Into a pipe stdout is block-buffered; without the flush a program waiting for the port would
    // not see it yet.
    std::fflush(stdout);

    // The handlers do no more than set the flag; the loop notices it at its next wake-up, about
    // 100 ms later at most.
    std::signal(SIGINT, [](int) { sStop = 1; });
    std::signal(SIGTERM, [](int) { sStop = 1; });
    auto start = std::chrono::steady_clock::now();
    std::size_t printed = 0;
    while (!sStop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        auto log = server.RequestLog();
        // printed is an index into a log that only grows, so each request is shown once.
        for (; printed < log.size(); ++printed) std::printf("GET %s\n", log[printed].c_str());
        std::fflush(stdout);
        if (seconds > 0 &&
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >
                seconds)
            break;
    }
    // Leaving main destroys server, which stops listening and joins its thread.
    return 0;
}
