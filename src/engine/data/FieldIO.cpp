/*
 * Moves component fields between memory and JSON, and from one component to another. A component's
 * Reflect calls a visitor once per field, and the visitor's overload for that type does the work.
 * The reader changes only fields present in the JSON and reports bad values while reading goes on;
 * the writer stores values in `out`. CopyFields visits both components, pairs their fields by
 * position and copies each pair, then copies enums in a second pass. Both components must
 * therefore reflect the same fields in the same order.
 */
#include "engine/data/FieldIO.h"
#include "engine/core/Reflect.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <variant>

#include "engine/core/Component.h"
#include "engine/core/SceneObject.h"
#include "engine/data/JsonText.h"
#include "engine/data/Template.h"

namespace eng {

using nlohmann::json;

// `resolve` turns an id of the file into an object. When it is empty, references are only checked,
// with `knownId` if that is given, and no target is assigned. `errors` may be null, in which case
// messages are dropped.
JsonFieldReader::JsonFieldReader(const json& fields, std::string where,
                                 std::vector<std::string>* errors,
                                 std::function<SceneObject*(int)> resolve,
                                 std::function<bool(int)> knownId)
    : mFields(fields),
      mWhere(std::move(where)),
      mErrors(errors),
      mResolve(std::move(resolve)),
      mKnownId(std::move(knownId)) {}

// A missing field gives nullptr, which callers take as "leave the current value alone", so
// defaults set by the component survive.
const json* JsonFieldReader::Get(const char* n) const {
    auto it = mFields.find(n);
    return it == mFields.end() ? nullptr : &*it;
}

// Recording an error does not stop the read: the remaining fields are still visited, so one pass
// can collect several messages.
void JsonFieldReader::Fail(const char* n, const std::string& msg) {
    if (mErrors) mErrors->push_back(mWhere + ", field '" + n + "': " + msg);
}

namespace {
// A JSON number that fits a float (1e300 would turn into infinity and poison the maths).
bool ReadFloat(const json& j, float& out) {
    // Strings are not converted: "1.5" in quotes is rejected. The range test runs on the double,
    // before narrowing, and `out` is written only on success.
    if (!j.is_number()) return false;
    double d = j.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > double(std::numeric_limits<float>::max())) return false;
    out = float(d);
    return true;
}

// A JSON integer that fits an int.
bool ReadInt(const json& j, int& out) {
    // Values stored as unsigned are tested first, because get<int64_t> would wrap large ones:
    // 18446744073709551615 would become -1 and pass the range check below.
    if (j.is_number_unsigned()) {
        if (j.get<uint64_t>() > uint64_t(std::numeric_limits<int>::max())) return false;
    } else if (!j.is_number_integer()) {
        // A number written with a fraction is stored as a float, so even 3.0 is refused here.
        return false;
    }
    int64_t v = j.get<int64_t>();
    if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max()) return false;
    out = int(v);
    return true;
}

// Reads exactly `n` numbers into consecutive floats starting at `out`. Callers pass &v.x, which
// relies on the glm components lying next to each other in x, y, z, w order.
bool ReadFloats(const json& j, float* out, size_t n) {
    if (!j.is_array() || j.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!ReadFloat(j[i], out[i])) return false;
    return true;
}

// Returns 0 to 15, or -1 for a character that is not a hex digit; the colour parser tests for the
// negative value before combining digits.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
}  // namespace

void JsonFieldReader::Field(const char* n, bool& v) {
    if (auto* j = Get(n)) {
        if (j->is_boolean())
            v = j->get<bool>();
        else
            Fail(n, "expected true or false");
    }
}
void JsonFieldReader::Field(const char* n, int& v) {
    if (auto* j = Get(n)) {
        // ReadInt says only that it failed, so the JSON type picks the message: 3000000000 is "out
        // of range", while 2.5 and "7" are "expected an integer".
        if (!ReadInt(*j, v))
            Fail(n, j->is_number_integer() ? "integer out of range" : "expected an integer");
    }
}
void JsonFieldReader::Field(const char* n, float& v) {
    if (auto* j = Get(n)) {
        if (!ReadFloat(*j, v))
            Fail(n, j->is_number() ? "number out of range" : "expected a number");
    }
}
void JsonFieldReader::Field(const char* n, double& v) {
    if (auto* j = Get(n)) {
        // Unlike the float overload this needs no range check, since JSON numbers are read as
        // doubles without narrowing; integers are accepted too.
        if (j->is_number())
            v = j->get<double>();
        else
            Fail(n, "expected a number");
    }
}
void JsonFieldReader::Field(const char* n, std::string& v) {
    if (auto* j = Get(n)) {
        if (j->is_string())
            v = j->get<std::string>();
        else
            Fail(n, "expected a string");
    }
}
void JsonFieldReader::Field(const char* n, glm::vec2& v) {
    if (auto* j = Get(n); j && !ReadFloats(*j, &v.x, 2)) Fail(n, "expected [x, y]");
}
void JsonFieldReader::Field(const char* n, glm::vec3& v) {
    if (auto* j = Get(n); j && !ReadFloats(*j, &v.x, 3)) Fail(n, "expected [x, y, z]");
}
void JsonFieldReader::Field(const char* n, glm::vec4& v) {
    auto* j = Get(n);
    if (!j) return;
    if (j->is_string()) {
        // "#RRGGBB" or "#RRGGBBAA"
        std::string s = j->get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            // Alpha starts at 1 so that the six-digit form is opaque.
            float c[4] = {0, 0, 0, 1};
            bool ok = true;
            // Index i steps over digit pairs after the '#', and i / 2 is the channel. "#FF8000"
            // runs i = 0, 2, 4 and gives 1, 128 / 255 (about 0.502) and 0; the nine-character form
            // runs once more, with i = 6, and fills alpha.
            for (size_t i = 0; i + 1 < s.size(); i += 2) {
                int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                if (hi < 0 || lo < 0)
                    ok = false;
                else
                    c[i / 2] = float(hi * 16 + lo) / 255.0f;
            }
            if (ok) {
                v = {c[0], c[1], c[2], c[3]};
                return;
            }
        }
        Fail(n, "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"");
        return;
    }
    // Three numbers are taken as a colour without alpha, so w becomes 1. An array of three with a
    // bad element falls through to the four-number read, which rejects it by size and reports it.
    if (j->is_array() && j->size() == 3 && ReadFloats(*j, &v.x, 3)) {
        v.w = 1;
        return;
    }
    if (!ReadFloats(*j, &v.x, 4)) Fail(n, "expected [x, y, z, w], [r, g, b] or \"#RRGGBB\"");
}
void JsonFieldReader::Field(const char* n, glm::quat& v) {
    auto* j = Get(n);
    if (!j) return;
    float f[4];
    if (j->is_object() && j->contains("quat") && ReadFloats((*j)["quat"], f, 4)) {
        // The file order is x, y, z, w but the glm constructor takes w first, hence f[3] in front.
        // Normalizing turns rounded numbers from a file back into the unit quaternion that
        // rotations need.
        v = glm::normalize(glm::quat(f[3], f[0], f[1], f[2]));
    } else if (ReadFloats(*j, f, 3)) {
        // Three plain numbers are Euler angles in degrees, converted by the same function that
        // SceneObject offers, so the axis order has one definition.
        v = SceneObject::EulerToQuat({f[0], f[1], f[2]});
    } else {
        Fail(n, "expected Euler degrees [x, y, z] or {\"quat\": [x, y, z, w]}");
    }
}
void JsonFieldReader::Field(const char* n, LayerMask& v) {
    auto* j = Get(n);
    if (!j) return;
    if (j->is_number_integer()) {
        int64_t bits = j->is_number_unsigned() ? -1 : j->get<int64_t>();
        if (bits < 0 || bits > int64_t(UINT32_MAX))
            Fail(n, "a layer mask is 0 to 4294967295");
        else
            v.bits = uint32_t(bits);
    } else if (j->is_array()) {
        // A list replaces the whole mask instead of adding to it. Entries may be names or layer
        // numbers, and a bad entry is reported while the others still count: ["nosuch", 3] with an
        // unknown first name reports one error and gives bits = 8.
        v.bits = 0;
        for (auto& e : *j) {
            int layer = -1;
            if (e.is_string())
                layer = LayerFromName(e.get<std::string>());
            else if (!ReadInt(e, layer))
                layer = -1;
            // The upper limit also keeps the shift below the 32 bits of the mask, beyond which its
            // result would be undefined.
            if (layer < 0 || layer > 31)
                Fail(n, "unknown layer " + JsonSnippet(e));
            else
                v.bits |= 1u << layer;
        }
    } else {
        Fail(n, "expected a layer mask (number or list of layer names)");
    }
}
// Handles a single reference, for plain fields and for list entries alike. The shape is checked
// before any lookup, so a malformed reference is reported even when there is no resolver. Except
// for null, every early return leaves `r` as it was.
void JsonFieldReader::ReadRef(const char* n, const json& j, RefBase& r) {
    if (j.is_null()) {
        r.AssignFromObject(nullptr);
        return;
    }
    int id = 0;
    if (!j.is_object() || !j.contains("ref") || !ReadInt(j["ref"], id)) {
        Fail(n, "expected {\"ref\": id} or null");
        return;
    }
    if (j.contains("path") && !j["path"].is_string()) {
        Fail(n,
             "'path' of a reference must be a string (an object path below the referenced object)");
        return;
    }
    // Without a resolver there are no objects to point at, so the id is the most that can be
    // checked; a 'path' has been tested for its type but is not followed.
    if (!mResolve) {
        if (mKnownId && !mKnownId(id))
            Fail(n, "no object with id " + std::to_string(id) + " in this file");
        return;
    }
    SceneObject* o = mResolve(id);
    if (!o) {
        Fail(n, "no object with id " + std::to_string(id) + " in this file");
        return;
    }
    // The path starts below the referenced object: {"ref": 4, "path": "Arm/Hand"} finds object 4,
    // then its child Arm, then Hand. From there on the component is looked for on Hand, not on
    // object 4.
    if (j.contains("path")) {
        SceneObject* sub = o->Find(j["path"].get<std::string>());
        if (!sub) {
            Fail(n, "object " + std::to_string(id) + " has no descendant '" +
                        j["path"].get<std::string>() + "'");
            return;
        }
        o = sub;
    }
    // A false result means the object exists but lacks what the reference's type wants, so the
    // message names that type.
    if (!r.AssignFromObject(o))
        Fail(n,
             std::string("object '") + o->Name() + "' has no " + r.TargetTypeName() + " component");
}
void JsonFieldReader::Field(const char* n, RefBase& v) {
    if (auto* j = Get(n)) ReadRef(n, *j, v);
}
void JsonFieldReader::Field(const char* n, ResourceRefBase& v) {
    auto* j = Get(n);
    if (!j) return;
    // The path is handed over as written; whether it names a resource is not tested here.
    if (j->is_string())
        v.SetPath(j->get<std::string>());
    else if (j->is_null())
        v.SetPath("");
    else
        Fail(n, std::string("expected a resource path (") + v.KindName() + ")");
}
void JsonFieldReader::Field(const char* n, std::vector<int>& v) {
    auto* j = Get(n);
    if (!j) return;
    if (!j->is_array()) return Fail(n, "expected a list of integers");
    // Clearing waits until the value is known to be a list, so a value of the wrong kind keeps the
    // old contents. A bad element ends the read with a single message, and the elements before it
    // stay.
    v.clear();
    for (auto& e : *j) {
        int x = 0;
        if (!ReadInt(e, x)) return Fail(n, "expected a list of integers (each fitting an int)");
        v.push_back(x);
    }
}
void JsonFieldReader::Field(const char* n, std::vector<float>& v) {
    auto* j = Get(n);
    if (!j) return;
    if (!j->is_array()) return Fail(n, "expected a list of numbers");
    v.clear();
    for (auto& e : *j) {
        float x = 0;
        if (!ReadFloat(e, x)) return Fail(n, "expected a list of numbers (each fitting a float)");
        v.push_back(x);
    }
}
void JsonFieldReader::Field(const char* n, std::vector<std::string>& v) {
    auto* j = Get(n);
    if (!j) return;
    if (!j->is_array()) return Fail(n, "expected a list of strings");
    v.clear();
    for (auto& e : *j) {
        if (!e.is_string()) return Fail(n, "expected a list of strings");
        v.push_back(e.get<std::string>());
    }
}
void JsonFieldReader::RefList(const char* n, size_t, const std::function<RefBase&(size_t)>& at,
                              const std::function<void(size_t)>& resize) {
    auto* j = Get(n);
    if (!j) return;
    if (!j->is_array()) return Fail(n, "expected a list of references");
    // The target list must have its final size before at(i) is called, since that returns a
    // reference to an existing element. The old size is of no interest, so that parameter is
    // unnamed.
    resize(j->size());
    for (size_t i = 0; i < j->size(); ++i) ReadRef(n, (*j)[i], at(i));
}
void JsonFieldReader::Field(const char* n, json& v) {
    // Taken over without any check; the component itself has to cope with whatever JSON is there.
    if (auto* j = Get(n)) v = *j;
}
void JsonFieldReader::EnumField(const char* n, int& v, const std::vector<const char*>& names) {
    auto* j = Get(n);
    if (!j) return;
    int index = -1;
    // Both the index and the name are accepted. With names Off and On, 1 and "On" both store 1,
    // while 2 or "on" reach the error at the end, because the index must be in range and names
    // match by exact case.
    if (ReadInt(*j, index) && index >= 0 && size_t(index) < names.size()) {
        v = index;
        return;
    }
    if (j->is_string()) {
        auto s = j->get<std::string>();
        for (size_t i = 0; i < names.size(); ++i)
            if (s == names[i]) {
                v = int(i);
                return;
            }
    }
    std::string all;
    for (auto* nm : names) all += std::string(all.empty() ? "" : ", ") + nm;
    Fail(n, "expected one of: " + all);
}

// ---- writer -----------------------------------------------------------------------------

void JsonFieldWriter::Field(const char* n, RefBase& v) {
    // Writes the target's path from the top of its scene, or null without a target. This differs
    // from the {"ref": id} form that ReadRef accepts.
    SceneObject* o = v.TargetObject();
    out[n] = o ? json(o->Path()) : json(nullptr);
}
void JsonFieldWriter::RefList(const char* n, size_t count,
                              const std::function<RefBase&(size_t)>& at,
                              const std::function<void(size_t)>&) {
    // Made an array explicitly: a default json is null, so an empty list would otherwise be
    // written as null instead of [].
    json arr = json::array();
    for (size_t i = 0; i < count; ++i) {
        SceneObject* o = at(i).TargetObject();
        arr.push_back(o ? json(o->Path()) : json(nullptr));
    }
    out[n] = arr;
}
void JsonFieldWriter::EnumField(const char* n, int& v, const std::vector<const char*>& names) {
    // A value without a name is written as its number, so it stays visible in the output and never
    // indexes past `names`.
    out[n] = (v >= 0 && v < int(names.size())) ? json(names[v]) : json(v);
}

// ---- copy -------------------------------------------------------------------------------

namespace {
using FieldPtr =
    std::variant<bool*, int*, float*, double*, std::string*, glm::vec2*, glm::vec3*, glm::vec4*,
                 glm::quat*, LayerMask*, RefBase*, ResourceRefBase*, std::vector<int>*,
                 std::vector<float>*, std::vector<std::string>*, json*>;

// Access to a list of references whose element type is hidden behind RefBase. The functions are
// called after Reflect has returned, so whatever they capture must outlive that call.
struct RefListPtr {
    size_t count;
    std::function<RefBase&(size_t)> at;
    std::function<void(size_t)> resize;
};

// Collects pointers to the fields of one component, in declaration order.
class Collector : public FieldVisitor {
public:
    // The position in this list is what pairs a source field with its target. The pointers lead
    // into the visited component, so a collector must not be used after that component is gone.
    std::vector<std::variant<FieldPtr, RefListPtr>> fields;
    void Field(const char*, bool& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, int& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, float& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, double& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, std::string& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, glm::vec2& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, glm::vec3& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, glm::vec4& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, glm::quat& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, LayerMask& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, RefBase& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, ResourceRefBase& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, std::vector<int>& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, std::vector<float>& v) override { fields.emplace_back(FieldPtr(&v)); }
    void Field(const char*, std::vector<std::string>& v) override {
        fields.emplace_back(FieldPtr(&v));
    }
    void RefList(const char*, size_t count, const std::function<RefBase&(size_t)>& at,
                 const std::function<void(size_t)>& resize) override {
        fields.emplace_back(RefListPtr{count, at, resize});
    }
    void Field(const char*, json& v) override { fields.emplace_back(FieldPtr(&v)); }

protected:
    // The null pointer only holds the place, which keeps later fields at matching positions;
    // CopyFields skips it.
    void EnumField(const char*, int&, const std::vector<const char*>&) override {
        // Enums pass through a temporary int; copied by the Enum wrapper's write-back below.
        fields.emplace_back(FieldPtr(static_cast<int*>(nullptr)));
    }
};

// References to objects that were copied along follow the copy, others keep their target. If
// `remap` holds B -> B2, a reference to B becomes one to B2, while a reference to an object not in
// the map still points there. A null target skips the lookup and is assigned as null.
void CopyRef(RefBase& from, RefBase& to, const std::unordered_map<Object*, Object*>& remap) {
    Object* target = from.TargetRaw();
    auto it = target ? remap.find(target) : remap.end();
    to.AssignRaw(it != remap.end() ? it->second : target);
}

// Enums need a visitor that writes a value rather than exposing a pointer.
class EnumCopier : public FieldVisitor {
public:
    explicit EnumCopier(std::vector<int> values) : mValues(std::move(values)) {}
    // The empty overloads satisfy the interface; CopyFields has already copied these fields
    // through the collectors.
    void Field(const char*, bool&) override {}
    void Field(const char*, int&) override {}
    void Field(const char*, float&) override {}
    void Field(const char*, double&) override {}
    void Field(const char*, std::string&) override {}
    void Field(const char*, glm::vec2&) override {}
    void Field(const char*, glm::vec3&) override {}
    void Field(const char*, glm::vec4&) override {}
    void Field(const char*, glm::quat&) override {}
    void Field(const char*, LayerMask&) override {}
    void Field(const char*, RefBase&) override {}
    void Field(const char*, ResourceRefBase&) override {}
    void Field(const char*, std::vector<int>&) override {}
    void Field(const char*, std::vector<float>&) override {}
    void Field(const char*, std::vector<std::string>&) override {}
    void RefList(const char*, size_t, const std::function<RefBase&(size_t)>&,
                 const std::function<void(size_t)>&) override {}
    void Field(const char*, json&) override {}

protected:
    void EnumField(const char*, int& v, const std::vector<const char*>&) override {
        // Values are handed out in visiting order: with {2, 0} the first enum gets 2 and the
        // second 0. Once they run out, further enums keep what they have.
        if (mNext < mValues.size()) v = mValues[mNext++];
    }

private:
    std::vector<int> mValues;
    size_t mNext = 0;
};

// The source half of the enum pass: it inherits the empty overloads and overrides EnumField to
// record values, so the base's own list stays empty and unused.
class EnumReader : public EnumCopier {
public:
    EnumReader() : EnumCopier({}) {}
    std::vector<int> values;

protected:
    void EnumField(const char*, int& v, const std::vector<const char*>&) override {
        values.push_back(v);
    }
};
}  // namespace

void CopyFields(Component& from, Component& to, const std::unordered_map<Object*, Object*>& remap) {
    Collector a, b;
    from.Reflect(a);
    to.Reflect(b);
    // Different field counts mean that positions cannot be matched, so nothing is copied at all,
    // enums included.
    if (a.fields.size() != b.fields.size()) return;
    for (size_t i = 0; i < a.fields.size(); ++i) {
        if (auto* fa = std::get_if<FieldPtr>(&a.fields[i])) {
            auto* fb = std::get_if<FieldPtr>(&b.fields[i]);
            // Comparing the variant index ensures equal types, so the std::get inside the visitor
            // cannot throw.
            if (!fb || fa->index() != fb->index()) continue;
            std::visit(
                [&](auto* src) {
                    using P = std::remove_pointer_t<decltype(src)>;
                    P* dst = std::get<P*>(*fb);
                    if (!src || !dst) return;
                    if constexpr (std::is_same_v<P, RefBase>) {
                        // References go through CopyRef because a plain assignment would ignore
                        // `remap`.
                        CopyRef(*src, *dst, remap);
                    } else if constexpr (std::is_same_v<P, ResourceRefBase>) {
                        // Assigning through the base type would copy only the base part, so the
                        // path is passed on through the setter.
                        dst->SetPath(src->Path());
                    } else {
                        *dst = *src;
                    }
                },
                *fa);
        } else {
            auto& la = std::get<RefListPtr>(a.fields[i]);
            auto* lb = std::get_if<RefListPtr>(&b.fields[i]);
            if (!lb) continue;
            // As in the reader, the target list is sized first so that lb->at(k) has an element to
            // return for each k.
            lb->resize(la.count);
            for (size_t k = 0; k < la.count; ++k) CopyRef(la.at(k), lb->at(k), remap);
        }
    }
    // Enums take two more visits: one reads all values from the source, the next writes them while
    // EnumField runs on the target. A pointer kept from the first pass would refer to a temporary
    // that no longer exists.
    EnumReader er;
    from.Reflect(er);
    if (!er.values.empty()) {
        EnumCopier ec(er.values);
        to.Reflect(ec);
    }
}

}  // namespace eng
