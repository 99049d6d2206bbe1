/*
 * Makes X.509 certificates with OpenSSL and writes them as PEM. The constructor creates a P-256
 * key and a self-signed root, which stay in Impl; IssueServerCertificate signs a fresh key's
 * certificate with them. Both kinds start in NewCert, then get issuer and extensions, and are
 * signed last because the signature covers those fields.
 */
#include "TestAuthority.h"

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <cstdio>

namespace crumble::contentserver {

namespace {
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* x) const { X509_free(x); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Cert = std::unique_ptr<X509, CertFree>;

// The issuer is the source for an authority key identifier, the certificate itself for a subject
// key identifier. X509_add_ext stores a copy, so ext is freed on success and failure alike.
bool AddExtension(X509* cert, X509* issuer, int nid, const char* value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, issuer, cert, nullptr, nullptr, 0);
    X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
    if (!ext) return false;
    bool ok = X509_add_ext(cert, ext, -1) == 1;
    X509_EXTENSION_free(ext);
    return ok;
}

// The result has no issuer, extensions or signature yet; the caller adds them.
Cert NewCert(EVP_PKEY* subjectKey, const std::string& cn, long serial) {
    Cert x(X509_new());
    // The version field counts from zero: 2 means v3, which extensions require.
    X509_set_version(x.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(x.get()), serial);
    // Starting an hour back tolerates a client clock that runs slightly behind.
    X509_gmtime_adj(X509_getm_notBefore(x.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(x.get()), 86400);
    X509_set_pubkey(x.get(), subjectKey);
    X509_NAME* name = X509_get_subject_name(x.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                               reinterpret_cast<const unsigned char*>(cn.c_str()), -1, -1, 0);
    return x;
}

bool WritePem(const std::filesystem::path& file, X509* cert, EVP_PKEY* key) {
    std::FILE* f = std::fopen(file.c_str(), "wb");
    if (!f) return false;
    // A non-null cert takes precedence over key. The key is written unencrypted, as no cipher is
    // given.
    bool ok = cert ? PEM_write_X509(f, cert) == 1
                   : PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // fclose comes first so that the file is closed even when the write failed, and a failed final
    // flush counts as an error.
    return std::fclose(f) == 0 && ok;
}

long NextSerial() {
    static long serial = 1000;
    return ++serial;
}
}  // namespace

struct TestAuthority::Impl {
    Key key;
    Cert cert;
};

TestAuthority::TestAuthority(const std::string& commonName) : mImpl(std::make_unique<Impl>()) {
    mImpl->key.reset(EVP_EC_gen("P-256"));
    mImpl->cert = NewCert(mImpl->key.get(), commonName, NextSerial());
    X509* c = mImpl->cert.get();
    X509_set_issuer_name(c, X509_get_subject_name(c));
    AddExtension(c, c, NID_basic_constraints, "critical,CA:TRUE");
    AddExtension(c, c, NID_key_usage, "critical,keyCertSign,cRLSign");
    // The "keyid:always" extension of issued certificates copies this identifier, so issuing
    // depends on it.
    AddExtension(c, c, NID_subject_key_identifier, "hash");
    X509_sign(c, mImpl->key.get(), EVP_sha256());
}

TestAuthority::~TestAuthority() = default;

bool TestAuthority::WriteCaPem(const std::filesystem::path& file) const {
    return WritePem(file, mImpl->cert.get(), nullptr);
}

bool TestAuthority::IssueServerCertificate(const std::filesystem::path& certFile,
                                           const std::filesystem::path& keyFile) const {
    Key key(EVP_EC_gen("P-256"));
    if (!key) return false;
    Cert leaf = NewCert(key.get(), "127.0.0.1", NextSerial());
    X509* c = leaf.get();
    X509* ca = mImpl->cert.get();
    X509_set_issuer_name(c, X509_get_subject_name(ca));
    // The chain stops at the first failure, before either file is written. Clients match the
    // address against the subject alternative name.
    bool ok = AddExtension(c, ca, NID_basic_constraints, "critical,CA:FALSE") &&
              AddExtension(c, ca, NID_key_usage, "critical,digitalSignature") &&
              AddExtension(c, ca, NID_ext_key_usage, "serverAuth") &&
              AddExtension(c, ca, NID_subject_alt_name, "IP:127.0.0.1,DNS:localhost") &&
              AddExtension(c, ca, NID_authority_key_identifier, "keyid:always") &&
              X509_sign(c, mImpl->key.get(), EVP_sha256()) > 0;
    return ok && WritePem(certFile, c, nullptr) && WritePem(keyFile, nullptr, key.get());
}

}  // namespace crumble::contentserver
