// crumble-meshpack: turns the text meshes under assets/Resources/Meshes (OBJ and JSON, as
// crumble-fracture and tools/crashlayouts write them) into the compact binary meshes the
// game loads (.mesh, see src/engine/data/MeshBinary.h), and removes the text files.
//
// Usage: crumble-meshpack [--root DIR] [--keep]
//   --root DIR  repository root (default: the source tree this was built from)
//   --keep      leave the text files beside the binary ones
// Run it after any generator that writes meshes; the output is committed. A file that does
// not parse is reported and left as it is; the exit status is then 1.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/data/Resources.h"
#include "engine/render/Mesh.h"

int main(int argc, char** argv) {
    namespace fs = std::filesystem;
    fs::path root = CRUMBLE_SOURCE_DIR;
    bool keep = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--root" && i + 1 < argc)
            root = argv[++i];
        else if (a == "--keep")
            keep = true;
        else {
            std::fprintf(stderr, "usage: crumble-meshpack [--root DIR] [--keep]\n");
            return 2;
        }
    }
    fs::path meshes = root / "assets" / "Resources" / "Meshes";
    std::vector<fs::path> files;
    for (auto& e : fs::recursive_directory_iterator(meshes))
        if (e.is_regular_file() &&
            (e.path().extension() == ".obj" || e.path().extension() == ".json"))
            files.push_back(e.path());
    std::sort(files.begin(), files.end());
    int failed = 0;
    uintmax_t before = 0, after = 0;
    for (auto& f : files) {
        auto text = eng::Resources::ReadFile(f);
        auto mesh = !text                      ? nullptr
                    : f.extension() == ".json" ? eng::Mesh::ParseJson(*text, f.string())
                                               : eng::Mesh::ParseObj(*text, f.string());
        if (!mesh || mesh->indices.empty()) {
            std::fprintf(stderr, "meshpack: %s: not a mesh, left alone\n", f.string().c_str());
            ++failed;
            continue;
        }
        std::string bin = mesh->ToBinary();
        fs::path out = fs::path(f).replace_extension(".mesh");
        std::ofstream(out, std::ios::binary) << bin;
        before += text->size();
        after += bin.size();
        if (!keep) fs::remove(f);
    }
    std::printf("meshpack: %zu meshes, %ju bytes of text -> %ju bytes\n",
                files.size() - size_t(failed), before, after);
    return failed ? 1 : 0;
}
