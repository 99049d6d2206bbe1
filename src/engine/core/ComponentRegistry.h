#pragma once
// Component types by name, for files and AddComponent("Name"). Types register themselves
// with ENG_REGISTER_COMPONENT in their .cpp.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace eng {

class Component;
struct ResourceRequest;

class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    template <class T>
    static bool Register(const char* name) {
        return RegisterFactory(name, [] { return std::unique_ptr<Component>(new T()); });
    }
    static bool RegisterFactory(std::string name, Factory f);
    // A new, unattached component, or nullptr when the name is unknown.
    static std::unique_ptr<Component> Create(std::string_view name);
    static bool Has(std::string_view name);
    // Field names that a type declares (from its Reflect), cached.
    static const std::vector<std::string>& FieldNames(std::string_view name);
    static std::vector<std::string> TypeNames();
    // Fills the field-name cache for every type (once; later calls return at once), on the
    // main thread, so that templates parsed on a loading thread only read it.
    static void CacheAllFieldNames();

    // What a component's file fields name for loading ahead (a mesh, a sprite). The function
    // reads only `fields` and may run on a loading thread.
    using PreloadFn = void (*)(const nlohmann::json& fields, std::vector<ResourceRequest>& out);
    static bool RegisterPreload(std::string name, PreloadFn fn);
    static PreloadFn PreloadOf(std::string_view name);
};

// Registers what a component type's fields name for loading ahead; in the type's .cpp.
#define ENG_REGISTER_PRELOAD(Type, Fn)                             \
    static const bool ENG_PRELOAD_CONCAT(sPreload_, __COUNTER__) = \
        ::eng::ComponentRegistry::RegisterPreload(Type::STATIC_TYPE_NAME, Fn)
#define ENG_PRELOAD_CONCAT_(a, b) a##b
#define ENG_PRELOAD_CONCAT(a, b) ENG_PRELOAD_CONCAT_(a, b)

}  // namespace eng
