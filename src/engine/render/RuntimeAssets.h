#pragma once
// Paths for render resources made in code ("Runtime/<Kind>/<n>"), held weakly: the path
// resolves while something still owns the resource.

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace eng {

template <class T>
class RuntimeAssets {
public:
    static std::string Add(const std::shared_ptr<T>& value, const char* kind) {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        std::string path = std::string("Runtime/") + kind + "/" + std::to_string(s.next++);
        s.items[path] = value;
        return path;
    }
    static std::shared_ptr<T> Get(const std::string& path) {
        auto& s = State();
        std::lock_guard lock(s.mutex);
        auto it = s.items.find(path);
        return it == s.items.end() ? nullptr : it->second.lock();
    }
    static bool IsRuntimePath(const std::string& path) { return path.rfind("Runtime/", 0) == 0; }

private:
    struct St {
        std::mutex mutex;
        std::unordered_map<std::string, std::weak_ptr<T>> items;
        uint64_t next = 1;
    };
    static St& State() {
        static St s;
        return s;
    }
};

}  // namespace eng
