/*
 * Loads triangle data for collision from either of two formats. LoadFile reads the whole file and,
 * by its extension, hands it to the binary parser or to ParseObj, which walks the text line by
 * line with NextToken. An unreadable file or bad binary data yields null, whereas bad OBJ lines
 * are dropped and the rest is kept.
 */
#include "engine/physics/CollisionMesh.h"

#include "engine/data/MeshBinary.h"

#include <charconv>
#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/data/Resources.h"

namespace eng {

namespace {

// Returns the first token and moves `line` past it; an empty result means the line is used up.
// Counting '\r' as a separator lets files with Windows line ends parse the same way.
std::string_view NextToken(std::string_view& line) {
    size_t start = line.find_first_not_of(" \t\r");
    if (start == std::string_view::npos) {
        line = {};
        return {};
    }
    size_t end = line.find_first_of(" \t\r", start);
    std::string_view tok = line.substr(start, end == std::string_view::npos ? end : end - start);
    line = end == std::string_view::npos ? std::string_view{} : line.substr(end);
    return tok;
}

bool ParseFloat(std::string_view tok, float& out) {
    std::string s(tok);  // strtof: from_chars for floats is not in every libstdc++ we meet
    char* end = nullptr;
    out = std::strtof(s.c_str(), &end);
    // The whole token must be consumed, so "1.5x" fails. The empty check is needed because strtof
    // stops at the terminator of an empty string too.
    return end && *end == '\0' && !s.empty();
}

}  // namespace

std::shared_ptr<CollisionMesh> CollisionMesh::ParseObj(std::string_view text,
                                                       const std::string& label) {
    auto mesh = std::make_shared<CollisionMesh>();
    int lineNo = 0;
    int badLines = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++lineNo;
        std::string_view rest = line;
        std::string_view kind = NextToken(rest);
        if (kind == "v") {
            glm::vec3 p;
            bool ok = true;
            // After a failure the short circuit reads no more tokens. Anything after the third
            // number is ignored.
            for (int i = 0; i < 3; ++i) ok = ok && ParseFloat(NextToken(rest), p[i]);
            if (!ok) {
                if (badLines++ < 5) Log::Warn("mesh {}:{}: bad vertex line skipped", label, lineNo);
                continue;
            }
            mesh->positions.push_back(p);
        } else if (kind == "f") {
            std::vector<uint32_t> face;
            bool ok = true;
            for (std::string_view tok = NextToken(rest); !tok.empty(); tok = NextToken(rest)) {
                // Keeps the position index only: "7/2/3" gives "7", and a token without a slash is
                // taken whole.
                std::string_view idx = tok.substr(0, tok.find('/'));
                long v = 0;
                auto [ptr, ec] = std::from_chars(idx.data(), idx.data() + idx.size(), v);
                if (ec != std::errc() || ptr != idx.data() + idx.size() || v == 0) {
                    ok = false;
                    break;
                }
                long n = long(mesh->positions.size());
                // Indices count from 1 and refer to vertices read so far: with 8 of them, 1
                // becomes 0, -1 becomes 7, and 9 becomes 8, which is rejected.
                long zeroBased = v > 0 ? v - 1 : n + v;  // negative: relative to the end
                if (zeroBased < 0 || zeroBased >= n) {
                    ok = false;
                    break;
                }
                face.push_back(uint32_t(zeroBased));
            }
            // Checked before any index is stored, so a bad face leaves no partial triangle behind.
            if (!ok || face.size() < 3) {
                if (badLines++ < 5) Log::Warn("mesh {}:{}: bad face line skipped", label, lineNo);
                continue;
            }
            // Every triangle shares the first corner: a face 0 1 2 3 becomes 0 1 2 and 0 2 3.
            for (size_t i = 1; i + 1 < face.size(); ++i) {
                mesh->indices.push_back(face[0]);
                mesh->indices.push_back(face[i]);
                mesh->indices.push_back(face[i + 1]);
            }
        }
    }
    if (badLines > 5) Log::Warn("mesh {}: {} bad lines in all", label, badLines);
    return mesh;
}

std::shared_ptr<CollisionMesh> CollisionMesh::LoadFile(const std::filesystem::path& file,
                                                       const std::string& path) {
    auto text = Resources::ReadFile(file);
    if (!text) {
        Log::Error("mesh {}: cannot open {}", path, file.string());
        return nullptr;
    }
    std::shared_ptr<CollisionMesh> mesh;
    if (file.extension() == ".mesh") {
        MeshData d;
        std::string why;
        if (!ParseMeshBinary(*text, d, &why)) {
            Log::Error("mesh {}: {}: {}", path, file.string(), why);
            return nullptr;
        }
        mesh = std::make_shared<CollisionMesh>();
        mesh->positions = std::move(d.positions);
        mesh->indices = std::move(d.indices);
    } else {
        mesh = ParseObj(*text, path);
    }
    // An empty mesh is still returned, so callers must check Empty() as well as null.
    if (mesh->Empty()) Log::Warn("mesh {}: {} holds no triangles", path, file.string());
    return mesh;
}

}  // namespace eng
