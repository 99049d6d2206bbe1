#include "engine/data/Resources.h"

#include <fstream>
#include <sstream>

#include "engine/core/Log.h"

namespace eng {
namespace {
std::filesystem::path& Root() {
    static std::filesystem::path root;
    return root;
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
    auto text = Resources::ReadFile(file);
    if (!text) return nullptr;
    auto t = std::make_shared<TextAsset>();
    t->text = std::move(*text);
    return t;
}

void Resources::SetAssetsRoot(std::filesystem::path root) {
    Root() = std::move(root);
    ClearCache();
}

const std::filesystem::path& Resources::AssetsRoot() {
    if (Root().empty()) Root() = DefaultRoot();
    return Root();
}

std::optional<std::string> Resources::ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::filesystem::path Resources::Resolve(const std::string& path,
                                         const std::vector<std::string>& exts) {
    if (path.empty() || path.find("..") != std::string::npos) return {};
    auto base = ResourcesRoot() / path;
    std::error_code ec;
    for (auto& ext : exts) {
        auto candidate = base;
        candidate += ext;
        if (std::filesystem::is_regular_file(candidate, ec)) return candidate;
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
