/*
 * Resolves the property name of an animation curve to an AnimProperty whose apply function writes
 * values into a scene object. Find looks first among the registered names, which include the
 * built-in transform and active properties, and otherwise makes a binding for "Type.field" and
 * caches it. Such a binding searches the target's components on each apply and writes through a
 * FieldSetter passed to Reflect. Both tables share one mutex, which guards the lookup and
 * registration but not the apply calls.
 */
#include "engine/anim/AnimProperty.h"

#include <map>
#include <mutex>

#include "engine/core/Reflect.h"
#include "engine/core/SceneObject.h"

namespace eng {

namespace {

// Entries sit behind unique_ptr so that the pointers Find returns stay valid while the maps grow.
// Reflected bindings are keyed by name and dimension, so one name asked for with 1 and with 3
// numbers gives two entries; registered names have one dimension each.
struct Registry {
    std::mutex mutex;
    std::map<std::string, std::unique_ptr<AnimProperty>, std::less<>> named;
    std::map<std::pair<std::string, int>, std::unique_ptr<AnimProperty>> reflected;
};

// A function-local static is built on first use, so Register works from static initialisers in
// other source files, whatever order they run in.
Registry& Reg() {
    static Registry r;
    return r;
}

// Sets one reflected field by name from animation values; other fields are left alone.
class FieldSetter : public FieldVisitor {
public:
    // Keeps only a view of the name and a pointer to the values, so a setter must not outlive the
    // call that made it. v must hold at least n numbers.
    FieldSetter(std::string_view field, const float* v, int n) : mField(field), mV(v), mN(n) {}
    bool found = false;

    void Field(const char* n, bool& v) override {
        if (Match(n, 1)) v = mV[0] >= 0.5f;
    }
    void Field(const char* n, int& v) override {
        // lround rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
        if (Match(n, 1)) v = int(std::lround(mV[0]));
    }
    void Field(const char* n, float& v) override {
        if (Match(n, 1)) v = mV[0];
    }
    void Field(const char* n, double& v) override {
        if (Match(n, 1)) v = mV[0];
    }
    // Strings, masks, references, lists and raw JSON have no numeric form here. Their empty
    // overrides leave the field untouched.
    void Field(const char*, std::string&) override {}
    void Field(const char* n, glm::vec2& v) override {
        if (Match(n, 2)) v = {mV[0], mV[1]};
    }
    void Field(const char* n, glm::vec3& v) override {
        if (Match(n, 3)) v = {mV[0], mV[1], mV[2]};
    }
    void Field(const char* n, glm::vec4& v) override {
        if (Match(n, 4)) v = {mV[0], mV[1], mV[2], mV[3]};
    }
    void Field(const char* n, glm::quat& v) override {
        // Values come as x y z w, but glm's constructor takes w first. Reflected bindings are not
        // marked as quaternions, so a linear curve mixes the four numbers separately and the
        // result can lose unit length: halfway from (0,0,0,1) to (0,0,1,0) is (0,0,0.5,0.5), about
        // 0.71 long. Normalising restores a pure rotation.
        if (Match(n, 4)) v = glm::normalize(glm::quat(mV[3], mV[0], mV[1], mV[2]));
    }
    void Field(const char*, LayerMask&) override {}
    void Field(const char*, RefBase&) override {}
    void Field(const char*, ResourceRefBase&) override {}
    void Field(const char*, std::vector<int>&) override {}
    void Field(const char*, std::vector<float>&) override {}
    void Field(const char*, std::vector<std::string>&) override {}
    void RefList(const char*, size_t, const std::function<RefBase&(size_t)>&,
                 const std::function<void(size_t)>&) override {}
    void Field(const char*, nlohmann::json&) override {}

protected:
    void EnumField(const char* n, int& v, const std::vector<const char*>&) override {
        if (Match(n, 1)) v = int(std::lround(mV[0]));
    }

private:
    // The field's number count must equal the curve's, so a three-number curve cannot drive a
    // vec2. Only the first match is written; found blocks later fields of the same name.
    bool Match(const char* n, int dim) {
        if (found || mField != n || dim != mN) return false;
        found = true;
        return true;
    }
    std::string_view mField;
    const float* mV;
    int mN;
};

bool RegisterBuiltIns() {
    AnimPropertyRegistry::Register(
        {"localPosition", 3, false, false, [](SceneObject& o, const float* v) {
             o.SetLocalPosition({v[0], v[1], v[2]});
         }});
    AnimPropertyRegistry::Register(
        {"localScale", 3, false, false, [](SceneObject& o, const float* v) {
             o.SetLocalScale({v[0], v[1], v[2]});
         }});
    AnimPropertyRegistry::Register(
        {"localEulerAngles", 3, false, false, [](SceneObject& o, const float* v) {
             o.SetLocalEulerAngles({v[0], v[1], v[2]});
         }});
    AnimPropertyRegistry::Register(
        {"localRotation", 4, true, false, [](SceneObject& o, const float* v) {
             o.SetLocalRotation(glm::normalize(glm::quat(v[3], v[0], v[1], v[2])));
         }});
    AnimPropertyRegistry::Register({"active", 1, false, true, [](SceneObject& o, const float* v) {
                                        bool on = v[0] >= 0.5f;
                                        // SetActive runs only when the flag really changes, so
                                        // holding a value does not repeat the call.
                                        if (o.ActiveSelf() != on) o.SetActive(on);
                                    }});
    return true;
}

// The static initialiser makes the registration run exactly once, even when several threads arrive
// together.
void EnsureBuiltIns() {
    static const bool done = RegisterBuiltIns();
    (void)done;
}

}  // namespace

bool AnimPropertyRegistry::Register(AnimProperty property) {
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // The name is copied out first because the next line moves the property away. Registering an
    // existing name destroys its old entry, so pointers found earlier for that name must no longer
    // be used.
    std::string name = property.name;
    r.named[name] = std::make_unique<AnimProperty>(std::move(property));
    return true;
}

const AnimProperty* AnimPropertyRegistry::Find(std::string_view name, int dimension) {
    // Must come before the lock: Register takes the same mutex, which is not recursive.
    EnsureBuiltIns();
    auto& r = Reg();
    std::lock_guard lock(r.mutex);
    // A registered name wins over reflection, and asking for it with the wrong dimension gives
    // nullptr rather than falling back to a field.
    if (auto it = r.named.find(name); it != r.named.end())
        return it->second->dimension == dimension ? it->second.get() : nullptr;
    // The split is at the first dot, so "A.b.c" means type "A" and field "b.c". Names such as ".x"
    // and "x." have an empty half and are refused.
    size_t dot = name.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot + 1 >= name.size() || dimension < 1 ||
        dimension > 4)
        return nullptr;
    auto key = std::make_pair(std::string(name), dimension);
    auto& slot = r.reflected[key];
    if (!slot) {
        std::string type(name.substr(0, dot)), field(name.substr(dot + 1));
        slot = std::make_unique<AnimProperty>();
        slot->name = std::string(name);
        slot->dimension = dimension;
        // Captures its own copies of the strings, as the cached binding outlives the caller's
        // name. Type and field are looked up only when a value is applied; with no such component
        // or field, nothing is written.
        slot->apply = [type, field, dimension](SceneObject& o, const float* v) {
            for (auto& c : o.Components()) {
                // Components already due for destruction are passed over, so a live one of the
                // same type further on is driven instead. The search ends at the first live match,
                // whether or not it has the field.
                if (c->IsDestroyRequested() || type != c->TypeName()) continue;
                FieldSetter setter(field, v, dimension);
                c->Reflect(setter);
                return;
            }
        };
    }
    return slot.get();
}

}  // namespace eng
