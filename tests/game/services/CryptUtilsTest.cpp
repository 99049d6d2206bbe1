// Hashes and ciphers against published test vectors, the masked text forms, their failures,
// and the MD5 worker's main-thread callback.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

#include "engine/core/Engine.h"
#include "game/core/GameTest.h"
#include "game/services/CryptUtils.h"
#include "support/TempDir.h"

using crumble::VX::Bytes;
using crumble::VX::CryptUtils;
using crumble::VX::EncryptType;

namespace {

// Digits are read in pairs, so "7f" becomes 127. The i + 1 bound leaves out an odd last digit
// instead of reading past the end, and stoi throws on a pair that does not start with a hex digit.
Bytes Hex(std::string_view hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(uint8_t(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
    return out;
}

// Keys and IVs are handed over as strings but hold raw bytes. The range constructor keeps zero
// bytes, where building from a C string would stop at the first one.
std::string Str(const Bytes& b) {
    return std::string(b.begin(), b.end());
}

// Binary mode keeps line ends as they are, so a digest of the file equals that of the text. The
// temporary stream closes at the end of the statement, which puts the content on disk before the
// caller reads it.
void WriteFile(const std::filesystem::path& p, std::string_view content) {
    std::ofstream(p, std::ios::binary) << content;
}

}  // namespace

TEST(CryptUtils, Md5OfTheRfc1321SuiteInUpperCaseHex) {
    const std::pair<const char*, const char*> suite[] = {
        {"", "D41D8CD98F00B204E9800998ECF8427E"},
        {"a", "0CC175B9C0F1B6A831C399E269772661"},
        {"abc", "900150983CD24FB0D6963F7D28E17F72"},
        {"message digest", "F96B697D7CB7938D525A2F31AAF161D0"},
        {"abcdefghijklmnopqrstuvwxyz", "C3FCD3D76192E4007DFB496CCA67E13B"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789",
         "D174AB98D277D9F5A5611C2C9F419D9F"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57EDF4A22BE3C955AC49DA2E2107B67A"},
    };
    for (auto& [text, digest] : suite) {
        EXPECT_EQ(CryptUtils::Md5(std::string_view(text)), digest) << '"' << text << '"';
        // strlen leaves out the closing zero, so both overloads see the same bytes and "" becomes
        // an empty range, not a single zero byte.
        EXPECT_EQ(CryptUtils::Md5(Bytes(text, text + strlen(text))), digest);
    }
    // Encodings: the same text in UTF-16LE is another byte string, "a" = 61 00.
    EXPECT_EQ(CryptUtils::Md5("a", "utf-8"), "0CC175B9C0F1B6A831C399E269772661");
    // Exactly two bytes are expected: a byte-order mark in front of them would change the digest.
    EXPECT_EQ(CryptUtils::Md5("a", "UTF-16LE"), CryptUtils::Md5(Bytes{0x61, 0x00}));
    // An unknown encoding is reported, not replaced by a default, so a misspelt name cannot pass
    // for a digest of other bytes.
    EXPECT_EQ(CryptUtils::Md5("a", "no-such-encoding"), std::nullopt);
}

TEST(CryptUtils, Crc32CheckValueAsSignedIntAndItsBase64) {
    EXPECT_EQ(uint32_t(CryptUtils::CRC32("123456789")), 0xCBF43926u);
    // 0xCBF43926 is 3421780262; less 2^32 that is -873187034, the same 32 bits read as a signed
    // int.
    EXPECT_EQ(CryptUtils::CRC32("123456789"), -873187034) << "top bit set: negative";
    // No bytes leave the start value FFFFFFFF, and the final inversion turns it into 0. Four zero
    // bytes are then "AAAAAA==" in Base64.
    EXPECT_EQ(CryptUtils::CRC32(""), 0);
    EXPECT_EQ(CryptUtils::CRC32Base64(""), "AAAAAA==");
    // Little-endian bytes 26 39 F4 CB.
    EXPECT_EQ(CryptUtils::CRC32Base64("123456789"), CryptUtils::ToBase64({0x26, 0x39, 0xF4, 0xCB}));
    // Four bytes are one full group of three and one byte over: 4 + 4 characters, the last two
    // being padding.
    EXPECT_EQ(CryptUtils::CRC32Base64("123456789").size(), 8u);
    // Entry 1 tells the bit order: a table for the unreflected polynomial would hold 0x04C11DB7
    // here.
    EXPECT_EQ(CryptUtils::crcTable()[1], 0x77073096u);
    EXPECT_EQ(CryptUtils::crcTable()[255], 0x2D02EF8Du);
    // Digits have the same bytes in Latin-1 and UTF-8, so naming the encoding must not change the
    // sum.
    EXPECT_EQ(CryptUtils::CRC32("123456789", "latin1"), CryptUtils::CRC32("123456789"));
}

TEST(CryptUtils, FileFormsReadTheWholeFileAndReportAMissingOne) {
    test::TempDir dir;
    auto file = dir.Path() / "check.txt";
    WriteFile(file, "123456789");
    // The expected values come from the in-memory forms, which have their own known answers, so a
    // mismatch here points at the reading of the file.
    EXPECT_EQ(CryptUtils::CRC32FromFile(file), CryptUtils::CRC32("123456789"));
    EXPECT_EQ(CryptUtils::CRC32Base64FromFile(file), CryptUtils::CRC32Base64("123456789"));
    EXPECT_EQ(CryptUtils::Md5FromFile(file), CryptUtils::Md5("123456789"));
    auto missing = dir.Path() / "missing.bin";
    EXPECT_EQ(CryptUtils::Md5FromFile(missing), std::nullopt);
    // nullopt has to stay apart from 0, which is the valid sum of an empty file.
    EXPECT_EQ(CryptUtils::CRC32FromFile(missing), std::nullopt);
    EXPECT_EQ(CryptUtils::CRC32Base64FromFile(missing), std::nullopt);
}

TEST(CryptUtils, AesCbcMatchesTheNistVectorsAndPadsWithPkcs7) {
    // SP 800-38A F.2.1 (AES-128) and F.2.5 (AES-256): four blocks, CBC.
    const Bytes plain =
        Hex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
            "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");
    const std::string iv = Str(Hex("000102030405060708090a0b0c0d0e0f"));
    struct Case {
        const char* key;
        const char* cipher;
    } cases[] = {
        {"2b7e151628aed2a6abf7158809cf4f3c",
         "7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7"},
        {"603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4",
         "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b"},
    };
    // The key's length picks the variant: 32 hex digits are 16 bytes for AES-128, 64 digits are 32
    // bytes for AES-256.
    for (auto& c : cases) {
        std::string key = Str(Hex(c.key));
        auto enc = CryptUtils::AESEncrypt(plain, key, iv);
        ASSERT_TRUE(enc) << c.key;
        // PKCS#7 adds at least one byte so that the reader knows how much to strip; 64 bytes
        // already fill four blocks, so a fifth follows. The size must hold before the next line
        // slices off 64 bytes.
        ASSERT_EQ(enc->size(), 80u) << "a whole block of padding after 64 bytes";
        // The published vectors have no padding, so the last 16 bytes are left out of the
        // comparison.
        EXPECT_EQ(Bytes(enc->begin(), enc->begin() + 64), Hex(c.cipher)) << c.key;
        EXPECT_EQ(CryptUtils::AESDecrypt(*enc, key, iv), plain);
    }
}

TEST(CryptUtils, TripleDesCbcMatchesTheNistVectors) {
    // DES works on 8-byte blocks, so its IV has 8 bytes. The count constructor is needed, since a
    // "\0" literal would give an empty string.
    const std::string zeroIv(8, '\0');
    // Variable-plaintext known answer (SP 800-20): three equal keys act as single DES.
    std::string oddParityZeroKey = Str(Hex("010101010101010101010101010101010101010101010101"));
    // Triple DES encrypts, decrypts and encrypts again; with equal keys the first two steps cancel
    // out and one DES pass remains.
    auto kat = CryptUtils::TripleDESEncrypt(Hex("8000000000000000"), oddParityZeroKey, zeroIv);
    ASSERT_TRUE(kat);
    // The 8-byte input gets a whole block of padding as well, so only the first of the two blocks
    // is compared with the known answer.
    EXPECT_EQ(Bytes(kat->begin(), kat->begin() + 8), Hex("95f8a5e5dd31d900"));
    // The two-key form (16 bytes: K3 = K1) gives the same for equal halves.
    auto kat2 = CryptUtils::TripleDESEncrypt(Hex("8000000000000000"),
                                             oddParityZeroKey.substr(0, 16), zeroIv);
    ASSERT_TRUE(kat2);
    EXPECT_EQ(*kat2, *kat);

    // SP 800-67's three-key example; with a zero IV, CBC's first block is the ECB block.
    std::string key = Str(Hex("0123456789ABCDEF23456789ABCDEF01456789ABCDEF0123"));
    // "qufck" is the spelling of the published example and must stay: its f is the seventh byte,
    // inside the first block that is compared below.
    Bytes plain = Bytes{'T', 'h', 'e', ' ', 'q', 'u', 'f', 'c', 'k', ' ', 'b', 'r',
                        'o', 'w', 'n', ' ', 'f', 'o', 'x', ' ', 'j', 'u', 'm', 'p'};
    auto enc = CryptUtils::TripleDESEncrypt(plain, key, zeroIv);
    ASSERT_TRUE(enc);
    // 24 bytes of text fill three blocks, and the padding adds a fourth: 24 + 8 = 32.
    EXPECT_EQ(enc->size(), 32u);
    EXPECT_EQ(Bytes(enc->begin(), enc->begin() + 8), Hex("a826fd8ce53b855f"));
    EXPECT_EQ(CryptUtils::TripleDESDecrypt(*enc, key, zeroIv), plain);
}

TEST(CryptUtils, MaskedTextFormsRoundTripEmptyAsciiAndCjkText) {
    // The lengths matter: 24 bytes of key and 8 of IV for Triple DES, 32 and 16 for AES-256.
    const std::string des = "0123456789abcdefghijklmn", desIv = "12345678";
    const std::string aes = "0123456789abcdef0123456789abcdef", aesIv = "abcdefghijklmnop";
    for (std::string text :
         {std::string(), std::string("Hello, crumble!"), std::string("第 12 关：石头碎了")}) {
        auto c = CryptUtils::EncryptC(text, des, desIv);
        auto t = CryptUtils::EncryptT(text, aes, aesIv);
        ASSERT_TRUE(c && t) << text;
        // This has meaning for the empty text too: padding makes a whole block of it, so the
        // result is not empty.
        EXPECT_NE(*c, text);
        EXPECT_EQ(c->size() % 4, 0u) << "Base64";
        EXPECT_EQ(CryptUtils::DecryptC(*c, des, desIv), text);
        EXPECT_EQ(CryptUtils::DecryptT(*t, aes, aesIv), text);
        // The call by type must give the very same text as the direct one. That can be compared
        // because equal text, key and IV give equal output; nothing random is mixed in.
        EXPECT_EQ(CryptUtils::Encrypt(text, des, desIv, EncryptType::C), c);
        EXPECT_EQ(CryptUtils::Decrypt(*t, aes, aesIv, "T"), text);
    }
    // The mask is applied before the cipher: the C form is not plain Triple DES of the text.
    auto plainDes = CryptUtils::TripleDESEncrypt(Bytes{'a', 'b'}, des, desIv);
    // Both sides use the same two bytes, key, IV and Base64 step, so only the mask can make them
    // differ.
    EXPECT_NE(CryptUtils::EncryptC("ab", des, desIv), CryptUtils::ToBase64(*plainDes));

    EXPECT_EQ(CryptUtils::Encrypt("text", des, desIv, EncryptType::N), "text");
    EXPECT_EQ(CryptUtils::Decrypt("text", des, desIv, "N"), "text");
    // The type values 0 and 7 give an empty string, whereas the unknown name "c" below gives
    // nullopt; a caller has to tell these two results apart.
    EXPECT_EQ(CryptUtils::Encrypt("text", des, desIv, EncryptType(0)), "");
    EXPECT_EQ(CryptUtils::Decrypt("text", des, desIv, EncryptType(7)), "");
    EXPECT_EQ(CryptUtils::Encrypt("text", des, desIv, "c"), std::nullopt) << "names are exact";
}

TEST(CryptUtils, BadKeysAndBadBase64FailWithoutACrash) {
    const std::string des = "0123456789abcdefghijklmn", desIv = "12345678";
    const std::string aes = "0123456789abcdef", aesIv = "abcdefghijklmnop";
    struct Case {
        const char* what;
        // The calls run while the table is being built, so a crash would come before the loop
        // prints the name of a case.
        std::optional<std::string> result;
    } cases[] = {
        {"DES key of 7 bytes", CryptUtils::EncryptC("x", "short!!", desIv)},
        {"DES IV of 16 bytes", CryptUtils::EncryptC("x", des, aesIv)},
        {"AES key of 20 bytes", CryptUtils::EncryptT("x", "01234567890123456789", aesIv)},
        {"AES IV of 8 bytes", CryptUtils::DecryptT("AAAAAAAAAAAAAAAAAAAAAA==", aes, desIv)},
        {"not Base64", CryptUtils::DecryptC("this is not base64!", des, desIv)},
        {"truncated Base64", CryptUtils::DecryptT("QUJ", aes, aesIv)},
        {"wrong key", CryptUtils::DecryptT(*CryptUtils::EncryptT("secret", aes, aesIv),
                                           "fedcba9876543210", aesIv)},
        {"not a whole block", CryptUtils::DecryptC(CryptUtils::ToBase64({1, 2, 3}), des, desIv)},
    };
    // Keep the fixed values of the wrong-key row: a wrong key can by chance leave valid PKCS#7
    // padding, so another pair is not certain to fail.
    for (auto& c : cases) EXPECT_EQ(c.result, std::nullopt) << c.what;
    EXPECT_EQ(CryptUtils::FromBase64("QUJD"), (Bytes{'A', 'B', 'C'}));
    // Two characters carry 12 bits: 8 make the byte and the 4 left over are zero.
    EXPECT_EQ(CryptUtils::FromBase64("QQ=="), (Bytes{'A'}));
    EXPECT_EQ(CryptUtils::FromBase64("Q=Q="), std::nullopt);
    // Empty text is valid input and gives empty bytes, not the nullopt of a failure.
    EXPECT_EQ(CryptUtils::FromBase64(""), Bytes{});
}

TEST(CryptUtils, Md5FromFileAsynCallsBackOnTheMainThreadInALaterFrame) {
    test::TempDir dir;
    auto file = dir.Path() / "preview.gif";
    std::string content(3 << 20, 'x');  // big enough that hashing takes a moment
    WriteFile(file, content);
    gametest::GameWorld world;
    const auto mainThread = std::this_thread::get_id();

    std::vector<std::string> digests;
    std::thread::id calledOn;
    ASSERT_TRUE(CryptUtils::Md5FromFileAsyn(file, [&](const std::string& d) {
        digests.push_back(d);
        calledOn = std::this_thread::get_id();
    }));
    // A null callback is accepted. The request still gets its own object, which has to go away
    // like the first one's.
    CryptUtils::Md5Asyn(Bytes{'a', 'b', 'c'}, nullptr);  // a second, independent request
    // This holds however fast the worker is, because the callback waits for a frame and none has
    // run yet.
    EXPECT_TRUE(digests.empty()) << "returns at once";
    ASSERT_NE(world.engine->FindObject("__MD5Thread__"), nullptr);

    // The bound turns a lost callback into a failed assertion instead of a hang. The sleep gives
    // the worker real time, which quick frames alone might not.
    for (int i = 0; i < 600 && digests.empty(); ++i) {
        world.Frame();
        if (digests.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(digests.size(), 1u);
    EXPECT_EQ(digests[0], CryptUtils::Md5(content));
    EXPECT_EQ(calledOn, mainThread);
    // Both requests use the same object name and may end in different frames, so the lookup gives
    // null only once both are gone.
    for (int i = 0; i < 600 && world.engine->FindObject("__MD5Thread__"); ++i) {
        world.Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(world.engine->FindObject("__MD5Thread__"), nullptr)
        << "every request's object is gone";
    // Checked again after the extra frames, in which a request still waiting to be removed could
    // have reported twice.
    EXPECT_EQ(digests.size(), 1u) << "called once";

    bool called = false;
    // A missing file is reported by the return value alone; the callback does not come, so a
    // caller waiting for it must look at the result.
    EXPECT_FALSE(CryptUtils::Md5FromFileAsyn(dir.Path() / "missing",
                                             [&](const std::string&) { called = true; }));
    EXPECT_EQ(world.engine->FindObject("__MD5Thread__"), nullptr) << "no worker for a missing file";
    world.Frame();
    EXPECT_FALSE(called);
}

TEST(CryptUtils, PendingRequestsJoinTheirWorkersWhenTheEngineGoes) {
    // The worker may or may not be done when the engine goes; either way it is joined (no
    // crash, no thread left running) and the callback never comes after the engine.
    int calls = 0, callsAtShutdown = -1;
    {
        // The inner block ends the world before the last check, while the counter outside it is
        // still there for the callback's reference.
        gametest::GameWorld world;
        // 8 MiB make it likely that the worker is still hashing when the world goes.
        CryptUtils::Md5Asyn(Bytes(8 << 20, 7), [&](const std::string&) { ++calls; });
        world.Frame();  // starts the worker
        // The count may be 0 or 1 by now, depending on the worker's speed, so it is noted here and
        // compared later instead of expecting a fixed number.
        callsAtShutdown = calls;
    }
    EXPECT_EQ(calls, callsAtShutdown);
}

// Base64 both ways on the standard's test vectors, and the strict reader's refusals.
TEST(CryptUtils, Base64MatchesTheStandardVectorsAndRefusesLooseText) {
    // The lengths 0 to 6 go twice through the remainders of three: none left means no padding, one
    // byte left "==", two bytes left "=".
    const std::pair<const char*, const char*> vectors[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
    };
    for (auto [plain, coded] : vectors) {
        Bytes b(plain, plain + std::strlen(plain));
        EXPECT_EQ(CryptUtils::ToBase64(b), coded);
        EXPECT_EQ(CryptUtils::FromBase64(coded), b) << coded;
    }
    // All byte values, so that bytes from 128 up show any sign mistake. 256 is 85 groups of three
    // and one byte over, so the padded end is covered too.
    Bytes all(256);
    for (int i = 0; i < 256; ++i) all[size_t(i)] = uint8_t(i);
    EXPECT_EQ(CryptUtils::FromBase64(CryptUtils::ToBase64(all)), all);
    // FB FF splits into the six-bit values 62, 63 and 60, that is "+", "/" and "8": the standard
    // alphabet, not the URL one with "-" and "_".
    EXPECT_EQ(CryptUtils::ToBase64({0xFB, 0xFF}), "+/8=");
    // In "Zh==" the h is 33, binary 100001: its last four bits belong to no byte and are not zero,
    // while "Zg==" has 100000. Line ends are refused as well, so callers must trim text first.
    for (const char* bad : {"Zg=", "Zg", "Z===", "Zg==Zg==", "Zm 9", "Zm9v\n", "Zm-_", "=Zg=",
                            // bits left over past the last byte: each has one right spelling
                            "Zh==", "Zv==", "Zm9=", "Zm+=", "//=="})
        EXPECT_EQ(CryptUtils::FromBase64(bad), std::nullopt) << bad;
}
