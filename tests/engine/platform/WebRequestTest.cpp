/*
 * Starts transfers on a request queue and drives them by polling until they finish, then checks
 * status, error, body and callback. File URLs cover the simple paths, and a small HTTP server on
 * its own thread supplies statuses and oversized bodies. Requests can also be started through the
 * static Get, in which case engine frames do the polling. Further tests fix the rule that a
 * finished request keeps its outcome, and check how a shared library is opened on demand.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <thread>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/LazyLibrary.h"
#include "engine/platform/WebRequest.h"
#include "support/TempDir.h"

namespace {

using eng::WebRequestQueue;

std::string FileUrl(const std::filesystem::path& p) {
    return "file://" + std::filesystem::absolute(p).string();
}

TEST(WebRequest, ReadsAFileUrl) {
    WebRequestQueue queue;
    int callbacks = 0;
    auto req = queue.Start(FileUrl(std::filesystem::path(CRUMBLE_TEST_DATA) / "hello.txt"),
                           [&](const eng::WebRequest& r) {
                               ++callbacks;
                               EXPECT_TRUE(r.Succeeded());
                           });
    EXPECT_FALSE(req->IsDone());  // nothing happens before a poll
    ASSERT_TRUE(queue.WaitAll(5));
    EXPECT_TRUE(req->Succeeded()) << req->Error();
    EXPECT_EQ(req->Text(), "hello from a packaged file\n");
    // Exactly one callback per request, even though the wait may poll many times.
    EXPECT_EQ(callbacks, 1);
}

TEST(WebRequest, FailuresCompleteWithAnError) {
    test::TempDir dir;
    auto big = dir.Path() / "big.bin";
    std::ofstream(big, std::ios::binary) << std::string(100000, 'b');

    WebRequestQueue queue;
    eng::WebRequestOptions small;
    small.maxBytes = 1000;
    // Start returns a request object even for an address that cannot work, so callers read the
    // failure from it and need no null check.
    auto missing = queue.Start(FileUrl(dir.Path() / "nothing-here.json"));
    auto tooBig = queue.Start(FileUrl(big), {}, small);
    auto badScheme = queue.Start("gopher://example.invalid/");
    ASSERT_TRUE(queue.WaitAll(5));

    EXPECT_TRUE(missing->IsDone());
    EXPECT_FALSE(missing->Succeeded());
    EXPECT_FALSE(missing->Error().empty());
    // 100000 bytes against a limit of 1000. The message quotes the limit, not the size of the
    // file.
    EXPECT_EQ(tooBig->Error(), "response larger than 1000 bytes");
    EXPECT_FALSE(badScheme->Succeeded());
    EXPECT_FALSE(badScheme->Error().empty());
}

// Answers a few canned HTTP responses on 127.0.0.1 (the only network this machine has).
class LoopbackServer {
public:
    explicit LoopbackServer(std::map<std::string, std::string> responses)
        : mResponses(std::move(responses)) {
        mListen = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the system pick a free port, and getsockname then reads back which one it
        // was, so parallel runs do not collide.
        bind(mListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        socklen_t len = sizeof addr;
        getsockname(mListen, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        listen(mListen, 8);
        // Started last, because Serve uses the listening socket and the response map from its
        // first step.
        mThread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        // The order matters: the flag is set first, shutdown then wakes a blocked accept, and join
        // waits for the thread. Destroying a thread that is still joinable would end the program.
        mStop = true;
        shutdown(mListen, SHUT_RDWR);
        close(mListen);
        mThread.join();
    }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(mPort) + path;
    }

private:
    // Handles one connection at a time: reads the request, looks up its path, sends the answer and
    // closes. Requests started together wait in the listen backlog of 8.
    void Serve() {
        while (!mStop) {
            int c = accept(mListen, nullptr, nullptr);
            // The usual way out, once the destructor has shut the listening socket down.
            if (c < 0) return;
            std::string request;
            char buf[1024];
            // A request may arrive in several pieces, so reading goes on until the blank line that
            // ends the headers.
            while (request.find("\r\n\r\n") == std::string::npos) {
                ssize_t n = read(c, buf, sizeof buf);
                if (n <= 0) break;
                request.append(buf, static_cast<size_t>(n));
            }
            // Skips "GET " and cuts at the next space: in "GET /ok HTTP/1.1" that space is at 7,
            // so 7 - 4 = 3 characters give "/ok".
            std::string path = request.substr(4, request.find(' ', 4) - 4);
            auto it = mResponses.find(path);
            std::string out = it != mResponses.end()
                                  ? it->second
                                  : "HTTP/1.1 500 Oops\r\nContent-Length: 0\r\n\r\n";
            // write may take just part of the data, so the loop continues from the count already
            // sent.
            for (size_t sent = 0; sent < out.size();) {
                ssize_t n = write(c, out.data() + sent, out.size() - sent);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // Closing also marks the end of a body sent without Content-Length, as for
            // /unannounced.
            close(c);
        }
    }

    std::map<std::string, std::string> mResponses;
    int mListen = -1;
    int mPort = 0;
    // Written by the destructor on the test's thread and read by Serve on the other, hence atomic.
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

TEST(WebRequest, HttpStatusAndSizeLimits) {
    const std::string body(5000, 'g');
    LoopbackServer server({
        {"/ok", "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}"},
        {"/gone", "HTTP/1.1 404 Not Found\r\nContent-Length: 4\r\nConnection: close\r\n\r\nnope"},
        {"/announced",
         "HTTP/1.1 200 OK\r\nContent-Length: 5000\r\nConnection: close\r\n\r\n" + body},
        {"/unannounced", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + body},
    });
    // Declared after the server, so it is destroyed first and no transfer outlives the server it
    // talks to.
    WebRequestQueue queue;
    eng::WebRequestOptions small;
    small.maxBytes = 1000;
    auto ok = queue.Start(server.Url("/ok"));
    auto gone = queue.Start(server.Url("/gone"));
    auto announced = queue.Start(server.Url("/announced"), {}, small);
    auto unannounced = queue.Start(server.Url("/unannounced"), {}, small);
    ASSERT_TRUE(queue.WaitAll(10));

    EXPECT_TRUE(ok->Succeeded()) << ok->Error();
    EXPECT_EQ(ok->Status(), 200);
    EXPECT_EQ(ok->Text(), "{}");
    EXPECT_EQ(gone->Status(), 404);
    EXPECT_EQ(gone->Error(), "HTTP 404");
    // An error status fails the request but keeps the body, so callers can still read what the
    // server said.
    EXPECT_EQ(gone->Text(), "nope");
    EXPECT_EQ(announced->Error(), "response larger than 1000 bytes");
    // With no Content-Length the limit can be applied only by counting bytes as they arrive, and
    // the next check shows that no more than the limit is kept.
    EXPECT_EQ(unannounced->Error(), "response larger than 1000 bytes");
    EXPECT_LE(unannounced->Bytes().size(), 1000u);
}

TEST(WebRequest, EngineFramesDriveRequestsAndAbortCompletesAtOnce) {
    eng::Engine engine;
    std::string text;
    auto req = eng::WebRequest::Get(FileUrl(std::filesystem::path(CRUMBLE_TEST_DATA) / "hello.txt"),
                                    [&](const eng::WebRequest& r) { text = r.Text(); });
    // At most 120 steps, two simulated seconds, so a stuck request fails the assertion below and
    // does not loop forever.
    for (int frame = 0; frame < 120 && !req->IsDone(); ++frame) engine.Step(1.0 / 60);
    ASSERT_TRUE(req->IsDone());
    EXPECT_EQ(text, "hello from a packaged file\n");

    LoopbackServer server({});

    auto aborted = eng::WebRequest::Get(server.Url("/slow"));
    aborted->Abort();  // before the first poll: nothing reached the server yet
    EXPECT_TRUE(aborted->IsDone());
    EXPECT_EQ(aborted->Error(), "aborted");
    // Steps once more to show that an aborted request has left the queue and is not completed a
    // second time.
    engine.Step(1.0 / 60);  // the queue no longer knows it
}

TEST(WebRequest, AFinishedRequestKeepsItsOutcome) {
    WebRequestQueue queue;
    // Keyed by address, which stays unique because the shared pointers below keep all three
    // requests alive until the end.
    std::map<const eng::WebRequest*, std::string> seen;  // Error() as each callback saw it
    auto record = [&](const eng::WebRequest& r) { seen[&r] = r.Error(); };
    // Longer than curl takes: fails at start, completes at the next poll unless aborted.
    eng::Log::SetEnabled(false);  // the warning would print the whole address
    auto failedAtStart =
        queue.Start("http://example.invalid/" + std::string(9'000'000, 'a'), record);
    // The log switch is global, so it is turned back on directly after the one call that needs it
    // off.
    eng::Log::SetEnabled(true);
    // Comes before the next poll, so the request has not completed yet and "aborted" replaces the
    // error from the start.
    failedAtStart->Abort();
    // Both finish in one poll; whichever completes first aborts the other.
    auto file = FileUrl(std::filesystem::path(CRUMBLE_TEST_DATA) / "hello.txt");
    // Both are declared up front because each callback captures the other by reference. Callbacks
    // run during a poll, by which time both have been assigned.
    std::shared_ptr<eng::WebRequest> a, b;
    a = queue.Start(file, [&](const eng::WebRequest& r) {
        record(r);
        b->Abort();
    });
    b = queue.Start(file, [&](const eng::WebRequest& r) {
        record(r);
        a->Abort();
    });
    ASSERT_TRUE(queue.WaitAll(5));
    ASSERT_EQ(seen.size(), 3u);
    // The final error must equal what the callback was told, so an abort that comes after
    // completion must change nothing.
    for (auto* r : {failedAtStart.get(), a.get(), b.get()})
        EXPECT_EQ(r->Error(), seen[r]) << r->Url().substr(0, 40);
    EXPECT_EQ(failedAtStart->Error(), "aborted");
}

// The transfer library is opened on first use: by name in turn, the first that loads wins;
// a library or symbol that is not there answers nullptr and the caller reports the failure.
TEST(LazyLibrary, OpensTheFirstNameThatLoadsAndAnswersNullForWhatIsMissing) {
    // The first name does not exist, so a usable symbol proves that the second one was tried.
    eng::LazyLibrary curl({"libcurl-not-here.so.9", "libcurl.so.4"});
    EXPECT_FALSE(curl.IsLoaded()) << "nothing is opened before it is asked for";
    EXPECT_NE(curl.Symbol("curl_easy_init"), nullptr);
    EXPECT_TRUE(curl.IsLoaded());
    EXPECT_EQ(curl.Symbol("curl_no_such_function"), nullptr);

    eng::LazyLibrary missing({"libcrumble-missing.so.1"});
    void (*fn)() = nullptr;
    // Bind reports failure through its result and leaves the pointer null, so a caller can test
    // either before calling.
    EXPECT_FALSE(missing.Bind(fn, "anything"));
    EXPECT_EQ(fn, nullptr);
    EXPECT_FALSE(missing.IsLoaded());
}

}  // namespace
