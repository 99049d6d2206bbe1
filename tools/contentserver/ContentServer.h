#pragma once
// A real HTTPS server on the loopback address (cpp-httplib over OpenSSL) with a certificate
// from a TestAuthority: it answers GET requests from a table of routes, counts them, and can
// misbehave on purpose (fail the first N requests, stream without a length, break off a
// body). Used by the promotion tests and the local demo server. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class SSLServer;
}

namespace crumble::contentserver {

class TestAuthority;

// The MD5 of `bytes` in upper-case hex, as a more-games manifest names a preview's hash.
std::string Md5Hex(const std::vector<std::uint8_t>& bytes);

struct Route {
    int status = 200;
    std::string body;
    std::string contentType = "application/octet-stream";
    int failFirst = 0;         // answer 503 to this many requests first
    bool chunked = false;      // stream without a Content-Length
    std::size_t cutAfter = 0;  // > 0: announce the whole body, close after this many bytes
};

class ContentServer {
public:
    // Starts serving on 127.0.0.1 at a free port, with a certificate `authority` issues
    // (files written into `certDir`).
    ContentServer(const TestAuthority& authority, const std::filesystem::path& certDir);
    ~ContentServer();
    ContentServer(const ContentServer&) = delete;
    ContentServer& operator=(const ContentServer&) = delete;

    bool Running() const { return mPort > 0; }
    int Port() const { return mPort; }
    // "https://127.0.0.1:PORT/"
    std::string BaseUrl() const;

    void Set(const std::string& path, Route route);
    void Remove(const std::string& path);
    // Requests that reached a handler (a refused TLS handshake never does).
    int Requests(const std::string& path) const;
    int TotalRequests() const;
    // Every request so far as "status path", in the order they came.
    std::vector<std::string> RequestLog() const;

private:
    std::unique_ptr<httplib::SSLServer> mServer;
    std::thread mThread;
    int mPort = 0;
    mutable std::mutex mMutex;
    std::map<std::string, Route> mRoutes;
    std::map<std::string, int> mCounts;
    int mTotal = 0;
    std::vector<std::string> mLog;
};

}  // namespace crumble::contentserver
