/*
 * Runs HTTP GET requests in the background of a frame loop, on one libcurl multi handle per queue.
 * Starting a request configures an easy handle and files it in the running map; each poll moves
 * the transfers on, collects the finished ones and only then calls their callbacks. A request that
 * cannot start is reported by the next poll, like one that failed later. The queue owns the curl
 * handles and shares ownership of the requests while they run. There is no locking around a queue,
 * so starting, polling and aborting belong on one thread.
 */
#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/core/Log.h"
#include "engine/platform/LazyLibrary.h"

namespace eng {

ENG_REGISTER_SYSTEM(WebRequestSystem);

namespace {
// libcurl is opened on the first request (see LazyLibrary): the game links none of it.
struct CurlApi {
    // decltype takes each pointer's type from curl's own header, so calls are type checked like
    // direct ones, yet the functions are never referenced for the linker.
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_strerror) multi_strerror = nullptr;
    // True only when every function was found. Binding stops at the first failure and leaves the
    // later pointers null, so this must be checked before any call through the table.
    bool ok = false;
};

// The table is filled once, and a failed load is remembered too: later calls do not try again. The
// library object is static because the pointers lead into it and must not outlive it.
const CurlApi& Curl() {
    static const CurlApi api = [] {
        static LazyLibrary lib({"libcurl.so.4", "libcurl.so"});
        CurlApi a;
        a.ok = lib.Bind(a.global_init, "curl_global_init") &&
               lib.Bind(a.easy_init, "curl_easy_init") &&
               lib.Bind(a.easy_cleanup, "curl_easy_cleanup") &&
               lib.Bind(a.easy_setopt, "curl_easy_setopt") &&
               lib.Bind(a.easy_getinfo, "curl_easy_getinfo") &&
               lib.Bind(a.easy_strerror, "curl_easy_strerror") &&
               lib.Bind(a.multi_init, "curl_multi_init") &&
               lib.Bind(a.multi_cleanup, "curl_multi_cleanup") &&
               lib.Bind(a.multi_add_handle, "curl_multi_add_handle") &&
               lib.Bind(a.multi_remove_handle, "curl_multi_remove_handle") &&
               lib.Bind(a.multi_perform, "curl_multi_perform") &&
               lib.Bind(a.multi_info_read, "curl_multi_info_read") &&
               lib.Bind(a.multi_poll, "curl_multi_poll") &&
               lib.Bind(a.multi_strerror, "curl_multi_strerror");
        return a;
    }();
    return api;
}

std::string& CaFileSetting() {
    static std::string file;
    return file;
}
}  // namespace

// Start reads this setting for each request, so a change affects requests started afterwards and
// not those already running.
void WebRequest::SetCaFile(std::string pemFile) {
    CaFileSetting() = std::move(pemFile);
}

const std::string& WebRequest::CaFile() {
    return CaFileSetting();
}

// Called by curl from inside multi_perform, with the request that Start passed as
// CURLOPT_WRITEDATA.
size_t WebRequest::WriteCallback(char* data, size_t size, size_t count, void* self) {
    // Returning less than given makes curl abort the transfer.
    return static_cast<WebRequest*>(self)->AppendBody(data, size * count) ? size * count : 0;
}

std::shared_ptr<WebRequest> WebRequest::Get(std::string url, Callback onDone,
                                            WebRequestOptions options) {
    auto* system = Engine::Current().GetSystem<WebRequestSystem>();
    ENG_ASSERT(system,
               "WebRequestSystem is not registered: link engine/platform/WebRequest.cpp whole");
    return system->Queue().Start(std::move(url), std::move(onDone), options);
}

bool WebRequest::AppendBody(const char* data, size_t n) {
    // Servers that send no length (or lie) are cut off here.
    if (mBody.size() + n > mOptions.maxBytes) {
        // Lets Poll tell this abort from other write errors. The chunk is refused whole: with a
        // limit of 1000 and 900 bytes held, 100 more fit, but 200 more leave the body at 900.
        mTooLarge = true;
        return false;
    }
    mBody.insert(mBody.end(), data, data + n);
    return true;
}

void WebRequest::Abort() {
    if (IsDone()) return;
    // The handle goes first, so that curl can no longer write into the request when its callback
    // runs. Remove may drop the queue's reference, so the caller must hold one of its own. The
    // callback runs inside this call.
    if (mQueue) mQueue->Remove(*this);
    Finish("aborted");
}

void WebRequest::Finish(std::string error) {
    // Aborting a request that failed at start, or one already collected by this poll,
    // finishes it early; the outcome the caller saw then stands.
    if (IsDone()) return;
    mError = std::move(error);
    // Moving the callback to a local makes it run at most once and frees whatever it captured when
    // this method returns, even a reference to this very request.
    auto onDone = std::move(mOnDone);
    mOnDone = nullptr;
    Complete();
    if (onDone) onDone(*this);
}

WebRequestQueue::WebRequestQueue() = default;

bool WebRequestQueue::EnsureMulti() {
    // The transfer library (and the TLS stack under it) is loaded and set up on the first
    // request, not at start: a game that never goes online keeps a few MB less resident.
    if (mMulti) return true;
    if (!Curl().ok) return false;
    // curl's global setup belongs to the process, not to a queue, so several queues share one
    // flag.
    static std::once_flag once;
    std::call_once(once, [] { Curl().global_init(CURL_GLOBAL_DEFAULT); });
    // If this fails mMulti stays null, and the next request tries again.
    mMulti = Curl().multi_init();
    return mMulti != nullptr;
}

WebRequestQueue::~WebRequestQueue() {
    // No callback runs here. Each request still running gets its error text and loses its
    // pointers, so a later Abort does not reach into the destroyed queue. Easy handles must leave
    // the multi handle before it is cleaned up.
    for (auto& [easy, req] : mRunning) {
        Curl().multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(easy));
        Curl().easy_cleanup(static_cast<CURL*>(easy));
        req->mEasy = nullptr;
        req->mQueue = nullptr;
        req->mError = "aborted";
    }
    if (mMulti) Curl().multi_cleanup(static_cast<CURLM*>(mMulti));
}

std::shared_ptr<WebRequest> WebRequestQueue::Start(std::string url, WebRequest::Callback onDone,
                                                   WebRequestOptions options) {
    std::shared_ptr<WebRequest> req(new WebRequest(std::move(url), options, std::move(onDone)));
    CURL* easy = nullptr;
    // Frees the easy handle if there is one and leaves the failure for the next Poll, so the
    // callback cannot run before the caller has the returned request.
    auto fail = [&](std::string why) {
        if (easy) Curl().easy_cleanup(easy);
        Log::Warn("WebRequest: cannot start GET {}: {}", req->mUrl, why);
        mFailedAtStart.emplace_back(req, std::move(why));
        return req;
    };
    if (!EnsureMulti()) return fail("cannot set up the transfer library");
    easy = Curl().easy_init();
    if (!easy) return fail("out of memory");

    // Truncates to whole milliseconds: 2.5 gives 2500, while anything below 0.001 gives 0, which
    // curl reads as no overall limit, or as its default for connecting.
    auto ms = [](double s) { return static_cast<long>(s * 1000.0); };
    // The options checked through rc decide where the request may go and whom it trusts. The first
    // failure ends the request, so a library that does not know the protocol options refuses it
    // instead of running it unrestricted.
    CURLcode rc = Curl().easy_setopt(easy, CURLOPT_URL, req->mUrl.c_str());
    // file:// so that tests and packaged data can go through the same path; never a redirect
    // to a local file.
    if (rc == CURLE_OK)
        rc = Curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR,
                                options.httpsOnly ? "https" : "http,https,file");
    if (rc == CURLE_OK)
        rc = Curl().easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR,
                                options.httpsOnly ? "https" : "http,https");
    if (rc == CURLE_OK && !WebRequest::CaFile().empty()) {
        // Only the given authorities: a test's own CA must not fall back to the system store.
        rc = Curl().easy_setopt(easy, CURLOPT_CAINFO, WebRequest::CaFile().c_str());
        if (rc == CURLE_OK) rc = Curl().easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (rc != CURLE_OK) return fail(Curl().easy_strerror(rc));
    Curl().easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    // Keeps curl from using signals for its timeouts, which does not go well with a program that
    // has several threads.
    Curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms(options.timeoutSeconds));
    Curl().easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms(options.connectTimeoutSeconds));
    // Ends a transfer that stays below one byte per second for this long. Only whole seconds
    // count: 2.9 becomes 2, and 0.5 is raised to 1 because 0 would switch the check off.
    if (options.stallSeconds > 0) {
        Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        Curl().easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                           std::max(1L, static_cast<long>(options.stallSeconds)));
    }
    // Refuses a response as soon as its announced length is over the limit; AppendBody covers
    // those that announce none.
    Curl().easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    Curl().easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    Curl().easy_setopt(easy, CURLOPT_USERAGENT, "crumble/1");
    Curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::WriteCallback);
    // curl keeps raw pointers to the request and its error buffer. The reference stored in
    // mRunning keeps both alive until the handle is removed.
    Curl().easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
    Curl().easy_setopt(easy, CURLOPT_ERRORBUFFER, req->mErrorBuffer);
    Curl().easy_setopt(easy, CURLOPT_PRIVATE, req.get());

    CURLMcode mc = Curl().multi_add_handle(static_cast<CURLM*>(mMulti), easy);
    if (mc != CURLM_OK) return fail(Curl().multi_strerror(mc));
    // Set only once the multi handle has accepted the transfer, so a request that failed above
    // never looks like a running one to Remove or Abort.
    req->mEasy = easy;
    req->mQueue = this;
    mRunning.emplace(easy, req);
    return req;
}

void WebRequestQueue::Remove(WebRequest& req) {
    // Without a handle the request is not running, so a second removal does nothing.
    if (!req.mEasy) return;
    void* easy = req.mEasy;
    Curl().multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(easy));
    Curl().easy_cleanup(static_cast<CURL*>(easy));
    req.mEasy = nullptr;
    req.mQueue = nullptr;
    mRunning.erase(easy);  // may drop the last owner but the caller: req stays valid for it
}

void WebRequestQueue::Poll() {
    // Completed requests are collected first: callbacks may start new requests.
    std::vector<std::pair<std::shared_ptr<WebRequest>, std::string>> done;
    // Taking the list out first means that a start failing inside a callback below waits for the
    // next Poll.
    done.swap(mFailedAtStart);

    if (!mRunning.empty()) {
        int running = 0;
        Curl().multi_perform(static_cast<CURLM*>(mMulti), &running);
        int left = 0;
        while (CURLMsg* msg = Curl().multi_info_read(static_cast<CURLM*>(mMulti), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = mRunning.find(msg->easy_handle);
            if (it == mRunning.end()) continue;
            // A copy of the shared pointer, since Remove erases the map entry that `it` points to.
            auto req = it->second;
            // The result and the status must be read before Remove, because msg and the easy
            // handle are no longer valid after it.
            CURLcode result = msg->data.result;
            Curl().easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &req->mStatus);
            std::string error;
            // Size is tested first: when AppendBody refuses data, curl reports just a write error,
            // which would hide the real reason.
            if (req->mTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                req->mTooLarge = true;
                error = "response larger than " + std::to_string(req->mOptions.maxBytes) + " bytes";
            } else if (result != CURLE_OK) {
                // The buffer holds curl's detailed message but can be empty, and then the general
                // text for the code is used.
                error = req->mErrorBuffer[0] ? req->mErrorBuffer : Curl().easy_strerror(result);
            } else if (req->mStatus >= 400) {
                error = "HTTP " + std::to_string(req->mStatus);
            }
            Remove(*req);
            done.emplace_back(std::move(req), std::move(error));
        }
    }
    // Runs after the loop over curl's messages, so callbacks may start or abort requests freely.
    // If one aborts a request still waiting in this list, Finish ignores the second outcome.
    for (auto& [req, error] : done) req->Finish(std::move(error));
}

// Blocks the caller and runs callbacks from within. On timeout it returns false and leaves the
// remaining requests running; with zero or negative seconds it does not poll at all.
bool WebRequestQueue::WaitAll(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Running() > 0 && std::chrono::steady_clock::now() < deadline) {
        Poll();
        if (Running() == 0) break;
        int fds = 0;
        // Sleeps until there is network activity or 20 ms have passed, instead of spinning, so the
        // wait can overrun the deadline by about that much.
        Curl().multi_poll(static_cast<CURLM*>(mMulti), nullptr, 0, 20, &fds);
    }
    return Running() == 0;
}

}  // namespace eng
