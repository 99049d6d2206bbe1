/*
 * Keeps one process-wide map from behaviour type names to factories, filled by registration and
 * searched by name.
 */
#include "engine/anim/StateBehaviour.h"

#include <map>

namespace eng {

namespace {
// A function-local static is built on first use, so registrations that run during the static
// initialisation of other sources find it ready.
std::map<std::string, StateBehaviourRegistry::Factory, std::less<>>& Factories() {
    static std::map<std::string, StateBehaviourRegistry::Factory, std::less<>> f;
    return f;
}
}  // namespace

bool StateBehaviourRegistry::RegisterFactory(std::string name, Factory f) {
    Factories()[std::move(name)] = std::move(f);
    return true;
}

std::unique_ptr<StateBehaviour> StateBehaviourRegistry::Create(std::string_view name) {
    auto it = Factories().find(name);
    return it == Factories().end() ? nullptr : it->second();
}

bool StateBehaviourRegistry::Has(std::string_view name) {
    return Factories().find(name) != Factories().end();
}

}  // namespace eng
