/*
 * Turns bytes, texts and files into MD5 digests, CRC-32 values, Base64 and CBC cipher text, and
 * back where that is possible. The text and file forms first become a byte buffer through ToBytes,
 * Encode or ReadWhole and then share the byte-level method of their kind. MD5 and the ciphers call
 * libcrypto through the table that Crypto() fills on first use, while CRC-32 and Base64 work
 * without it. A cipher call picks its cipher by key length, must pass CheckSizes, and only then
 * enters RunCipher. The masked forms wrap that path with an XOR mask on the plain side and Base64
 * on the encrypted side. MD5Thread hands a digest from its worker to the main thread through an
 * atomic flag.
 */
#include "game/services/CryptUtils.h"

#include <iconv.h>
#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/data/FileRead.h"
#include "engine/platform/LazyLibrary.h"

namespace crumble::VX {

ENG_REGISTER_COMPONENT(MD5Thread);

namespace {

// The crypto library is opened on first use (see LazyLibrary): the game links none of it.
struct CryptoApi {
    // decltype takes just the signature from the OpenSSL headers and never evaluates the name, so
    // these members create no link-time reference to libcrypto.
    decltype(&::EVP_CIPHER_CTX_new) CIPHER_CTX_new = nullptr;
    decltype(&::EVP_CIPHER_CTX_free) CIPHER_CTX_free = nullptr;
    decltype(&::EVP_CipherInit_ex) CipherInit_ex = nullptr;
    decltype(&::EVP_CIPHER_get_block_size) CIPHER_get_block_size = nullptr;
    decltype(&::EVP_CipherUpdate) CipherUpdate = nullptr;
    decltype(&::EVP_CipherFinal_ex) CipherFinal_ex = nullptr;
    decltype(&::EVP_des_ede_cbc) des_ede_cbc = nullptr;
    decltype(&::EVP_des_ede3_cbc) des_ede3_cbc = nullptr;
    decltype(&::EVP_aes_128_cbc) aes_128_cbc = nullptr;
    decltype(&::EVP_aes_192_cbc) aes_192_cbc = nullptr;
    decltype(&::EVP_aes_256_cbc) aes_256_cbc = nullptr;
    decltype(&::EVP_Digest) Digest = nullptr;
    decltype(&::EVP_md5) md5 = nullptr;
    // True only if every function above was bound. While it is false some pointers may still be
    // null, so test it before calling through the table.
    bool ok = false;
};

// The function-local static is built once even if two threads arrive together. That matters
// because the MD5 worker also comes through here and may be the first caller. A failed load is
// kept as well: later calls see ok == false and do not try again.
const CryptoApi& Crypto() {
    static const CryptoApi api = [] {
        // Static, so that the library object outlives this lambda; the pointers bound from it stay
        // in use afterwards.
        static eng::LazyLibrary lib({"libcrypto.so.3", "libcrypto.so"});
        CryptoApi a;
        // The && chain stops at the first name that cannot be bound and leaves the later pointers
        // null.
        a.ok = lib.Bind(a.CIPHER_CTX_new, "EVP_CIPHER_CTX_new") &&
               lib.Bind(a.CIPHER_CTX_free, "EVP_CIPHER_CTX_free") &&
               lib.Bind(a.CipherInit_ex, "EVP_CipherInit_ex") &&
               lib.Bind(a.CIPHER_get_block_size, "EVP_CIPHER_get_block_size") &&
               lib.Bind(a.CipherUpdate, "EVP_CipherUpdate") &&
               lib.Bind(a.CipherFinal_ex, "EVP_CipherFinal_ex") &&
               lib.Bind(a.des_ede_cbc, "EVP_des_ede_cbc") &&
               lib.Bind(a.des_ede3_cbc, "EVP_des_ede3_cbc") &&
               lib.Bind(a.aes_128_cbc, "EVP_aes_128_cbc") &&
               lib.Bind(a.aes_192_cbc, "EVP_aes_192_cbc") &&
               lib.Bind(a.aes_256_cbc, "EVP_aes_256_cbc") && lib.Bind(a.Digest, "EVP_Digest") &&
               lib.Bind(a.md5, "EVP_md5");
        return a;
    }();
    return api;
}

// Byte masks of the text forms; each pair is used both ways, so they only obfuscate.
constexpr uint8_t MASK_C_EVEN = 0x5A, MASK_C_ODD = 0xC3;
// The C pair goes with Triple DES, the T pair with AES. Changing a value would make existing texts
// decrypt to wrong characters without any error, since the mask is undone after the cipher has
// already succeeded.
constexpr uint8_t MASK_T_EVEN = 0x2D, MASK_T_ODD = 0x96;

Bytes ToBytes(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

std::string FromBytes(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// `what` is the name of the public method, used for the log line. The failure is logged here, so
// callers just pass the nullopt on.
std::optional<Bytes> ReadWhole(const std::filesystem::path& file, const char* what) {
    auto r = eng::ReadRegularFile(file, eng::FileKind::Asset);
    if (!r) {
        eng::Log::Error("CryptUtils::{}: cannot read '{}': it {}", what, file.string(), r.why);
        return std::nullopt;
    }
    return Bytes(r.bytes.begin(), r.bytes.end());
}

// UTF-8 text in `encoding`; iconv knows the names (case-insensitive).
std::optional<Bytes> Encode(std::string_view text, const std::string& encoding) {
    iconv_t cd = iconv_open(encoding.c_str(), "UTF-8");
    if (cd == iconv_t(-1)) {
        eng::Log::Error("CryptUtils: unknown text encoding '{}'", encoding);
        return std::nullopt;
    }
    // Four output bytes per input byte cover the widest common case, an ASCII character written as
    // UTF-32, and the 16 spare bytes leave room for a byte order mark or a closing shift sequence.
    // For "abc" that is 28 bytes. Should it still not fit, iconv reports an error and the result
    // is nullopt.
    Bytes out(text.size() * 4 + 16);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* dst = reinterpret_cast<char*>(out.data());
    size_t outLeft = out.size();
    // iconv returns the number of characters it converted irreversibly, so any value but
    // size_t(-1) counts as success. It advances dst and lowers outLeft as it writes.
    size_t r = iconv(cd, &in, &inLeft, &dst, &outLeft);
    // A null input makes iconv write the sequence that returns a stateful encoding to its initial
    // state. It is skipped after an error so that r still holds the failure.
    if (r != size_t(-1)) r = iconv(cd, nullptr, nullptr, &dst, &outLeft);  // shift state
    iconv_close(cd);
    if (r == size_t(-1)) {
        eng::Log::Error("CryptUtils: the text cannot be written in '{}'", encoding);
        return std::nullopt;
    }
    // outLeft is what remains unused, so the difference is the number of bytes written.
    out.resize(out.size() - outLeft);
    return out;
}

// XOR undoes itself, so the same call with the same pair both masks and unmasks. The choice
// depends on the index, so it has to run over the whole text from its first byte. With the C pair
// "AB" (0x41, 0x42) becomes 0x1B, 0x81, and a second pass restores it.
void Mask(Bytes& b, uint8_t even, uint8_t odd) {
    for (size_t i = 0; i < b.size(); ++i) b[i] ^= (i % 2 == 0) ? even : odd;
}

// unique_ptr calls this only for a non-null context, so the pointer to the free function is used
// only after the matching new function has worked.
struct CtxDeleter {
    void operator()(EVP_CIPHER_CTX* c) const { Crypto().CIPHER_CTX_free(c); }
};

// Runs one complete encryption or decryption. Call it only after CheckSizes has passed: the
// context is created through the library table before anything is tested here, and OpenSSL reads
// as many key and IV bytes as the cipher needs without being told how many there are.
std::optional<Bytes> RunCipher(const EVP_CIPHER* cipher, const char* name, const Bytes& data,
                               std::string_view key, std::string_view iv, bool encrypt) {
    std::unique_ptr<EVP_CIPHER_CTX, CtxDeleter> ctx(Crypto().CIPHER_CTX_new());
    if (!ctx || !cipher) {
        eng::Log::Error("CryptUtils: {} is not available", name);
        return std::nullopt;
    }
    const auto* k = reinterpret_cast<const unsigned char*>(key.data());
    const auto* v = reinterpret_cast<const unsigned char*>(iv.data());
    if (Crypto().CipherInit_ex(ctx.get(), cipher, nullptr, k, v, encrypt ? 1 : 0) != 1) {
        eng::Log::Error("CryptUtils: {} refused the key or IV", name);
        return std::nullopt;
    }
    // Padding adds between one byte and a whole block, so one extra block is enough for either
    // direction. Encrypting 5 bytes with AES reserves 21 and yields 16; encrypting 16 bytes yields
    // 32.
    Bytes out(data.size() + size_t(Crypto().CIPHER_get_block_size(cipher)));
    int len1 = 0, len2 = 0;
    // Update may hold back a partial or last block, which Final then writes, so Final has to
    // continue at len1. On decryption Final fails if the data is not a whole number of blocks or
    // the padding does not check out.
    if (Crypto().CipherUpdate(ctx.get(), out.data(), &len1, data.data(), int(data.size())) != 1 ||
        Crypto().CipherFinal_ex(ctx.get(), out.data() + len1, &len2) != 1) {
        eng::Log::Error("CryptUtils: {} {} failed (wrong key, IV or data)", name,
                        encrypt ? "encryption" : "decryption");
        return std::nullopt;
    }
    out.resize(size_t(len1 + len2));
    return out;
}

// The key length alone selects the variant: 16 bytes for two-key, 24 for three-key Triple DES.
// Null stands for a wrong length or a missing library; CheckSizes tells the two apart.
const EVP_CIPHER* TripleDes(std::string_view key) {
    if (!Crypto().ok) return nullptr;
    if (key.size() == 16) return Crypto().des_ede_cbc();
    if (key.size() == 24) return Crypto().des_ede3_cbc();
    return nullptr;
}

const EVP_CIPHER* Aes(std::string_view key) {
    if (!Crypto().ok) return nullptr;
    if (key.size() == 16) return Crypto().aes_128_cbc();
    if (key.size() == 24) return Crypto().aes_192_cbc();
    if (key.size() == 32) return Crypto().aes_256_cbc();
    return nullptr;
}

// keyOk receives the cipher pointer converted to bool, so a null cipher means a bad key length.
// The library test must stay first, because a missing library also gives a null cipher and would
// otherwise be logged as a wrong key. The messages give lengths, never the key or IV itself.
bool CheckSizes(const char* name, std::string_view key, bool keyOk, std::string_view iv,
                size_t ivSize) {
    if (!Crypto().ok) {
        eng::Log::Error("CryptUtils: {} is not available (no crypto library)", name);
        return false;
    }
    if (!keyOk) {
        eng::Log::Error("CryptUtils: {} key of {} bytes (wrong length)", name, key.size());
        return false;
    }
    if (iv.size() != ivSize) {
        eng::Log::Error("CryptUtils: {} IV of {} bytes, needs {}", name, iv.size(), ivSize);
        return false;
    }
    return true;
}

// The order is mask, encrypt, Base64, and DecryptMasked must mirror it exactly. The mask is
// applied to a copy, so the caller's text stays as it was. Cipher failures are already logged
// further down.
std::optional<std::string> EncryptMasked(std::string_view content, std::string_view pw,
                                         std::string_view iv, uint8_t even, uint8_t odd, bool aes) {
    Bytes b = ToBytes(content);
    Mask(b, even, odd);
    auto enc = aes ? CryptUtils::AESEncrypt(b, pw, iv) : CryptUtils::TripleDESEncrypt(b, pw, iv);
    if (!enc) return std::nullopt;
    return CryptUtils::ToBase64(*enc);
}

std::optional<std::string> DecryptMasked(std::string_view content, std::string_view pw,
                                         std::string_view iv, uint8_t even, uint8_t odd, bool aes) {
    auto raw = CryptUtils::FromBase64(content);
    if (!raw) {
        eng::Log::Error("CryptUtils: cannot decrypt text that is not Base64");
        return std::nullopt;
    }
    // The mask comes off after decryption, since it was applied to the plain text and not to the
    // cipher text.
    auto dec =
        aes ? CryptUtils::AESDecrypt(*raw, pw, iv) : CryptUtils::TripleDESDecrypt(*raw, pw, iv);
    if (!dec) return std::nullopt;
    Mask(*dec, even, odd);
    return FromBytes(*dec);
}

// Translates the type name for the string overloads of Encrypt and Decrypt. The comparison is
// exact, so "c" is logged as unknown.
std::optional<EncryptType> TypeByName(std::string_view name) {
    if (name == "C") return EncryptType::C;
    if (name == "T") return EncryptType::T;
    if (name == "N") return EncryptType::N;
    eng::Log::Error("CryptUtils: unknown encryption type '{}'", name);
    return std::nullopt;
}

}  // namespace

// ---- MD5 ----------------------------------------------------------------------------

std::string CryptUtils::Md5(const Bytes& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    // Without the library the result is an empty string, not a digest.
    if (!Crypto().ok) return {};  // logged when the library failed to load
    Crypto().Digest(bytes.data(), bytes.size(), digest, &len, Crypto().md5(), nullptr);
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(len * 2);
    // Only the first len bytes of the buffer are filled: 16 for MD5, which makes 32 digits. The
    // high half of each byte goes first, so 0x0F gives "0F".
    for (unsigned i = 0; i < len; ++i) {
        out.push_back(HEX[digest[i] >> 4]);
        out.push_back(HEX[digest[i] & 15]);
    }
    return out;
}

std::string CryptUtils::Md5(std::string_view text) {
    return Md5(ToBytes(text));
}

std::optional<std::string> CryptUtils::Md5(std::string_view text, const std::string& encoding) {
    auto b = Encode(text, encoding);
    if (!b) return std::nullopt;
    return Md5(*b);
}

std::optional<std::string> CryptUtils::Md5FromFile(const std::filesystem::path& filePath) {
    auto b = ReadWhole(filePath, "Md5FromFile");
    if (!b) return std::nullopt;
    return Md5(*b);
}

bool CryptUtils::Md5FromFileAsyn(const std::filesystem::path& filePath, Md5Callback onfinished) {
    auto b = ReadWhole(filePath, "Md5FromFileAsyn");
    if (!b) return false;
    // The file was read on the calling thread; only the hashing moves to the worker. Moving the
    // buffer avoids a copy of the whole file.
    Md5Asyn(std::move(*b), std::move(onfinished));
    return true;
}

void CryptUtils::Md5Asyn(Bytes bytes, Md5Callback onfinished) {
    eng::SceneObject* go = eng::SceneObject::Create("__MD5Thread__");
    // Setup must happen before OnStart runs, because the worker started there reads the bytes
    // straight away.
    go->AddComponent<MD5Thread>()->Setup(std::move(bytes), std::move(onfinished));
    eng::MakePersistent(go);
}

// Destroying a std::thread that is still joinable terminates the program, and the worker uses
// members of this object, so it has to be finished first. If Join already ran, this does nothing.
MD5Thread::~MD5Thread() {
    Join();
}

void MD5Thread::Setup(Bytes data, CryptUtils::Md5Callback cb) {
    bytes = std::move(data);
    onFinished = std::move(cb);
}

void MD5Thread::OnStart() {
    // The worker touches only `bytes` and `mDigest`; the main thread reads the digest after
    // it has seen mDone.
    thread = std::thread([this] {
        mDigest = CryptUtils::Md5(bytes);
        // Must stay the last step of the worker: the release store publishes the finished digest
        // to the thread that reads the flag with acquire.
        mDone.store(true, std::memory_order_release);
    });
}

// Polls once per frame without blocking. By the time Join is reached the worker has set its flag
// and is about to end, so the wait is short.
void MD5Thread::OnUpdate() {
    if (mCalled || !mDone.load(std::memory_order_acquire)) return;
    Join();
    // Set before the callback runs, so a further update of this component cannot report the digest
    // twice.
    mCalled = true;
    if (onFinished) onFinished(mDigest);
    eng::Destroy(Owner());
}

// If the object goes away early, this waits until the hash is complete, and the callback is not
// called.
void MD5Thread::OnDestroy() {
    Join();
}

// May be called repeatedly: after the first join the thread is no longer joinable. OnUpdate,
// OnDestroy and the destructor all rely on that.
void MD5Thread::Join() {
    if (thread.joinable()) thread.join();
}

// ---- CRC-32 ---------------------------------------------------------------------------

const uint32_t* CryptUtils::crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Each step handles one bit, lowest first, and applies the polynomial when a 1 is
            // shifted out. For n = 128, seven plain shifts bring c down to 1 and the eighth gives
            // 0xEDB88320, which is entry 128.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table.data();
}

// Starts from all ones and inverts at the end, as the standard requires, so empty input gives 0.
// The text "123456789" gives 0xCBF43926, returned as -873187034 because the result is signed.
int32_t CryptUtils::CRC32(const Bytes& bytes) {
    const uint32_t* table = crcTable();
    uint32_t c = 0xFFFFFFFFu;
    // The low byte of the running value, combined with the input byte, selects the entry that
    // replaces eight single-bit steps.
    for (uint8_t b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return int32_t(c ^ 0xFFFFFFFFu);
}

int32_t CryptUtils::CRC32(std::string_view text) {
    return CRC32(ToBytes(text));
}

std::optional<int32_t> CryptUtils::CRC32(std::string_view text, const std::string& encoding) {
    auto b = Encode(text, encoding);
    if (!b) return std::nullopt;
    return CRC32(*b);
}

std::optional<int32_t> CryptUtils::CRC32FromFile(const std::filesystem::path& filePath) {
    auto b = ReadWhole(filePath, "CRC32FromFile");
    if (!b) return std::nullopt;
    return CRC32(*b);
}

namespace {
// Shifting the bytes out one by one fixes their order whatever the byte order of the machine. A
// CRC of 1 becomes the bytes 1, 0, 0, 0 and then "AQAAAA==". The unsigned copy keeps the bits of a
// negative CRC.
std::string CrcToBase64(int32_t crc) {
    uint32_t u = uint32_t(crc);
    return CryptUtils::ToBase64({uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)});
}
}  // namespace

std::string CryptUtils::CRC32Base64(const Bytes& bytes) {
    return CrcToBase64(CRC32(bytes));
}

std::string CryptUtils::CRC32Base64(std::string_view text) {
    return CrcToBase64(CRC32(text));
}

std::optional<std::string> CryptUtils::CRC32Base64(std::string_view text,
                                                   const std::string& encoding) {
    auto c = CRC32(text, encoding);
    if (!c) return std::nullopt;
    return CrcToBase64(*c);
}

std::optional<std::string> CryptUtils::CRC32Base64FromFile(const std::filesystem::path& filePath) {
    // Reads the file itself instead of going through CRC32FromFile, so that a read error is logged
    // under this method's name.
    auto b = ReadWhole(filePath, "CRC32Base64FromFile");
    if (!b) return std::nullopt;
    return CrcToBase64(CRC32(*b));
}

// ---- ciphers --------------------------------------------------------------------------

std::optional<Bytes> CryptUtils::TripleDESEncrypt(const Bytes& data, std::string_view key,
                                                  std::string_view iv) {
    // The cipher pointer is passed as the bool keyOk. The 8 is the IV length, which in CBC mode
    // equals the block size; AES below needs 16.
    if (!CheckSizes("Triple DES", key, TripleDes(key), iv, 8)) return std::nullopt;
    return RunCipher(TripleDes(key), "Triple DES", data, key, iv, true);
}

std::optional<Bytes> CryptUtils::TripleDESDecrypt(const Bytes& data, std::string_view key,
                                                  std::string_view iv) {
    if (!CheckSizes("Triple DES", key, TripleDes(key), iv, 8)) return std::nullopt;
    return RunCipher(TripleDes(key), "Triple DES", data, key, iv, false);
}

std::optional<Bytes> CryptUtils::AESEncrypt(const Bytes& data, std::string_view key,
                                            std::string_view iv) {
    if (!CheckSizes("AES", key, Aes(key), iv, 16)) return std::nullopt;
    return RunCipher(Aes(key), "AES", data, key, iv, true);
}

std::optional<Bytes> CryptUtils::AESDecrypt(const Bytes& data, std::string_view key,
                                            std::string_view iv) {
    if (!CheckSizes("AES", key, Aes(key), iv, 16)) return std::nullopt;
    return RunCipher(Aes(key), "AES", data, key, iv, false);
}

std::optional<std::string> CryptUtils::EncryptC(std::string_view content, std::string_view pw,
                                                std::string_view iv) {
    return EncryptMasked(content, pw, iv, MASK_C_EVEN, MASK_C_ODD, false);
}

std::optional<std::string> CryptUtils::DecryptC(std::string_view content, std::string_view pw,
                                                std::string_view iv) {
    return DecryptMasked(content, pw, iv, MASK_C_EVEN, MASK_C_ODD, false);
}

std::optional<std::string> CryptUtils::EncryptT(std::string_view content, std::string_view pw,
                                                std::string_view iv) {
    return EncryptMasked(content, pw, iv, MASK_T_EVEN, MASK_T_ODD, true);
}

std::optional<std::string> CryptUtils::DecryptT(std::string_view content, std::string_view pw,
                                                std::string_view iv) {
    return DecryptMasked(content, pw, iv, MASK_T_EVEN, MASK_T_ODD, true);
}

std::optional<std::string> CryptUtils::Encrypt(std::string_view content, std::string_view pw,
                                               std::string_view iv, EncryptType type) {
    switch (type) {
        case EncryptType::C:
            return EncryptC(content, pw, iv);
        case EncryptType::T:
            return EncryptT(content, pw, iv);
        case EncryptType::N:
            return std::string(content);
    }
    // Reached only by a value outside the three enumerators, such as one cast from an integer.
    return std::string();
}

std::optional<std::string> CryptUtils::Decrypt(std::string_view content, std::string_view pw,
                                               std::string_view iv, EncryptType type) {
    switch (type) {
        case EncryptType::C:
            return DecryptC(content, pw, iv);
        case EncryptType::T:
            return DecryptT(content, pw, iv);
        case EncryptType::N:
            return std::string(content);
    }
    return std::string();
}

std::optional<std::string> CryptUtils::Encrypt(std::string_view content, std::string_view pw,
                                               std::string_view iv, std::string_view encryptType) {
    auto t = TypeByName(encryptType);
    if (!t) return std::nullopt;
    return Encrypt(content, pw, iv, *t);
}

std::optional<std::string> CryptUtils::Decrypt(std::string_view content, std::string_view pw,
                                               std::string_view iv, std::string_view decryptType) {
    auto t = TypeByName(decryptType);
    if (!t) return std::nullopt;
    return Decrypt(content, pw, iv, *t);
}

// ---- Base64 ---------------------------------------------------------------------------

// Written out here: it is wanted early (settings, saves) and loading the crypto library for
// it would cost more than the code.
std::string CryptUtils::ToBase64(const Bytes& bytes) {
    static constexpr char ALPHABET[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Rounds up to whole groups of three, each of which becomes four characters: 4 bytes need 8
    // characters.
    out.reserve(4 * ((bytes.size() + 2) / 3));
    // Packs up to three bytes into 24 bits and cuts them into four 6-bit indexes, with '='
    // standing for the missing bytes. The single byte 0x66 gives the indexes 25 and 32, hence
    // "Zg==". Empty input gives an empty string.
    for (size_t i = 0; i < bytes.size(); i += 3) {
        size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = uint32_t(bytes[i]) << 16;
        if (n > 1) v |= uint32_t(bytes[i + 1]) << 8;
        if (n > 2) v |= uint32_t(bytes[i + 2]);
        out.push_back(ALPHABET[(v >> 18) & 63]);
        out.push_back(ALPHABET[(v >> 12) & 63]);
        out.push_back(n > 1 ? ALPHABET[(v >> 6) & 63] : '=');
        out.push_back(n > 2 ? ALPHABET[v & 63] : '=');
    }
    return out;
}

// The first loop checks the whole text before anything is decoded, so the decoder meets only
// alphabet characters and final padding. Empty text passes and gives an empty buffer, not nullopt.
std::optional<Bytes> CryptUtils::FromBase64(std::string_view text) {
    // Strict: the alphabet, a length in fours and padding only at the end.
    if (text.size() % 4 != 0) return std::nullopt;
    size_t pad = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        bool alpha = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                     c == '+' || c == '/';
        if (c == '=') {
            // Padding may stand only in the last two places, which keeps pad at 2 or less: "Z==="
            // fails here. A letter after padding, as in "Zg=A", fails in the branch below.
            if (i + 2 < text.size()) return std::nullopt;
            ++pad;
        } else if (!alpha || pad > 0) {
            return std::nullopt;
        }
    }
    auto value = [](char c) -> uint32_t {
        if (c >= 'A' && c <= 'Z') return uint32_t(c - 'A');
        if (c >= 'a' && c <= 'z') return uint32_t(c - 'a' + 26);
        if (c >= '0' && c <= '9') return uint32_t(c - '0' + 52);
        if (c == '+') return 62;
        if (c == '/') return 63;
        return 0;  // '='
    };
    Bytes out;
    out.reserve(text.size() / 4 * 3);
    for (size_t i = 0; i < text.size(); i += 4) {
        uint32_t v = value(text[i]) << 18 | value(text[i + 1]) << 12 | value(text[i + 2]) << 6 |
                     value(text[i + 3]);
        out.push_back(uint8_t(v >> 16));
        out.push_back(uint8_t(v >> 8));
        out.push_back(uint8_t(v));
    }
    // The bits past the last whole byte must be zero: "Zh==" is not another spelling of "Zg==".
    if (pad > 0) {
        // With two '=' the last real character is the second of its group and 4 of its bits are
        // unused; with one it is the third and 2 are unused. In "Zh==" the h is 33, whose low four
        // bits are 1, so it is rejected, while g is 32 and passes.
        uint32_t last = value(text[text.size() - 4 + (pad == 2 ? 1 : 2)]);
        if (last & (pad == 2 ? 0x0Fu : 0x03u)) return std::nullopt;
    }
    // Every group was decoded to three bytes with '=' counted as zero, so one surplus byte is
    // dropped for each '='. "Zg==" decodes to three bytes and keeps one.
    out.resize(out.size() - pad);
    return out;
}

}  // namespace crumble::VX
