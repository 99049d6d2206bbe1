// crumble-fracture: cuts the stone sculptures of stone mode and the chip sets of crash-mode
// blocks into convex pieces, and writes them as OBJ meshes plus JSON manifests.
//
// Usage: crumble-fracture [--root DIR] [--preview] [--samples N]
//   --root DIR   repository root (default: the source tree this was built from)
//   --preview    also render tools/fracture/out/preview/*.png (assembled and exploded views)
//   --samples N  Monte Carlo points per shape for the gap/overlap check (default 200000)
// The output is committed; the build never runs this. Re-running gives identical files.
// The game loads packed meshes: run crumble-meshpack afterwards (it turns the OBJs into .mesh).
//
// Method. Each shape is a union of convex parts (hulls of sphere/ellipsoid/ring/box points,
// cut by extra planes so that parts only touch). Seeds are spread over the parts in
// proportion to their volume (at least one each), relaxed twice towards their cells'
// centroids, and every seed's Voronoi cell within its part is one piece: each piece is
// convex, the pieces of a part are disjoint and fill it. The tool checks this numerically
// (volume sum against the parts, and random points that must lie in exactly one piece) and
// exits non-zero when a check fails.
//
// Output, all paths relative to assets/Resources, meshes in metres, y up:
//   Meshes/Stone/LevelN/piece_XX.obj   one convex piece, in the sculpture's frame (standing
//                                      on y = 0, centred on x = z = 0, about 2 m tall)
//   Meshes/Stone/LevelN/whole.obj      the whole stone (its convex parts, not the pieces):
//                                      for the whole-stone mesh collider
//   Meshes/Blocks/<Kind>/whole.obj     the unbroken block about its bounding-box centre
//   Meshes/Blocks/<Kind>/setA|setB/chip_XX.obj
//                                      one convex chip about ITS OWN centroid (a body's
//                                      origin must be its centre of mass); place it at
//                                      "position" in the block's frame
// OBJs hold "v", "vn" (one normal per face: flat shading) and "f v//vn" triangles.
//
// Manifests (tools/fracture/out/), resource paths without extension:
//   LevelN.json:
//   { "name": "Heart", "level": 1, "units": "m", "frame": "...",
//     "color": [r, g, b],                      base tone, linear 0..1
//     "whole": { "mesh": "Meshes/Stone/Level1/whole", "boundsMin": [x,y,z],
//                "boundsMax": [x,y,z], "boxCenter": [x,y,z], "boxSize": [x,y,z],
//                "volume": m3, "centroid": [x,y,z] },
//     "pieces": [ { "name": "piece_00", "mesh": "Meshes/Stone/Level1/piece_00",
//                   "part": "lobeLeft", "centroid": [x,y,z], "volume": m3,
//                   "boundsMin": [x,y,z], "boundsMax": [x,y,z], "color": [r,g,b],
//                   "triangles": n }, ... ] }
//   Pieces are ordered bottom to top (by centroid height). A piece's mesh is already in the
//   sculpture's frame: put every piece object at the layout's origin with no rotation; the
//   centroid is there for effects or sorting. "boxCenter"/"boxSize" size the whole stone's
//   box collider (the one switched on when the rest shatters).
//   Blocks.json:
//   { "units": "m", "kinds": [ { "kind": "Pillar", "shape": "box" | "prism",
//       "size": [x,y,z], "mesh": "Meshes/Blocks/Pillar/whole", "volume": m3,
//       "centroid": [x,y,z]  (block frame; prisms sit below the box centre),
//       "color": [r,g,b]  (a suggestion),
//       "sets": [ { "name": "setA", "chips": [ { "name": "chip_00",
//           "mesh": "Meshes/Blocks/Pillar/setA/chip_00", "position": [x,y,z],
//           "volume": m3, "boundsMin": [..], "boundsMax": [..] (mesh-local) } ] } ] } ] }
//   A prism block has a triangular cross-section in x-y (base at -size.y/2, apex centred at
//   +size.y/2) and depth along z. Chip sets fill the block exactly: their volumes sum to the
//   block's, so a chip's mass is the block's mass times volume / block volume.

#include "Convex.h"
#include "Fracture.h"
#include "Output.h"
#include "Shapes.h"

#include <nlohmann/json.hpp>

#include <glm/geometric.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using frac::Polytope;
using frac::TriMesh;
using frac::Vec3;
using Json = nlohmann::ordered_json;

namespace {

struct Piece {
    Polytope poly;
    std::string part;
    Vec3 centroid{0.0};
    double volume = 0.0;
    Vec3 lo{0.0}, hi{0.0};
    Vec3 color{0.0};
    TriMesh mesh;
};

Json J(const Vec3& v) {
    auto r = [](double x) { return std::round(x * 1e5) / 1e5 + 0.0; };
    return Json::array({r(v.x), r(v.y), r(v.z)});
}

double Round(double x, double scale) {
    return std::round(x * scale) / scale;
}

std::string Num2(int i) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d", i);
    return buf;
}

Piece MakePiece(Polytope poly, std::string part, const Vec3& offsetForMesh) {
    Piece p;
    p.part = std::move(part);
    p.centroid = frac::Centroid(poly);
    p.volume = frac::Volume(poly);
    p.poly = std::move(poly);
    p.mesh = frac::ToMesh(p.poly, offsetForMesh);
    frac::Bounds(p.poly, p.lo, p.hi);
    p.lo -= offsetForMesh;
    p.hi -= offsetForMesh;
    return p;
}

// Warm per-piece variation of a base tone: a little lighter or darker, a touch redder or
// yellower, so neighbouring pieces read apart without looking painted.
Vec3 VaryColor(const Vec3& base, frac::Rng& rng) {
    const double light = 1.0 + 0.14 * (rng.Uniform() - 0.5);
    const double warm = 0.05 * (rng.Uniform() - 0.5);
    const Vec3 c = base * light + Vec3(warm, 0.3 * warm, -warm);
    return glm::clamp(c, Vec3(0.0), Vec3(1.0));
}

struct CheckResult {
    double partsVolume = 0.0, piecesVolume = 0.0, mcUnionVolume = 0.0;
    double overlapFraction = 0.0, gapFraction = 0.0, strayFraction = 0.0;
    double minVolume = 1e30, minDepth = 1e30;
    bool ok = true;
};

// Random points over the bounds: each point inside the parts must be inside exactly one
// piece, and no point outside them inside any. Points within eps of a plane are skipped
// (they sit on a shared face).
CheckResult CheckPieces(const std::vector<std::vector<frac::Plane>>& parts,
                        const std::vector<double>& partVolumes, const std::vector<Piece>& pieces,
                        int samples, uint64_t seed) {
    CheckResult r;
    for (double v : partVolumes) r.partsVolume += v;
    std::vector<std::vector<frac::Plane>> piecePlanes;
    std::vector<Vec3> pieceLo, pieceHi;
    Vec3 lo(1e30), hi(-1e30);
    for (const Piece& p : pieces) {
        r.piecesVolume += p.volume;
        r.minVolume = std::min(r.minVolume, p.volume);
        r.minDepth = std::min(r.minDepth, frac::CentroidDepth(p.poly));
        piecePlanes.push_back(frac::FacePlanes(p.poly));
        Vec3 a, b;
        frac::Bounds(p.poly, a, b);
        pieceLo.push_back(a);
        pieceHi.push_back(b);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
    }
    lo -= Vec3(0.05);
    hi += Vec3(0.05);
    const double eps = 1e-7;
    auto near = [&](const std::vector<frac::Plane>& planes, const Vec3& x) {
        for (const frac::Plane& pl : planes) {
            if (std::fabs(pl.Distance(x)) < eps) return true;
        }
        return false;
    };
    frac::Rng rng(seed);
    int inUnion = 0, overlaps = 0, gaps = 0, strays = 0, counted = 0;
    for (int i = 0; i < samples; ++i) {
        const Vec3 x(rng.Range(lo.x, hi.x), rng.Range(lo.y, hi.y), rng.Range(lo.z, hi.z));
        bool onFace = false;
        int partHits = 0;
        for (const auto& pl : parts) {
            onFace = onFace || near(pl, x);
            if (frac::Inside(pl, x)) ++partHits;
        }
        int pieceHits = 0;
        for (size_t k = 0; k < pieces.size(); ++k) {
            const Vec3& a = pieceLo[k];
            const Vec3& b = pieceHi[k];
            if (x.x < a.x || x.y < a.y || x.z < a.z || x.x > b.x || x.y > b.y || x.z > b.z) {
                continue;
            }
            onFace = onFace || near(piecePlanes[k], x);
            if (frac::Inside(piecePlanes[k], x)) ++pieceHits;
        }
        if (onFace) continue;
        ++counted;
        if (partHits > 0) ++inUnion;
        if (pieceHits > 1 || partHits > 1) ++overlaps;
        if (partHits > 0 && pieceHits == 0) ++gaps;
        if (partHits == 0 && pieceHits > 0) ++strays;
    }
    const double box = (hi.x - lo.x) * (hi.y - lo.y) * (hi.z - lo.z);
    r.mcUnionVolume = box * inUnion / std::max(1, counted);
    r.overlapFraction = double(overlaps) / std::max(1, inUnion);
    r.gapFraction = double(gaps) / std::max(1, inUnion);
    r.strayFraction = double(strays) / std::max(1, inUnion);
    const double volErr = std::fabs(r.piecesVolume - r.partsVolume) / r.partsVolume;
    r.ok = volErr < 1e-6 && overlaps == 0 && gaps == 0 && strays == 0;
    return r;
}

void PrintCheck(const std::string& what, size_t count, const CheckResult& c) {
    std::printf(
        "%-10s pieces %2zu  volume %.4f m3 (parts %.4f, err %.1e; sampled union %.4f, "
        "%+.2f%%)  overlap %.4f%% gap %.4f%% stray %.4f%%  min piece %.5f m3 depth %.3f m  %s\n",
        what.c_str(), count, c.piecesVolume, c.partsVolume,
        std::fabs(c.piecesVolume - c.partsVolume) / c.partsVolume, c.mcUnionVolume,
        100.0 * (c.mcUnionVolume - c.piecesVolume) / c.piecesVolume, 100.0 * c.overlapFraction,
        100.0 * c.gapFraction, 100.0 * c.strayFraction, c.minVolume, c.minDepth,
        c.ok ? "ok" : "FAILED");
}

bool WriteJson(const fs::path& path, const Json& j) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path);
    out << j.dump(1) << "\n";
    if (!out) {
        std::fprintf(stderr, "fracture: cannot write %s\n", path.string().c_str());
        return false;
    }
    return true;
}

struct Options {
    fs::path root = CRUMBLE_SOURCE_DIR;
    bool preview = false;
    int samples = 200000;
};

bool MakeSculpture(const frac::Sculpture& s, const Options& opt) {
    const std::string dir = "Meshes/Stone/Level" + std::to_string(s.level);
    const fs::path meshDir = opt.root / "assets/Resources" / dir;
    fs::remove_all(meshDir);  // a smaller piece count must not leave stale pieces behind

    std::vector<std::vector<frac::Plane>> partPlanes;
    std::vector<Polytope> partPolys;
    std::vector<double> partVolumes;
    for (const frac::Part& part : s.parts) {
        partPlanes.push_back(part.Planes());
        partPolys.push_back(frac::FromPlanes(partPlanes.back()));
        partVolumes.push_back(frac::Volume(partPolys.back()));
        if (partPolys.back().Empty()) {
            std::fprintf(stderr, "fracture: %s part %s is empty\n", s.name.c_str(),
                         part.name.c_str());
            return false;
        }
    }
    const std::vector<int> seeds = frac::AllocateSeeds(partVolumes, s.pieces);
    frac::Rng rng(s.seed);
    std::vector<Piece> pieces;
    for (size_t i = 0; i < s.parts.size(); ++i) {
        for (Polytope& cell : frac::Fracture(partPolys[i], seeds[i], 2, rng)) {
            pieces.push_back(MakePiece(std::move(cell), s.parts[i].name, Vec3(0.0)));
        }
    }
    std::stable_sort(pieces.begin(), pieces.end(), [](const Piece& a, const Piece& b) {
        if (std::fabs(a.centroid.y - b.centroid.y) > 1e-6) return a.centroid.y < b.centroid.y;
        return a.centroid.x < b.centroid.x;
    });
    frac::Rng colorRng(s.seed ^ 0xC0102);
    for (Piece& p : pieces) p.color = VaryColor(s.color, colorRng);

    const CheckResult check = CheckPieces(partPlanes, partVolumes, pieces, opt.samples, s.seed);
    PrintCheck(s.name, pieces.size(), check);

    Json manifest;
    manifest["name"] = s.name;
    manifest["level"] = s.level;
    manifest["units"] = "m";
    manifest["frame"] = "sculpture: y up, standing on y=0, centred on x=z=0; piece meshes in it";
    manifest["color"] = J(s.color);
    std::vector<TriMesh> wholeMeshes;
    Vec3 lo(1e30), hi(-1e30);
    double wholeVolume = 0.0;
    Vec3 weighted(0.0);
    for (size_t i = 0; i < partPolys.size(); ++i) {
        wholeMeshes.push_back(frac::ToMesh(partPolys[i]));
        Vec3 a, b;
        frac::Bounds(partPolys[i], a, b);
        lo = glm::min(lo, a);
        hi = glm::max(hi, b);
        wholeVolume += partVolumes[i];
        weighted += partVolumes[i] * frac::Centroid(partPolys[i]);
    }
    bool ok = frac::WriteObj(meshDir / "whole.obj", wholeMeshes,
                             "crumble stone " + s.name + ": whole (convex parts)");
    manifest["whole"] = {{"mesh", dir + "/whole"},
                         {"boundsMin", J(lo)},
                         {"boundsMax", J(hi)},
                         {"boxCenter", J(0.5 * (lo + hi))},
                         {"boxSize", J(hi - lo)},
                         {"volume", Round(wholeVolume, 1e6)},
                         {"centroid", J(weighted / wholeVolume)}};
    Json list = Json::array();
    for (size_t i = 0; i < pieces.size(); ++i) {
        const Piece& p = pieces[i];
        const std::string name = "piece_" + Num2(int(i));
        ok = frac::WriteObj(meshDir / (name + ".obj"), {p.mesh},
                            "crumble stone " + s.name + ": " + name + " (" + p.part + ")") &&
             ok;
        list.push_back({{"name", name},
                        {"mesh", dir + "/" + name},
                        {"part", p.part},
                        {"centroid", J(p.centroid)},
                        {"volume", Round(p.volume, 1e6)},
                        {"boundsMin", J(p.lo)},
                        {"boundsMax", J(p.hi)},
                        {"color", J(p.color)},
                        {"triangles", p.mesh.tris.size()}});
    }
    manifest["pieces"] = list;
    ok = WriteJson(opt.root / "tools/fracture/out" / ("Level" + std::to_string(s.level) + ".json"),
                   manifest) &&
         ok;

    if (opt.preview) {
        std::vector<frac::PreviewItem> together, apart;
        const Vec3 mid = 0.5 * (lo + hi);
        for (const Piece& p : pieces) {
            together.push_back({&p.mesh, p.color, Vec3(0.0)});
            apart.push_back({&p.mesh, p.color, 0.35 * (p.centroid - mid)});
        }
        ok = frac::WritePreview(opt.root / "tools/fracture/out/preview" /
                                    ("Level" + std::to_string(s.level) + ".png"),
                                {together, apart}, 360) &&
             ok;
    }
    return ok && check.ok;
}

bool MakeBlocks(const Options& opt) {
    Json kinds = Json::array();
    bool ok = true;
    std::vector<std::vector<TriMesh>> previewMeshes;
    std::vector<std::vector<frac::PreviewItem>> panels;
    std::vector<std::vector<Piece>> keep;
    uint64_t seed = 0xB10C;
    for (const frac::BlockShape& b : frac::AllBlocks()) {
        const std::string dir = "Meshes/Blocks/" + b.kind;
        const fs::path meshDir = opt.root / "assets/Resources" / dir;
        fs::remove_all(meshDir);
        const std::vector<frac::Plane> planes = b.part.Planes();
        const Polytope block = frac::FromPlanes(planes);
        const double volume = frac::Volume(block);
        ok = frac::WriteObj(meshDir / "whole.obj", {frac::ToMesh(block)},
                            "crumble block " + b.kind + ": whole") &&
             ok;
        Json sets = Json::array();
        // Set A breaks into a few big chips, set B into more, smaller ones.
        const int counts[2] = {6 + int(seed % 3), 10 + int(seed % 3)};
        for (int si = 0; si < 2; ++si) {
            const std::string setName = si == 0 ? "setA" : "setB";
            frac::Rng rng(++seed * 7919);
            std::vector<Piece> chips;
            for (Polytope& cell : frac::Fracture(block, counts[si], si == 0 ? 1 : 0, rng)) {
                const Vec3 c = frac::Centroid(cell);
                chips.push_back(MakePiece(std::move(cell), b.kind, c));
            }
            const CheckResult check = CheckPieces({planes}, {volume}, chips, opt.samples / 4, seed);
            PrintCheck(b.kind + "/" + setName, chips.size(), check);
            ok = ok && check.ok;
            Json list = Json::array();
            for (size_t i = 0; i < chips.size(); ++i) {
                const Piece& c = chips[i];
                const std::string name = "chip_" + Num2(int(i));
                ok = frac::WriteObj(meshDir / setName / (name + ".obj"), {c.mesh},
                                    "crumble block " + b.kind + " " + setName + ": " + name) &&
                     ok;
                list.push_back({{"name", name},
                                {"mesh", dir + "/" + setName + "/" + name},
                                {"position", J(c.centroid)},
                                {"volume", Round(c.volume, 1e6)},
                                {"boundsMin", J(c.lo)},
                                {"boundsMax", J(c.hi)}});
            }
            sets.push_back({{"name", setName}, {"chips", list}});
            keep.push_back(std::move(chips));
        }
        kinds.push_back({{"kind", b.kind},
                         {"shape", b.shape},
                         {"size", J(b.size)},
                         {"mesh", dir + "/whole"},
                         {"volume", Round(volume, 1e6)},
                         {"centroid", J(frac::Centroid(block))},
                         {"color", J(b.color)},
                         {"sets", sets}});
    }
    Json manifest = {{"units", "m"},
                     {"frame",
                      "block: centred on its bounding box; chip meshes about their own "
                      "centroid, placed at position"},
                     {"kinds", kinds}};
    ok = WriteJson(opt.root / "tools/fracture/out/Blocks.json", manifest) && ok;
    if (opt.preview) {
        const auto blocks = frac::AllBlocks();
        for (size_t k = 0; k < keep.size(); ++k) {
            std::vector<frac::PreviewItem> panel;
            frac::Rng rng(k + 1);
            for (const Piece& c : keep[k]) {
                panel.push_back({&c.mesh, VaryColor(blocks[k / 2].color, rng), c.centroid * 1.25});
            }
            panels.push_back(std::move(panel));
        }
        ok = frac::WritePreview(opt.root / "tools/fracture/out/preview/Blocks.png", panels, 200) &&
             ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    Options opt;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--root") && i + 1 < argc) {
            opt.root = argv[++i];
        } else if (!std::strcmp(argv[i], "--preview")) {
            opt.preview = true;
        } else if (!std::strcmp(argv[i], "--samples") && i + 1 < argc) {
            opt.samples = std::max(1000, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: %s [--root DIR] [--preview] [--samples N]\n", argv[0]);
            return 2;
        }
    }
    bool ok = true;
    for (const frac::Sculpture& s : frac::AllSculptures()) ok = MakeSculpture(s, opt) && ok;
    ok = MakeBlocks(opt) && ok;
    if (!ok) std::fprintf(stderr, "fracture: FAILED (see above)\n");
    return ok ? 0 : 1;
}
