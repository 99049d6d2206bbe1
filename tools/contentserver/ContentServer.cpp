/*
 * Serves a table of routes over HTTPS on loopback. The constructor gets a certificate, installs
 * one catch-all GET handler, binds a port and starts a listening thread; the handler looks the
 * path up, counts and logs the request, and answers normally, with 503, in chunks or with a
 * broken-off body. One mutex guards routes, counts and log, since callers and server threads use
 * them at the same time.
 */
#include "ContentServer.h"

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>

#include "TestAuthority.h"

namespace crumble::contentserver {

std::string Md5Hex(const std::vector<std::uint8_t>& bytes) {
    unsigned char d[EVP_MAX_MD_SIZE];
    unsigned n = 0;
    EVP_Digest(bytes.data(), bytes.size(), d, &n, EVP_md5(), nullptr);
    static const char* hex = "0123456789ABCDEF";
    std::string s;
    for (unsigned i = 0; i < n; ++i) {
        // High four bits first: the byte 0x3F becomes "3F", and the 16 bytes of an MD5 give 32
        // characters.
        s += hex[d[i] >> 4];
        s += hex[d[i] & 15];
    }
    return s;
}

ContentServer::ContentServer(const TestAuthority& authority, const std::filesystem::path& certDir) {
    auto cert = certDir / "server-cert.pem";
    auto key = certDir / "server-key.pem";
    // An early return leaves mPort at 0, so Running() is how a caller learns of the failure.
    if (!authority.IssueServerCertificate(cert, key)) return;
    mServer = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
    if (!mServer->is_valid()) return;

    mServer->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        Route route;
        bool found = false;
        {
            std::lock_guard lock(mMutex);
            ++mTotal;
            // Counts run from the server's start, also for paths without a route. With failFirst =
            // 2, requests 1 and 2 get 503 and the third gets the route; requests made before Set
            // use up that number too.
            int n = ++mCounts[req.path];
            auto it = mRoutes.find(req.path);
            if (it != mRoutes.end()) {
                found = true;
                // A copy, so that Set or Remove on another thread cannot change the body while it
                // is sent outside the lock.
                route = it->second;
                if (n <= route.failFirst) {
                    mLog.push_back("503 " + req.path);
                    res.status = 503;
                    res.set_content("try again later", "text/plain");
                    return;
                }
            }
        }
        {
            std::lock_guard lock(mMutex);
            mLog.push_back(std::to_string(found ? route.status : 404) + " " + req.path);
        }
        if (!found) {
            res.status = 404;
            res.set_content("not here", "text/plain");
            return;
        }
        res.status = route.status;
        // The providers run after this handler has returned, so they share ownership of the body.
        auto body = std::make_shared<std::string>(std::move(route.body));
        if (route.chunked) {
            res.set_chunked_content_provider(
                route.contentType, [body](size_t offset, httplib::DataSink& sink) {
                    if (offset >= body->size()) {
                        sink.done();
                        return true;
                    }
                    size_t n = std::min<size_t>(64 * 1024, body->size() - offset);
                    return sink.write(body->data() + offset, n);
                });
        } else if (route.cutAfter > 0) {
            size_t cut = route.cutAfter;
            res.set_content_provider(
                body->size(), route.contentType,
                [body, cut](size_t offset, size_t length, httplib::DataSink& sink) {
                    // With a body of 1000 bytes and cutAfter = 300, the client is promised 1000,
                    // gets 300, and the next call ends the connection.
                    if (offset >= cut) return false;  // drops the connection
                    size_t n = std::min(length, cut - offset);
                    return sink.write(body->data() + offset, n);
                });
        } else {
            res.set_content(*body, route.contentType);
        }
    });
    // Binding before the thread starts means that the port is known when the constructor returns.
    mPort = mServer->bind_to_any_port("127.0.0.1");
    if (mPort <= 0) {
        mPort = 0;
        return;
    }
    mThread = std::thread([this] { mServer->listen_after_bind(); });
}

ContentServer::~ContentServer() {
    // listen_after_bind blocks its thread until stop() is called, so joining first would hang.
    if (mServer) mServer->stop();
    if (mThread.joinable()) mThread.join();
}

std::string ContentServer::BaseUrl() const {
    return "https://127.0.0.1:" + std::to_string(mPort) + "/";
}

void ContentServer::Set(const std::string& path, Route route) {
    std::lock_guard lock(mMutex);
    mRoutes[path] = std::move(route);
}

void ContentServer::Remove(const std::string& path) {
    std::lock_guard lock(mMutex);
    mRoutes.erase(path);
}

int ContentServer::Requests(const std::string& path) const {
    std::lock_guard lock(mMutex);
    auto it = mCounts.find(path);
    return it == mCounts.end() ? 0 : it->second;
}

std::vector<std::string> ContentServer::RequestLog() const {
    std::lock_guard lock(mMutex);
    return mLog;
}

int ContentServer::TotalRequests() const {
    std::lock_guard lock(mMutex);
    return mTotal;
}

}  // namespace crumble::contentserver
