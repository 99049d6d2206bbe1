#pragma once
// Component types by name, for files and AddComponent("Name"). Types register themselves
// with ENG_REGISTER_COMPONENT in their .cpp.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

class Component;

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
};

}  // namespace eng
