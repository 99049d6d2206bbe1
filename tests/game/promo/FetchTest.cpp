// The manifest fetch, the preview cache and the retries, against a real HTTPS server on
// loopback that counts what it is asked for.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <fstream>

#include "PromoWorld.h"
#include "engine/core/Log.h"
#include "game/promo/VXMoreGameView.h"

using crumble::VX::MoreGameState;
using crumble::VX::VXMoreGameView;
using namespace promotest;

namespace {

// Builds one manifest entry. Because each inner brace is a pair that starts with a string,
// nlohmann::json makes an object of the list, not an array. The hash goes in as given, so a test
// can pass a lower-case or wrong one, and the name also forms the title and the store URL.
nlohmann::json Entry(const std::string& name, const std::string& gifUrl, const std::string& file,
                     const std::string& hash) {
    return {{"name", name},
            {"title", name + " title"},
            {"buttonText", "PLAY"},
            {"gif", gifUrl},
            {"gifFileName", file},
            {"gifHash", hash},
            {"url", "https://store.example.com/" + name}};
}

// Wraps the entries in the top-level object and returns its text. An empty vector still gives an
// "info" array with nothing in it, which is a valid manifest.
std::string Manifest(const std::vector<nlohmann::json>& entries, bool enable = true) {
    return nlohmann::json{{"enable", enable}, {"info", entries}}.dump();
}

// Counts error lines while alive.
struct ErrorLines {
    ErrorLines() {
        // The sink captures this, so the object must stay where it was built while it is
        // registered. The text arrives as a string_view and is copied into an owned string, since
        // the view need not outlive the call.
        id = eng::Log::AddSink([this](eng::LogLevel l, std::string_view t) {
            if (l == eng::LogLevel::Error) lines.emplace_back(t);
        });
    }
    // Unregisters in the destructor body, which runs before the members are destroyed, so the sink
    // can't write into a dead vector.
    ~ErrorLines() { eng::Log::RemoveSink(id); }
    int id;
    std::vector<std::string> lines;
};

}  // namespace

TEST(MoreGameFetch, EachChannelAsksForItsOwnManifest) {
    for (const char* channel :
         {"ios_appstore", "android_googleplay", "OPPO", "vivo", "m4399", "lumora", "oppo_mini"}) {
        // A new world for each channel starts the server's request counts at zero, so the exact
        // counts below concern this channel alone.
        PromoWorld p(channel);
        std::string lower = channel;
        // The manifest path uses the channel in lower case: "OPPO" is served and counted under
        // "oppo". The cast to unsigned char is needed because std::tolower is undefined for
        // negative char values.
        for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        p.ServeManifest(Manifest({}), lower);
        auto* more = VXMoreGame::Instance();
        more->Fetch();
        ASSERT_TRUE(p.RunUntil([&] { return more->Data().has_value(); })) << channel;
        EXPECT_EQ(p.server.Requests(p.ManifestPath(lower)), 1) << channel;
        // Together with the count above, a total of one proves that no other path was tried first.
        EXPECT_EQ(p.server.TotalRequests(), 1) << channel;
    }
}

TEST(MoreGameFetch, UnknownChannelSendsNothing) {
    PromoWorld p("some_other_store");
    p.ServeManifest(Manifest({}));
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    // Twenty is well past the first retry delay of 8, so a wrongly scheduled retry would have
    // reached the server by now.
    p.RunFor(20);
    EXPECT_EQ(p.server.TotalRequests(), 0);
    // Fetch moves the state to fetching even though no request goes out, so that state alone does
    // not mean that a download is under way.
    EXPECT_EQ(more->State(), MoreGameState::fetching);
    EXPECT_FALSE(more->CanShow());
    EXPECT_FALSE(more->IsInvoking()) << "no retry either";
}

TEST(MoreGameFetch, DisabledOrEmptyManifestShowsNothing) {
    // The first pass has a usable entry but the manifest is switched off; the second is switched
    // on but has no entries. Either one must be enough to keep the panel away.
    for (bool disabled : {true, false}) {
        PromoWorld p;
        auto gif = p.ServeGif("a.gif");
        p.ServeManifest(disabled
                            ? Manifest({Entry("A", p.GifUrl("a.gif"), "a.gif", Md5Hex(gif))}, false)
                            : Manifest({}));
        auto* more = VXMoreGame::Instance();
        more->Fetch();
        more->Fetch();  // a second call in the same run does nothing
        ASSERT_TRUE(p.RunUntil([&] { return more->Data().has_value(); }));
        // Data() is filled as soon as the manifest is read, so the run goes on a little longer to
        // let a wrongly started preview download show up in the count.
        p.RunFor(2);
        EXPECT_EQ(more->State(), MoreGameState::fetching);
        EXPECT_FALSE(more->CanShow());
        EXPECT_EQ(p.server.TotalRequests(), 1) << "the manifest only, once";
    }
}

TEST(MoreGameFetch, PreviewsDownloadOnceAndAGoodCacheIsKept) {
    PromoWorld p;
    auto a = p.ServeGif("a.gif", 3);
    auto b = p.ServeGif("b.gif", 5);
    p.ServeManifest(Manifest({Entry("A", p.GifUrl("a.gif"), "a.gif", Md5Hex(a)),
                              Entry("B", p.GifUrl("b.gif"), "b.gif", Md5Hex(b))}));
    {
        // The pointer is confined to the first run. The engine is replaced further down, and the
        // second run asks for the instance again.
        auto* more = VXMoreGame::Instance();
        more->Fetch();
        ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
        EXPECT_EQ(p.server.Requests("/gifs/a.gif"), 1);
        EXPECT_EQ(p.server.Requests("/gifs/b.gif"), 1);
        EXPECT_EQ(ReadBytes(p.cache / "a.gif"), a);
        EXPECT_EQ(ReadBytes(p.cache / "b.gif"), b);
        EXPECT_TRUE(more->CanShow());
    }
    // A second run over the same cache: a's copy went stale (the manifest moved on), b's is good.
    auto a2 = p.ServeGif("a.gif", 7);
    // The manifest now carries the hash of the new a.gif while the cache still holds the old
    // bytes, so that copy no longer matches. Entry B is unchanged.
    p.ServeManifest(Manifest({Entry("A", p.GifUrl("a.gif"), "a.gif", Md5Hex(a2)),
                              Entry("B", p.GifUrl("b.gif"), "b.gif", Md5Hex(b))}));
    std::ofstream(p.cache / "b.gif.part") << "left by a run that was killed mid-download";
    // Simulates a restart: the old engine goes first, then the process state is reset, then a new
    // engine is built. The server and the cache directory belong to p and survive, which is what
    // makes this a second run over the same cache.
    p.world.engine.reset();
    eng::ResetProcessState();
    crumble::GameApplication::StartupScene = "";
    p.world.engine = std::make_unique<eng::Engine>();
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
    // The counts add up over both runs: a.gif has one download from each, 1 + 1 = 2, while b.gif
    // stays at the one from the first run.
    EXPECT_EQ(p.server.Requests("/gifs/a.gif"), 2) << "the stale preview is fetched again";
    EXPECT_EQ(p.server.Requests("/gifs/b.gif"), 1) << "the good one is not";
    EXPECT_EQ(ReadBytes(p.cache / "a.gif"), a2);
    std::vector<std::string> left;
    for (auto& e : std::filesystem::directory_iterator(p.cache))
        left.push_back(e.path().filename().string());
    // directory_iterator promises no order, so the names are sorted before they are compared.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"a.gif", "b.gif"}))
        << "no temporary file stays behind";
}

TEST(MoreGameFetch, HashesMatchInEitherCaseAndAWrongHashNeverCompletes) {
    PromoWorld p;
    auto a = p.ServeGif("a.gif");
    auto b = p.ServeGif("b.gif");
    std::string lower = Md5Hex(a);
    for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Entry A's hash is right but in lower case; entry B's hash is wrong.
    const std::string manifest =
        Manifest({Entry("A", p.GifUrl("a.gif"), "a.gif", lower),
                  Entry("B", p.GifUrl("b.gif"), "b.gif", std::string(32, 'F'))});
    p.ServeManifest(manifest);
    {
        ErrorLines errors;
        auto* more = VXMoreGame::Instance();
        more->Fetch();
        ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
        EXPECT_EQ(p.server.Requests("/gifs/a.gif"), 1);
        // A single request, although the hash is wrong, shows that a mismatch is not retried. It
        // also counts as finished, or Settled would not have become true.
        EXPECT_EQ(p.server.Requests("/gifs/b.gif"), 1);
        EXPECT_TRUE(more->Data()->info[0].Completed) << "a lower-case hash is the same digest";
        // Thirty-two F's have the length of an MD5 in hex, so B is turned down because the digests
        // differ and not because the text is malformed.
        EXPECT_FALSE(more->Data()->info[1].Completed);
        // One completed preview is enough to show the panel, even with a failed entry beside it.
        EXPECT_TRUE(more->CanShow());
        EXPECT_EQ(ReadBytes(p.cache / "a.gif"), a);
        EXPECT_FALSE(std::filesystem::exists(p.cache / "b.gif"))
            << "nothing unverified lands in the cache";
        ASSERT_EQ(errors.lines.size(), 1u) << "the mismatch is logged";
        EXPECT_NE(errors.lines[0].find("b.gif"), std::string::npos) << errors.lines[0];
    }
    // The next run finds A's cached copy good under the same lower-case hash.
    p.world.engine.reset();
    eng::ResetProcessState();
    crumble::GameApplication::StartupScene = "";
    p.world.engine = std::make_unique<eng::Engine>();
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
    EXPECT_EQ(p.server.Requests("/gifs/a.gif"), 1) << "the cached preview is not fetched again";
    EXPECT_TRUE(more->Data()->info[0].Completed);
}

TEST(MoreGameFetch, ThreeFailedManifestsRetryAt8_16_32AndAPreviewFailureWaits64) {
    PromoWorld p;
    auto a = p.ServeGif("a.gif");
    Route manifest{200, Manifest({Entry("A", p.GifUrl("a.gif"), "a.gif", Md5Hex(a))}),
                   "application/json"};
    // The first three requests fail and the fourth gets the 200 response, which is why four
    // manifest requests are expected below.
    manifest.failFirst = 3;
    p.server.Set(p.ManifestPath(), manifest);
    Route gif{200, Text(a), "image/gif"};
    gif.failFirst = 1;
    // Replaces the route that ServeGif set up, so that the first preview request fails as well.
    p.server.Set("/gifs/a.gif", gif);

    auto* more = VXMoreGame::Instance();
    // Game time of each failure (the delay doubles) and of the retry it scheduled (the
    // pending call fires); the network's own latency is not part of the delay.
    std::vector<double> failedAt, retriedAt;
    int lastDelay = more->NextReloadTime();
    bool waiting = false;
    // Samples the state on each call from RunUntil and doubles as its end condition. A change of
    // NextReloadTime, such as 8 to 16, marks a failure; a pending call that is no longer pending
    // marks the retry. waiting must be updated last, because the comparison needs the value from
    // the previous call.
    auto watch = [&] {
        if (more->NextReloadTime() != lastDelay) {
            lastDelay = more->NextReloadTime();
            failedAt.push_back(eng::Time::GameTime());
        }
        if (waiting && !more->IsInvoking()) retriedAt.push_back(eng::Time::GameTime());
        waiting = more->IsInvoking();
        return p.Settled(more);
    };
    more->Fetch();
    ASSERT_TRUE(p.RunUntil(watch, 60));
    EXPECT_EQ(p.server.Requests(p.ManifestPath()), 4);
    EXPECT_EQ(p.server.Requests("/gifs/a.gif"), 2);
    ASSERT_EQ(failedAt.size(), 4u);  // three manifests, then the preview
    ASSERT_EQ(retriedAt.size(), 4u);
    // The preview waits 64 and not 8, so the manifest that succeeded just before it did not set
    // the delay back.
    const double expected[] = {8, 16, 32, 64};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_NEAR(retriedAt[i] - failedAt[i], expected[i], 1.5 / 60) << "retry " << i;
    // Four failures double the starting 8 four times: 16, 32, 64, 128. The final success leaves
    // the value as it is.
    EXPECT_EQ(more->NextReloadTime(), 128);
    EXPECT_TRUE(more->CanShow());
}

TEST(MoreGameFetch, PathUnsafeNamesNeverTouchTheDisk) {
    PromoWorld p;
    auto gif = p.ServeGif("x.gif");
    auto good = p.ServeGif("good.gif");
    std::vector<nlohmann::json> entries;
    // The URL and the hash of these entries are right, so the file name is the one thing left to
    // refuse them for.
    for (const char* name : {"../escape.gif", "/tmp/abs.gif", "sub/dir.gif", "..", ""})
        entries.push_back(Entry(name, p.GifUrl("x.gif"), name, Md5Hex(gif)));
    // Placed last on purpose: it downloads only if the refused entries before it don't stop the
    // chain.
    entries.push_back(Entry("Good", p.GifUrl("good.gif"), "good.gif", Md5Hex(good)));
    p.ServeManifest(Manifest(entries));
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
    EXPECT_EQ(p.server.Requests("/gifs/x.gif"), 0) << "never even downloaded";
    EXPECT_EQ(p.server.Requests("/gifs/good.gif"), 1);
    EXPECT_FALSE(std::filesystem::exists(p.dir.Path() / "escape.gif"));
    EXPECT_FALSE(std::filesystem::exists(p.cache / "sub"));
    std::vector<std::string> files;
    // Walks the whole temporary directory and not just the cache, so a file that climbed out of
    // the cache into its parent would show up. The recursive iterator also reports directories,
    // hence the plain "cache" in the expected list.
    for (auto& e : std::filesystem::recursive_directory_iterator(p.dir.Path()))
        files.push_back(std::filesystem::relative(e.path(), p.dir.Path()).string());
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, (std::vector<std::string>{"ca.pem", "cache", "cache/good.gif",
                                               "server-cert.pem", "server-key.pem"}));
}

TEST(MoreGameFetch, AServerWithAnUntrustedCertificateIsRefused) {
    PromoWorld p;
    test::TempDir otherDir;
    TestAuthority stranger("Somebody Else's CA");
    ContentServer impostor(stranger, otherDir.Path());
    // The impostor serves a valid manifest, so a client that accepted its certificate would fill
    // Data() and raise the request count.
    impostor.Set(p.ManifestPath(), {200, Manifest({}), "application/json"});
    // Must come before Fetch, which would otherwise ask the world's own server.
    VXMoreGame::SetHostSetting(impostor.BaseUrl() + "moregame/");
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    ASSERT_TRUE(p.RunUntil([&] { return more->State() == MoreGameState::fetchfailed; }));
    EXPECT_EQ(impostor.TotalRequests(), 0) << "the handshake fails before any request";
    EXPECT_FALSE(more->Data());
    // The delay has doubled once from 8, so a failed handshake takes the same retry path as other
    // failed downloads.
    EXPECT_EQ(more->NextReloadTime(), 16) << "a failed download: retried later";
}

// A body over its cap is a bad entry, not a network error: asking again would fetch the
// same megabytes on every retry and hold back the entries after it.
TEST(MoreGameFetch, OversizedBodiesAreSkippedForTheRunAndTheNextEntryComes) {
    PromoWorld p;
    auto small = p.ServeGif("ok.gif");
    std::string huge(9u << 20, 'G');
    // The body starts with a GIF signature, so it can't be turned down for not looking like a GIF.
    std::copy_n("GIF89a", 6, huge.begin());
    Route streamed{200, huge, "image/gif"};
    streamed.chunked = true;  // no length announced: cut off while it streams
    p.server.Set("/gifs/huge.gif", streamed);
    std::string announced(11u << 20, 'G');  // a length over the cap: refused before the body
    std::copy_n("GIF89a", 6, announced.begin());
    p.server.Set("/gifs/announced.gif", {200, announced, "image/gif"});
    // "X" can't equal an MD5, so the two large entries would fail on their hash too. The log text
    // checked below tells the two reasons apart.
    p.ServeManifest(Manifest({Entry("Huge", p.GifUrl("huge.gif"), "huge.gif", "X"),
                              Entry("Announced", p.GifUrl("announced.gif"), "announced.gif", "X"),
                              Entry("Ok", p.GifUrl("ok.gif"), "ok.gif", Md5Hex(small))}));
    ErrorLines errors;
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }));
    p.RunFor(20);
    EXPECT_EQ(p.server.Requests("/gifs/huge.gif"), 1) << "not fetched again";
    EXPECT_EQ(p.server.Requests("/gifs/announced.gif"), 1);
    EXPECT_EQ(p.server.Requests("/gifs/ok.gif"), 1) << "the entry after them is not held back";
    // A failure that is retried would have doubled this to 16.
    EXPECT_EQ(more->NextReloadTime(), 8) << "no retry was scheduled";
    EXPECT_FALSE(more->IsInvoking());
    EXPECT_FALSE(more->Data()->info[0].Completed);
    EXPECT_FALSE(more->Data()->info[1].Completed);
    EXPECT_TRUE(more->Data()->info[2].Completed);
    EXPECT_TRUE(more->CanShow());
    EXPECT_FALSE(std::filesystem::exists(p.cache / "huge.gif"));
    EXPECT_FALSE(std::filesystem::exists(p.cache / "announced.gif"));
    ASSERT_EQ(errors.lines.size(), 2u);
    for (auto& line : errors.lines) EXPECT_NE(line.find("larger than"), std::string::npos) << line;

    // A manifest over 1 MiB ends the chain for the run: logged, not retried.
    PromoWorld q;
    // Leading spaces are legal JSON, so this body would parse as an empty object if it were read.
    // Its size is the one reason to refuse it.
    q.ServeManifest(std::string(VXMoreGame::MAX_MANIFEST_BYTES + 10, ' ') + "{}");
    // The first ErrorLines is still alive and also receives what is logged from here on, so its
    // count has to be checked above this point.
    ErrorLines manifestErrors;
    auto* more2 = VXMoreGame::Instance();
    more2->Fetch();
    // The refusal sets no data and leaves the state at fetching, so the logged error is the event
    // to wait for.
    ASSERT_TRUE(q.RunUntil([&] { return !manifestErrors.lines.empty(); }));
    q.RunFor(20);
    EXPECT_EQ(q.server.Requests(q.ManifestPath()), 1);
    EXPECT_FALSE(more2->IsInvoking());
    EXPECT_FALSE(more2->Data());
    EXPECT_EQ(more2->State(), MoreGameState::fetching);
}

TEST(MoreGameFetch, ATruncatedPreviewIsRetriedAndNeverKeptHalfWritten) {
    PromoWorld p;
    auto gif = p.ServeGif("a.gif", 6);
    Route broken{200, Text(gif), "image/gif"};
    // The response breaks off after half of the body, so the client sees a failed transfer and not
    // a complete file with a wrong hash.
    broken.cutAfter = gif.size() / 2;
    p.server.Set("/gifs/a.gif", broken);
    p.ServeManifest(Manifest({Entry("A", p.GifUrl("a.gif"), "a.gif", Md5Hex(gif))}));
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    // Waits for the request and for a pending call together: the download has failed and its retry
    // is scheduled but has not fired. Unlike a wrong hash, a broken transfer is tried again.
    ASSERT_TRUE(
        p.RunUntil([&] { return p.server.Requests("/gifs/a.gif") == 1 && more->IsInvoking(); }));
    // Empty means that no temporary file is left either, not just that a.gif is missing.
    EXPECT_TRUE(std::filesystem::is_empty(p.cache));
    EXPECT_FALSE(more->CanShow());
    p.server.Set("/gifs/a.gif", {200, Text(gif), "image/gif"});  // the server recovers
    ASSERT_TRUE(p.RunUntil([&] { return p.Settled(more); }, 30));
    EXPECT_EQ(ReadBytes(p.cache / "a.gif"), gif);
    EXPECT_TRUE(more->CanShow());
}

TEST(MoreGameFetch, ABrokenManifestIsLoggedAndEndsTheChain) {
    PromoWorld p;
    // The transfer itself succeeds and the JSON breaks off in the middle of an entry, so it is the
    // parser that fails.
    p.ServeManifest("{\"info\": [ {\"name\": ");
    ErrorLines errors;
    auto* more = VXMoreGame::Instance();
    more->Fetch();
    // There is no state change to wait for, so the test runs for a fixed time. Thirty covers the
    // first two retry delays, 8 + 16 = 24.
    p.RunFor(30);
    EXPECT_EQ(p.server.TotalRequests(), 1) << "no retry in this run";
    EXPECT_FALSE(more->CanShow());
    ASSERT_EQ(errors.lines.size(), 1u);
    EXPECT_NE(errors.lines[0].find("moregame.json"), std::string::npos) << errors.lines[0];
}
