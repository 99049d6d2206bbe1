#include "engine/platform/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <mutex>

#include "engine/core/Log.h"

namespace eng {

ENG_REGISTER_SYSTEM(WebRequestSystem);

namespace {
std::string& CaFileSetting() {
    static std::string file;
    return file;
}
}  // namespace

void WebRequest::SetCaFile(std::string pemFile) {
    CaFileSetting() = std::move(pemFile);
}

const std::string& WebRequest::CaFile() {
    return CaFileSetting();
}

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
        mTooLarge = true;
        return false;
    }
    mBody.insert(mBody.end(), data, data + n);
    return true;
}

void WebRequest::Abort() {
    if (IsDone()) return;
    if (mQueue) mQueue->Remove(*this);
    Finish("aborted");
}

void WebRequest::Finish(std::string error) {
    // Aborting a request that failed at start, or one already collected by this poll,
    // finishes it early; the outcome the caller saw then stands.
    if (IsDone()) return;
    mError = std::move(error);
    auto onDone = std::move(mOnDone);
    mOnDone = nullptr;
    Complete();
    if (onDone) onDone(*this);
}

WebRequestQueue::WebRequestQueue() = default;

bool WebRequestQueue::EnsureMulti() {
    // The transfer library (and the TLS stack under it) is set up on the first request, not
    // at start: a game that never goes online keeps about 2 MB less resident.
    if (mMulti) return true;
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    mMulti = curl_multi_init();
    return mMulti != nullptr;
}

WebRequestQueue::~WebRequestQueue() {
    for (auto& [easy, req] : mRunning) {
        curl_multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(easy));
        curl_easy_cleanup(static_cast<CURL*>(easy));
        req->mEasy = nullptr;
        req->mQueue = nullptr;
        req->mError = "aborted";
    }
    if (mMulti) curl_multi_cleanup(static_cast<CURLM*>(mMulti));
}

std::shared_ptr<WebRequest> WebRequestQueue::Start(std::string url, WebRequest::Callback onDone,
                                                   WebRequestOptions options) {
    std::shared_ptr<WebRequest> req(new WebRequest(std::move(url), options, std::move(onDone)));
    CURL* easy = nullptr;
    auto fail = [&](std::string why) {
        if (easy) curl_easy_cleanup(easy);
        Log::Warn("WebRequest: cannot start GET {}: {}", req->mUrl, why);
        mFailedAtStart.emplace_back(req, std::move(why));
        return req;
    };
    if (!EnsureMulti()) return fail("cannot set up the transfer library");
    easy = curl_easy_init();
    if (!easy) return fail("out of memory");

    auto ms = [](double s) { return static_cast<long>(s * 1000.0); };
    CURLcode rc = curl_easy_setopt(easy, CURLOPT_URL, req->mUrl.c_str());
    // file:// so that tests and packaged data can go through the same path; never a redirect
    // to a local file.
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, options.httpsOnly ? "https" : "http,https,file");
    if (rc == CURLE_OK)
        rc = curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, options.httpsOnly ? "https" : "http,https");
    if (rc == CURLE_OK && !WebRequest::CaFile().empty()) {
        // Only the given authorities: a test's own CA must not fall back to the system store.
        rc = curl_easy_setopt(easy, CURLOPT_CAINFO, WebRequest::CaFile().c_str());
        if (rc == CURLE_OK) rc = curl_easy_setopt(easy, CURLOPT_CAPATH, nullptr);
    }
    if (rc != CURLE_OK) return fail(curl_easy_strerror(rc));
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, ms(options.timeoutSeconds));
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, ms(options.connectTimeoutSeconds));
    if (options.stallSeconds > 0) {
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(options.stallSeconds)));
    }
    curl_easy_setopt(easy, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(options.maxBytes));
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "crumble/1");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::WriteCallback);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, req.get());
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, req->mErrorBuffer);
    curl_easy_setopt(easy, CURLOPT_PRIVATE, req.get());

    CURLMcode mc = curl_multi_add_handle(static_cast<CURLM*>(mMulti), easy);
    if (mc != CURLM_OK) return fail(curl_multi_strerror(mc));
    req->mEasy = easy;
    req->mQueue = this;
    mRunning.emplace(easy, req);
    return req;
}

void WebRequestQueue::Remove(WebRequest& req) {
    if (!req.mEasy) return;
    void* easy = req.mEasy;
    curl_multi_remove_handle(static_cast<CURLM*>(mMulti), static_cast<CURL*>(easy));
    curl_easy_cleanup(static_cast<CURL*>(easy));
    req.mEasy = nullptr;
    req.mQueue = nullptr;
    mRunning.erase(easy);  // may drop the last owner but the caller: req stays valid for it
}

void WebRequestQueue::Poll() {
    // Completed requests are collected first: callbacks may start new requests.
    std::vector<std::pair<std::shared_ptr<WebRequest>, std::string>> done;
    done.swap(mFailedAtStart);

    if (!mRunning.empty()) {
        int running = 0;
        curl_multi_perform(static_cast<CURLM*>(mMulti), &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(static_cast<CURLM*>(mMulti), &left)) {
            if (msg->msg != CURLMSG_DONE) continue;
            auto it = mRunning.find(msg->easy_handle);
            if (it == mRunning.end()) continue;
            auto req = it->second;
            CURLcode result = msg->data.result;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &req->mStatus);
            std::string error;
            if (req->mTooLarge || result == CURLE_FILESIZE_EXCEEDED) {
                error = "response larger than " + std::to_string(req->mOptions.maxBytes) + " bytes";
            } else if (result != CURLE_OK) {
                error = req->mErrorBuffer[0] ? req->mErrorBuffer : curl_easy_strerror(result);
            } else if (req->mStatus >= 400) {
                error = "HTTP " + std::to_string(req->mStatus);
            }
            Remove(*req);
            done.emplace_back(std::move(req), std::move(error));
        }
    }
    for (auto& [req, error] : done) req->Finish(std::move(error));
}

bool WebRequestQueue::WaitAll(double seconds) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (Running() > 0 && std::chrono::steady_clock::now() < deadline) {
        Poll();
        if (Running() == 0) break;
        int fds = 0;
        curl_multi_poll(static_cast<CURLM*>(mMulti), nullptr, 0, 20, &fds);
    }
    return Running() == 0;
}

}  // namespace eng
