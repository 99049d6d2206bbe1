#pragma once
// Resources by path without extension, relative to assets/Resources/ ("Audio/bomm01",
// "Entities/Prefabs/StoneLevel/Level1"). Each resource type names its file extensions and
// how to load one file; loads are cached until released.
//
// A resource type T provides:
//   static std::vector<std::string> Extensions();            // ".wav", ".ogg"
//   static std::shared_ptr<T> LoadFile(const std::filesystem::path&, const std::string& path);
// and, when its LoadFile touches nothing but files and memory (no GL, no audio device), may say
//   static constexpr bool LOADS_OFF_THREAD = true;
// so that it can be loaded ahead of need on a loading thread (ResourcePreload).

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/data/FileRead.h"

namespace eng {

template <class T>
concept LoadsOffThread = requires {
    requires T::LOADS_OFF_THREAD;
};

// One resource to load ahead of need. `load` loads it into the cache and returns it (nullptr
// when there is no such file; the real use logs that); it may add what the resource itself
// refers to (a template's meshes) to `more`. `cached` returns it when the cache has it.
struct ResourceRequest {
    using LoadFn = std::shared_ptr<void> (*)(const std::string& path,
                                             std::vector<ResourceRequest>& more);
    using CachedFn = std::shared_ptr<void> (*)(const std::string& path);
    LoadFn load = nullptr;
    CachedFn cached = nullptr;
    std::string path;
    bool operator==(const ResourceRequest&) const = default;
};

// Plain text resource (tables, JSON documents).
struct TextAsset {
    std::string text;
    static std::vector<std::string> Extensions() { return {".txt", ".csv", ".json", ".bytes"}; }
    static constexpr bool LOADS_OFF_THREAD = true;
    static std::shared_ptr<TextAsset> LoadFile(const std::filesystem::path& file,
                                               const std::string& path);
};

class Resources {
public:
    // Where assets live: assets/ of the build (scenes in Scenes/, resources in Resources/).
    static void SetAssetsRoot(std::filesystem::path root);
    static const std::filesystem::path& AssetsRoot();
    // The assets the build ships (next to the executable, else the source tree's).
    static std::filesystem::path DefaultAssetsRoot();
    static std::filesystem::path ResourcesRoot() { return AssetsRoot() / "Resources"; }
    static std::filesystem::path ScenesRoot() { return AssetsRoot() / "Scenes"; }

    // The file that `path` names for these extensions, or empty when there is none.
    static std::filesystem::path Resolve(const std::string& path,
                                         const std::vector<std::string>& exts);

    // Whole resource file as bytes (ReadAssetFile); nullopt when it cannot be read. A file
    // that is there but refused (not a regular file, over the kind's cap) is logged here.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file,
                                               FileKind kind = FileKind::Asset);

    // Loads (once) and returns the resource; nullptr when missing or broken (logged).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
        if constexpr (LoadsOffThread<T>) NoteLoad(&LoadForRequest<T>, &CachedForRequest<T>, path);
        {
            std::lock_guard lock(Mutex());
            auto it = Cache().find(key);
            if (it != Cache().end()) return std::static_pointer_cast<T>(it->second);
        }
        auto file = Resolve(path, T::Extensions());
        std::shared_ptr<T> res;
        if (!file.empty())
            res = T::LoadFile(file, path);
        else
            LogMissing(path);
        if (res) {
            // A loading thread may have stored the same resource meanwhile: keep one copy.
            std::lock_guard lock(Mutex());
            auto [it, added] = Cache().try_emplace(key, res);
            return std::static_pointer_cast<T>(it->second);
        }
        return res;
    }

    // A request that loads `path` as a T; T must load off the main thread.
    template <class T>
    requires LoadsOffThread<T>
    static ResourceRequest Request(const std::string& path) {
        return {&LoadForRequest<T>, &CachedForRequest<T>, path};
    }

    // Records, on the calling thread, each resource that is loaded or found in the cache and
    // could load off the main thread, until stopped with nullptr. What a scene loaded last
    // time is what its next load reads ahead.
    static void RecordLoads(std::vector<ResourceRequest>* into);
    // Whether the cache holds it now (no load).
    template <class T>
    static bool IsCached(const std::string& path) {
        return Cached<T>(path) != nullptr;
    }
    template <class T>
    static std::shared_ptr<T> Cached(const std::string& path) {
        std::lock_guard lock(Mutex());
        auto it = Cache().find(std::make_pair(std::type_index(typeid(T)), path));
        return it == Cache().end() ? nullptr : std::static_pointer_cast<T>(it->second);
    }
    // Whether a resource of this type exists at the path (no load).
    template <class T>
    static bool Exists(const std::string& path) {
        return !Resolve(path, T::Extensions()).empty();
    }

    // Every cached resource of type T.
    template <class T>
    static std::vector<std::shared_ptr<T>> CachedOfType() {
        std::vector<std::shared_ptr<T>> out;
        std::lock_guard lock(Mutex());
        for (auto& [key, res] : Cache())
            if (key.first == std::type_index(typeid(T)))
                out.push_back(std::static_pointer_cast<T>(res));
        return out;
    }

    // Drops cached resources that nothing else holds. Returns how many were released.
    static size_t ReleaseUnused();
    static void ClearCache();
    static size_t CachedCount();

private:
    struct KeyHash {
        size_t operator()(const std::pair<std::type_index, std::string>& k) const {
            return k.first.hash_code() ^ std::hash<std::string>()(k.second);
        }
    };
    using CacheMap =
        std::unordered_map<std::pair<std::type_index, std::string>, std::shared_ptr<void>, KeyHash>;
    static CacheMap& Cache();
    static std::mutex& Mutex();
    static void LogMissing(const std::string& path);
    static void NoteLoad(ResourceRequest::LoadFn load, ResourceRequest::CachedFn cached,
                         const std::string& path);

    template <class T>
    static std::shared_ptr<void> CachedForRequest(const std::string& path) {
        return Cached<T>(path);
    }
    template <class T>
    static std::shared_ptr<void> LoadForRequest(const std::string& path,
                                                std::vector<ResourceRequest>& more) {
        if (!Exists<T>(path)) return nullptr;
        auto res = Load<T>(path);
        if constexpr (requires { T::AddPreloads(*res, more); })
            if (res) T::AddPreloads(*res, more);
        return res;
    }
};

}  // namespace eng
