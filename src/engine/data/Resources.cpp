/*
 * Turns resource paths into files and keeps the loaded results in one cache that threads share.
 * Load looks in the cache, has Resolve find the file under the assets root on a miss, and stores
 * what the type's loader returns. One mutex guards both the cache and the target of a recording;
 * it is not recursive, so nothing that runs under it may call a function here that locks. The
 * assets root is chosen on first use unless SetAssetsRoot came before.
 */
#include "engine/data/Resources.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "engine/core/Log.h"

namespace eng {
namespace {
std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
}

struct Recorder {
    std::atomic<bool> on{false};  // read without the lock: most loads are not recorded
    std::vector<ResourceRequest>* into = nullptr;
    std::thread::id thread;
};
Recorder& Recording() {
    static Recorder r;
    return r;
}

std::filesystem::path DefaultRoot() {
    // Next to the executable (an installed build), else the source tree.
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (std::filesystem::exists(dir / "assets" / "Scenes")) return dir / "assets";
        }
    }
    return std::filesystem::path(CRUMBLE_SOURCE_DIR) / "assets";
}
}  // namespace

std::shared_ptr<TextAsset> TextAsset::LoadFile(const std::filesystem::path& file,
                                               const std::string&) {
    auto text = Resources::ReadFile(file, FileKind::Table);
    if (!text) return nullptr;
    auto t = std::make_shared<TextAsset>();
    t->text = std::move(*text);
    return t;
}

// Cache keys hold only type and relative path, so entries of the old root would answer for the new
// one; hence the cache is emptied after the switch.
void Resources::SetAssetsRoot(std::filesystem::path root) {
    Root() = std::move(root);
    ClearCache();
}

const std::filesystem::path& Resources::AssetsRoot() {
    if (Root().empty()) Root() = DefaultRoot();
    return Root();
}

std::filesystem::path Resources::DefaultAssetsRoot() {
    static const std::filesystem::path root = DefaultRoot();
    return root;
}

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file, FileKind kind) {
    auto r = ReadAssetFile(file, kind);
    if (r.Ok()) return std::move(r.bytes);
    if (r.fault != FileFault::Missing) Log::Error("{} {}", file.string(), r.why);
    return std::nullopt;
}

void Resources::RecordLoads(std::vector<ResourceRequest>* into) {
    std::lock_guard lock(Mutex());
    Recording().into = into;
    Recording().thread = std::this_thread::get_id();
    Recording().on = into != nullptr;
}

void Resources::NoteLoad(ResourceRequest::LoadFn load, ResourceRequest::CachedFn cached,
                         const std::string& path) {
    Recorder& r = Recording();
    if (!r.on) return;
    // Recording may have stopped since the flag was read, so `into` is tested again under the
    // lock.
    std::lock_guard lock(Mutex());
    if (!r.into || r.thread != std::this_thread::get_id()) return;
    ResourceRequest req{load, cached, path};
    if (std::find(r.into->begin(), r.into->end(), req) == r.into->end())
        r.into->push_back(std::move(req));
}

std::filesystem::path Resources::Resolve(const std::string& path,
                                         const std::vector<std::string>& exts) {
    if (path.empty() || path.find("..") != std::string::npos) return {};
    auto base = ResourcesRoot() / path;
    // The first extension that exists wins: for TextAsset a .txt hides a .csv of the same name.
    // Appending keeps dots in the path, where replace_extension would cut "v1.5" to "v1".
    for (auto& ext : exts) {
        auto candidate = base;
        candidate += ext;
        if (AssetFileExists(candidate)) return candidate;
    }
    return {};
}

void Resources::LogMissing(const std::string& path) {
    Log::Warn("resource not found: '{}' (under {})", path, ResourcesRoot().string());
}

Resources::CacheMap& Resources::Cache() {
    static CacheMap c;
    return c;
}

std::mutex& Resources::Mutex() {
    static std::mutex m;
    return m;
}

size_t Resources::ReleaseUnused() {
    std::lock_guard lock(Mutex());
    size_t n = 0;
    for (auto it = Cache().begin(); it != Cache().end();) {
        // A count of 1 is the cache's own reference. A resource also held by an entry erased later
        // in this pass still counts 2 here and stays until another call.
        if (it->second.use_count() == 1) {
            it = Cache().erase(it);
            ++n;
        } else {
            ++it;
        }
    }
    return n;
}

void Resources::ClearCache() {
    std::lock_guard lock(Mutex());
    Cache().clear();
}

size_t Resources::CachedCount() {
    std::lock_guard lock(Mutex());
    return Cache().size();
}

}  // namespace eng
