/*
 * Test components whose callbacks leave a trace: Recorder appends label-prefixed entries to one
 * process-wide journal, so a test can compare the order of life-cycle calls across several
 * objects, while Linker exposes references and plain values through Reflect. The journal keeps
 * growing until a test clears it; nothing here does so.
 */
#pragma once
// Small components that record what the engine does to them.

#include <string>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/Ref.h"

namespace enginetest {

// The static inside an inline function is one vector for the whole binary, whichever source file
// calls it.
inline std::vector<std::string>& Journal() {
    static std::vector<std::string> j;
    return j;
}

class Recorder : public eng::Component {
    ENG_COMPONENT(Recorder)
public:
    std::string label = "r";
    int updates = 0;
    void Reflect(eng::FieldVisitor& v) override { v.Field("label", label); }

protected:
    void OnCreate() override { Journal().push_back(label + ".create"); }
    void OnEnable() override { Journal().push_back(label + ".enable"); }
    void OnStart() override { Journal().push_back(label + ".start"); }
    void OnPhysicsStep() override {
        // Written for each physics step before the first update, so several steps give several
        // entries.
        if (updates == 0) Journal().push_back(label + ".physics");
    }
    void OnUpdate() override {
        if (updates++ == 0) Journal().push_back(label + ".update");
    }
    void OnLateUpdate() override {
        // updates is 1 just between the first and the second OnUpdate, so late entries stop after
        // the first frame.
        if (updates == 1) Journal().push_back(label + ".late");
    }
    void OnDisable() override { Journal().push_back(label + ".disable"); }
    void OnDestroy() override { Journal().push_back(label + ".destroy"); }
    void OnFocusChanged(bool f) override { Journal().push_back(label + (f ? ".focus" : ".blur")); }
};

// Holds references to other objects and components, to check remapping on instantiate.
class Linker : public eng::Component {
    ENG_COMPONENT(Linker)
public:
    eng::Ref<eng::SceneObject> target;
    eng::Ref<Recorder> recorder;
    std::vector<eng::Ref<eng::SceneObject>> list;
    int count = 0;
    float speed = 1;
    glm::vec3 offset{0};
    void Reflect(eng::FieldVisitor& v) override {
        v.Field("target", target);
        v.Field("recorder", recorder);
        v.Field("list", list);
        v.Field("count", count);
        v.Field("speed", speed);
        v.Field("offset", offset);
    }
};

}  // namespace enginetest
