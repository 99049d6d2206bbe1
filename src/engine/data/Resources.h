#pragma once
// Resources by path without extension, relative to assets/Resources/ ("Audio/bomm01",
// "Entities/Prefabs/StoneLevel/Level1"). Each resource type names its file extensions and
// how to load one file; loads are cached until released.
//
// A resource type T provides:
//   static std::vector<std::string> Extensions();            // ".wav", ".ogg"
//   static std::shared_ptr<T> LoadFile(const std::filesystem::path&, const std::string& path);

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace eng {

// Plain text resource (tables, JSON documents).
struct TextAsset {
    std::string text;
    static std::vector<std::string> Extensions() { return {".txt", ".csv", ".json", ".bytes"}; }
    static std::shared_ptr<TextAsset> LoadFile(const std::filesystem::path& file,
                                               const std::string& path);
};

class Resources {
public:
    // Where assets live: assets/ of the build (scenes in Scenes/, resources in Resources/).
    static void SetAssetsRoot(std::filesystem::path root);
    static const std::filesystem::path& AssetsRoot();
    static std::filesystem::path ResourcesRoot() { return AssetsRoot() / "Resources"; }
    static std::filesystem::path ScenesRoot() { return AssetsRoot() / "Scenes"; }

    // The file that `path` names for these extensions, or empty when there is none.
    static std::filesystem::path Resolve(const std::string& path,
                                         const std::vector<std::string>& exts);

    // Whole file as text; nullopt when it cannot be read.
    static std::optional<std::string> ReadFile(const std::filesystem::path& file);

    // Loads (once) and returns the resource; nullptr when missing or broken (logged).
    template <class T>
    static std::shared_ptr<T> Load(const std::string& path) {
        auto key = std::make_pair(std::type_index(typeid(T)), path);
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
            std::lock_guard lock(Mutex());
            Cache()[key] = res;
        }
        return res;
    }
    // Whether a resource of this type exists at the path (no load).
    template <class T>
    static bool Exists(const std::string& path) {
        return !Resolve(path, T::Extensions()).empty();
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
};

}  // namespace eng
