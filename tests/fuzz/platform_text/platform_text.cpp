// Text the platform utilities take from outside: Base64 and the masked cipher texts, the
// preference store's JSON and XML object files. Each must fail cleanly, never crash.
#include <pugixml.hpp>

#include "FuzzSupport.h"
#include "game/core/XmlObject.h"
#include "game/services/CryptUtils.h"
#include "game/services/VXPrefsStore.h"

using namespace crumble;

namespace {
// Has a field of each kind the XML code is to handle here: numbers, a flag, text, a list of plain
// values and a list of nested records.
struct Record {
    static constexpr const char* XML_TYPE = "Record";
    struct Part {
        std::string name;
        float weight = 0;
        template <class A>
        void XmlFields(A& a) {
            a("name", name);
            a("weight", weight);
        }
    };
    int id = 0;
    double when = 0;
    bool done = false;
    std::string title;
    std::vector<int> scores;
    std::vector<Part> parts;
    template <class A>
    void XmlFields(A& a) {
        // One field list serves both directions, since reading and writing each pass their own A.
        a("id", id);
        a("when", when);
        a("done", done);
        a("title", title);
        a("scores", scores);
        a("parts", parts);
    }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    std::string text = fuzz::Text(data, size);

    VX::CryptUtils::FromBase64(text);
    VX::CryptUtils::DecryptC(text, "0123456789abcdefghijklmn", "12345678");
    VX::CryptUtils::DecryptT(text, "0123456789abcdef", "abcdefghijklmnop");
    // The last argument is the input's first byte; for empty input substr(0, 1) gives an empty
    // string and does not throw.
    VX::CryptUtils::Decrypt(text, "k", "iv", text.substr(0, 1));
    VX::CryptUtils::CRC32Base64(text);

    if (VX::VXPrefsStore::Serialize(text)) {
        for (const char* key : {"a", "coin", ""}) {
            VX::VXPrefsStore::GetInt(key);
            VX::VXPrefsStore::GetFloat(key);
            VX::VXPrefsStore::GetString(key);
        }
        VX::VXPrefsStore::ToJson();
    }
    // The store is static and outlives this call; left filled, it would make a run depend on
    // earlier inputs. It is cleared even when Serialize refused the text.
    VX::VXPrefsStore::Clear();

    pugi::xml_document doc;
    if (doc.load_buffer(data, size)) {
        Record r;
        std::string error;
        // Only a record that was read successfully is written back.
        if (xml::FromDocument(doc, r, error)) {
            pugi::xml_document again;
            xml::ToDocument(r, again);
        }
    }
    return 0;
}
