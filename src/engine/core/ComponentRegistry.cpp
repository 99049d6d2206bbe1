/*
 * Keeps process-wide tables that map a component type's name to its factory, its preload function
 * and the names of its declared fields. The first two are filled by registration calls, normally
 * from static initialisers. Field names are worked out on demand: a throwaway component is created
 * through its factory and its Reflect runs against a visitor that records names only. The mutex
 * covers just the field-name table, so registration must not overlap with lookups on other
 * threads.
 */
#include "engine/core/ComponentRegistry.h"

#include <map>
#include <mutex>

#include "engine/core/Component.h"
#include "engine/core/Reflect.h"

namespace eng {
namespace {
struct Registry {
    // The transparent std::less<> lets find and count take a string_view without building a
    // std::string.
    std::map<std::string, ComponentRegistry::Factory, std::less<>> factories;
    std::map<std::string, std::vector<std::string>, std::less<>> fieldNames;
    std::map<std::string, ComponentRegistry::PreloadFn, std::less<>> preloads;
    std::mutex fieldNamesMutex;  // templates are parsed on loading threads too
};
Registry& R() {
    // Built on first use, because registrations run from static initialisers in other .cpp files,
    // whose order is unspecified.
    static Registry r;
    return r;
}

// Collects field names without touching values.
class NameCollector : public FieldVisitor {
public:
    std::vector<std::string> names;
    void Field(const char* n, bool&) override { names.push_back(n); }
    void Field(const char* n, int&) override { names.push_back(n); }
    void Field(const char* n, float&) override { names.push_back(n); }
    void Field(const char* n, double&) override { names.push_back(n); }
    void Field(const char* n, std::string&) override { names.push_back(n); }
    void Field(const char* n, glm::vec2&) override { names.push_back(n); }
    void Field(const char* n, glm::vec3&) override { names.push_back(n); }
    void Field(const char* n, glm::vec4&) override { names.push_back(n); }
    void Field(const char* n, glm::quat&) override { names.push_back(n); }
    void Field(const char* n, LayerMask&) override { names.push_back(n); }
    void Field(const char* n, RefBase&) override { names.push_back(n); }
    void Field(const char* n, ResourceRefBase&) override { names.push_back(n); }
    void Field(const char* n, std::vector<int>&) override { names.push_back(n); }
    void Field(const char* n, std::vector<float>&) override { names.push_back(n); }
    void Field(const char* n, std::vector<std::string>&) override { names.push_back(n); }
    // Records the list's name once, whatever its size; neither callback is called.
    void RefList(const char* n, size_t, const std::function<RefBase&(size_t)>&,
                 const std::function<void(size_t)>&) override {
        names.push_back(n);
    }
    void Field(const char* n, nlohmann::json&) override { names.push_back(n); }

protected:
    void EnumField(const char* n, int&, const std::vector<const char*>&) override {
        names.push_back(n);
    }
};
}  // namespace

bool ComponentRegistry::RegisterFactory(std::string name, Factory f) {
    // Registering a name again replaces its earlier factory.
    R().factories[std::move(name)] = std::move(f);
    return true;
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = R().factories.find(name);
    if (it == R().factories.end()) return nullptr;
    return it->second();
}

bool ComponentRegistry::Has(std::string_view name) {
    return R().factories.count(name) > 0;
}

const std::vector<std::string>& ComponentRegistry::FieldNames(std::string_view name) {
    static const std::vector<std::string> none;
    // Held through Create and Reflect as well, and not recursive: a component's constructor or
    // Reflect must not call FieldNames.
    std::lock_guard lock(R().fieldNamesMutex);
    auto cached = R().fieldNames.find(name);
    if (cached != R().fieldNames.end()) return cached->second;  // map entries never move
    auto c = Create(name);
    // An unknown name is not cached, so a type registered afterwards is still found on the next
    // call.
    if (!c) return none;
    NameCollector nc;
    c->Reflect(nc);
    return R().fieldNames[std::string(name)] = std::move(nc.names);
}

void ComponentRegistry::CacheAllFieldNames() {
    // Types register before main; one registered later is cached when first asked for.
    static std::once_flag once;
    std::call_once(once, [] {
        for (auto& [name, factory] : R().factories) FieldNames(name);
    });
}

bool ComponentRegistry::RegisterPreload(std::string name, PreloadFn fn) {
    R().preloads[std::move(name)] = fn;
    return true;
}

ComponentRegistry::PreloadFn ComponentRegistry::PreloadOf(std::string_view name) {
    auto it = R().preloads.find(name);
    // A null result covers both an unknown type and one without a preload function.
    return it == R().preloads.end() ? nullptr : it->second;
}

std::vector<std::string> ComponentRegistry::TypeNames() {
    std::vector<std::string> out;
    // Map order makes the result sorted by name.
    for (auto& [k, v] : R().factories) out.push_back(k);
    return out;
}

}  // namespace eng
