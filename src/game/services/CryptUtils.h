#pragma once
// Hashing and the two symmetric ciphers of the platform layer: MD5 (also on a worker thread
// with a main-thread callback), CRC-32, Triple DES and AES in CBC mode with PKCS #7 padding,
// and the masked text forms EncryptC/EncryptT that travel as Base64.
//
// Nothing throws: a failure (an unreadable file, a key of the wrong length, text that is no
// Base64 or does not decrypt) is logged and comes back as an empty optional, so callers in
// the frame loop go on. No key or IV lives in this code; every cipher call takes them from
// its caller. Main thread only, except the MD5 worker.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Component.h"

#include <atomic>
#include <thread>

namespace crumble::VX {

using Bytes = std::vector<uint8_t>;

enum class EncryptType { C = 1, T = 2, N = 3 };

class CryptUtils {
public:
    // ---- MD5: 32 upper-case hexadecimal digits -------------------------------------
    static std::string Md5(const Bytes& bytes);
    // Of the text's UTF-8 bytes.
    static std::string Md5(std::string_view text);
    // Of the text (UTF-8) converted to `encoding` ("utf-8", "utf-16le", "latin1", ... any
    // name iconv knows); nullopt (logged) for an unknown encoding or unconvertible text.
    static std::optional<std::string> Md5(std::string_view text, const std::string& encoding);
    // Of the file's whole content; nullopt (logged) when it cannot be read.
    static std::optional<std::string> Md5FromFile(const std::filesystem::path& filePath);

    using Md5Callback = std::function<void(const std::string&)>;
    // Reads the file now, then as Md5Asyn. An unreadable file is logged and returns false
    // before any worker exists; the callback is then never called.
    static bool Md5FromFileAsyn(const std::filesystem::path& filePath, Md5Callback onfinished);
    // Hashes on a worker thread and calls `onfinished(digest)` on the main thread in a later
    // frame, from a scene object "__MD5Thread__" that survives scene loads and goes once the
    // callback ran. Needs a running engine.
    static void Md5Asyn(Bytes bytes, Md5Callback onfinished);

    // ---- CRC-32 (IEEE 802.3 / zlib), as a signed 32-bit value ----------------------
    static int32_t CRC32(const Bytes& bytes);
    static int32_t CRC32(std::string_view text);
    static std::optional<int32_t> CRC32(std::string_view text, const std::string& encoding);
    static std::optional<int32_t> CRC32FromFile(const std::filesystem::path& filePath);
    // Base64 of the CRC's four bytes, least significant first (always 8 characters).
    static std::string CRC32Base64(const Bytes& bytes);
    static std::string CRC32Base64(std::string_view text);
    static std::optional<std::string> CRC32Base64(std::string_view text,
                                                  const std::string& encoding);
    static std::optional<std::string> CRC32Base64FromFile(const std::filesystem::path& filePath);

    // ---- ciphers: key and IV are the ASCII bytes of the texts ----------------------
    // Triple DES CBC: key 16 or 24 bytes, IV 8 bytes.
    static std::optional<Bytes> TripleDESEncrypt(const Bytes& data, std::string_view key,
                                                 std::string_view iv);
    static std::optional<Bytes> TripleDESDecrypt(const Bytes& data, std::string_view key,
                                                 std::string_view iv);
    // AES CBC: key 16, 24 or 32 bytes, IV 16 bytes.
    static std::optional<Bytes> AESEncrypt(const Bytes& data, std::string_view key,
                                           std::string_view iv);
    static std::optional<Bytes> AESDecrypt(const Bytes& data, std::string_view key,
                                           std::string_view iv);

    // Text -> masked UTF-8 bytes -> Triple DES -> Base64, and back.
    static std::optional<std::string> EncryptC(std::string_view content, std::string_view pw,
                                               std::string_view iv);
    static std::optional<std::string> DecryptC(std::string_view content, std::string_view pw,
                                               std::string_view iv);
    // The same with another mask pair and AES.
    static std::optional<std::string> EncryptT(std::string_view content, std::string_view pw,
                                               std::string_view iv);
    static std::optional<std::string> DecryptT(std::string_view content, std::string_view pw,
                                               std::string_view iv);
    // C, T as above; N gives `content` unchanged; any other value gives "".
    static std::optional<std::string> Encrypt(std::string_view content, std::string_view pw,
                                              std::string_view iv, EncryptType type);
    static std::optional<std::string> Decrypt(std::string_view content, std::string_view pw,
                                              std::string_view iv, EncryptType type);
    // By the type's name ("C", "T" or "N", exact case); an unknown name is logged, nullopt.
    static std::optional<std::string> Encrypt(std::string_view content, std::string_view pw,
                                              std::string_view iv, std::string_view encryptType);
    static std::optional<std::string> Decrypt(std::string_view content, std::string_view pw,
                                              std::string_view iv, std::string_view decryptType);

    // ---- Base64 (RFC 4648, padded) ------------------------------------------------
    static std::string ToBase64(const Bytes& bytes);
    // nullopt for text that is not strict, padded Base64.
    static std::optional<Bytes> FromBase64(std::string_view text);

    // The 256-entry CRC table (reflected polynomial 0xEDB88320), built on first use.
    static const uint32_t* crcTable();
};

// One asynchronous MD5 request: owns its worker, the bytes and the digest. Lives on its
// own persistent object "__MD5Thread__"; starts the worker in OnStart and, in the first
// frame that finds it done, calls back and destroys its object.
class MD5Thread : public eng::Component {
    ENG_COMPONENT(MD5Thread)
public:
    ~MD5Thread() override;
    void Setup(Bytes bytes, CryptUtils::Md5Callback onFinished);

protected:
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

private:
    void Join();
    std::thread thread;
    CryptUtils::Md5Callback onFinished;
    Bytes bytes;
    std::string mDigest;
    std::atomic<bool> mDone{false};
    bool mCalled = false;
};

}  // namespace crumble::VX
