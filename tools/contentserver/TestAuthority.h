#pragma once
// A certificate authority made on the spot, and server certificates it signs for the
// loopback address: what a test (or the local demo server) needs to speak real TLS to the
// game without switching verification off. EC P-256 keys, SHA-256 signatures, valid from an
// hour ago for a day.

#include <filesystem>
#include <memory>
#include <string>

namespace crumble::contentserver {

class TestAuthority {
public:
    // A new authority named `commonName`.
    explicit TestAuthority(const std::string& commonName = "Crumble Test CA");
    ~TestAuthority();
    TestAuthority(const TestAuthority&) = delete;
    TestAuthority& operator=(const TestAuthority&) = delete;

    // Writes the authority's certificate (the bundle a client trusts) as PEM.
    bool WriteCaPem(const std::filesystem::path& file) const;
    // Issues a server certificate for 127.0.0.1 and localhost and writes it and its key
    // as PEM files.
    bool IssueServerCertificate(const std::filesystem::path& certFile,
                                const std::filesystem::path& keyFile) const;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace crumble::contentserver
