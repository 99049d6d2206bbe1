#pragma once
// Asynchronous HTTP(S) GET (and file:// reads) over libcurl's multi interface. Nothing
// blocks: requests are driven by WebRequestQueue::Poll, which the engine's WebRequestSystem
// calls once per frame at frame begin, so completion callbacks run on the main thread.
//
// Every request verifies TLS peer and host, follows at most 5 redirects (to http/https only),
// gives up after its timeout and refuses bodies larger than its size limit. A request is an
// AsyncOperation: routines `co_await` it; or pass a callback to Get.
//
//   auto req = eng::WebRequest::Get(url);
//   co_await req;
//   if (req->Succeeded()) Use(req->Bytes());

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Routine.h"

namespace eng {

struct WebRequestOptions {
    std::size_t maxBytes = 16u << 20;  // a larger body fails the request
    double timeoutSeconds = 30;        // whole transfer
    double connectTimeoutSeconds = 10;
    double stallSeconds = 15;  // no byte for this long fails the request
    bool httpsOnly = false;    // refuse http:// and file://, also in redirects
};

class WebRequestQueue;

class WebRequest : public AsyncOperation {
public:
    using Callback = std::function<void(const WebRequest&)>;

    // Starts a GET on the current engine's WebRequestSystem; `onDone` (optional) runs once on
    // the main thread when the request completes (IsDone() is true by then), before routines
    // waiting on it resume.
    static std::shared_ptr<WebRequest> Get(std::string url, Callback onDone = {},
                                           WebRequestOptions options = {});

    const std::string& Url() const { return mUrl; }
    // Valid once IsDone(). HTTP status of the last response; 0 for file:// and when no
    // response arrived.
    long Status() const { return mStatus; }
    // The body (also of an error response).
    const std::vector<std::uint8_t>& Bytes() const { return mBody; }
    std::string Text() const { return std::string(mBody.begin(), mBody.end()); }
    // Empty on success; otherwise what went wrong: a transport error ("Couldn't resolve host
    // ..."), "HTTP 404", "response larger than N bytes", "aborted".
    const std::string& Error() const { return mError; }
    bool Succeeded() const { return IsDone() && mError.empty(); }
    // The body was over WebRequestOptions::maxBytes: asking again gets the same answer.
    bool TooLarge() const { return mTooLarge; }

    // Stops the transfer; the request completes at once with the error "aborted".
    void Abort();

    // The certificate authorities that TLS peers must chain to: a PEM bundle file, instead of
    // the system's store (`--ca-file`, tests with their own authority). Empty: the system's.
    // Verification itself is always on. Applies to requests started afterwards.
    static void SetCaFile(std::string pemFile);
    static const std::string& CaFile();

private:
    friend class WebRequestQueue;
    WebRequest(std::string url, WebRequestOptions options, Callback onDone)
        : mUrl(std::move(url)), mOptions(options), mOnDone(std::move(onDone)) {}
    void Finish(std::string error);
    bool AppendBody(const char* data, std::size_t n);
    static std::size_t WriteCallback(char* data, std::size_t size, std::size_t count, void* self);

    std::string mUrl;
    WebRequestOptions mOptions;
    Callback mOnDone;
    long mStatus = 0;
    std::vector<std::uint8_t> mBody;
    std::string mError;
    bool mTooLarge = false;
    char mErrorBuffer[256] = {};
    void* mEasy = nullptr;  // CURL*, owned by the queue while running
    WebRequestQueue* mQueue = nullptr;
};

// Owns one libcurl multi handle (made on the first request) and the requests running on
// it. Main thread only.
class WebRequestQueue {
public:
    WebRequestQueue();
    // Running requests are dropped without completing (their callbacks would reach a game
    // that is shutting down).
    ~WebRequestQueue();
    WebRequestQueue(const WebRequestQueue&) = delete;
    WebRequestQueue& operator=(const WebRequestQueue&) = delete;

    // Starts a GET; a URL curl cannot take (bad scheme, ...) completes at the next Poll with
    // the error.
    std::shared_ptr<WebRequest> Start(std::string url, WebRequest::Callback onDone = {},
                                      WebRequestOptions options = {});
    // Advances every transfer without blocking and completes the finished ones.
    void Poll();
    std::size_t Running() const { return mRunning.size() + mFailedAtStart.size(); }
    // Polls, waiting on the sockets, until nothing runs or `seconds` pass; true if all done.
    // For tests and tools; the game never blocks on a request.
    bool WaitAll(double seconds);

private:
    friend class WebRequest;
    void Remove(WebRequest& req);
    bool EnsureMulti();

    void* mMulti = nullptr;  // CURLM*
    std::unordered_map<void*, std::shared_ptr<WebRequest>> mRunning;
    std::vector<std::pair<std::shared_ptr<WebRequest>, std::string>> mFailedAtStart;
};

// Polls the engine's web requests at the start of every frame.
class WebRequestSystem : public EngineSystem {
public:
    int Priority() const override { return -10; }  // finished requests call back in the frame
    explicit WebRequestSystem(Engine&) {}
    void OnFrameBegin() override { mQueue.Poll(); }
    WebRequestQueue& Queue() { return mQueue; }

private:
    WebRequestQueue mQueue;
};

}  // namespace eng
