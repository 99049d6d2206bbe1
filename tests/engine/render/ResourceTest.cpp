// Meshes, PNG round trips, materials and renderer fields from files (no GL needed).
#include <nlohmann/json.hpp>

#include "RenderFixture.h"
#include "engine/data/Template.h"

using namespace eng;
using namespace rendertest;

namespace {

// Signed volume by the divergence theorem: positive when every face winds outwards.
float SignedVolume(const Mesh& m) {
    // Each triangle and the origin span a tetrahedron of signed volume a · (b × c) / 6; over a
    // closed mesh the parts outside the solid cancel. The corners (1,0,0), (0,1,0), (0,0,1) give
    // 1/6, and swapping two of them gives -1/6.
    float v = 0;
    // Testing t + 2 keeps the last corner in range, so an empty index list gives 0 and one or two
    // leftover indices are skipped.
    for (size_t t = 0; t + 2 < m.indices.size(); t += 3)
        v += glm::dot(m.positions[m.indices[t]],
                      glm::cross(m.positions[m.indices[t + 1]], m.positions[m.indices[t + 2]])) /
             6.f;
    return v;
}

TEST(MeshTest, BuiltinSolidsWindOutwardsWithTheirVolume) {
    const float pi = 3.14159265f;
    // The tolerance is a fraction of the volume, because flat facets only approximate a curved
    // solid: a sphere of radius 0.5 encloses 0.5236, and the 0.2 for LowSphere lets it miss by
    // about 0.105. An inside-out solid comes out negative and fails at any of these tolerances.
    struct Case {
        const char* path;
        float volume;
        float tolerance;
    } cases[] = {
        {"Builtin/Cube", 1.f, 1e-4f},
        {"Builtin/Sphere", 4.f / 3.f * pi * 0.125f, 0.04f},
        {"Builtin/LowSphere", 4.f / 3.f * pi * 0.125f, 0.2f},
        {"Builtin/Cylinder", pi * 0.25f * 2.f, 0.02f},
        {"Builtin/Capsule", pi * 0.25f * 1.f + 4.f / 3.f * pi * 0.125f, 0.04f},
    };
    for (auto& c : cases) {
        auto m = Mesh::Find(c.path);
        ASSERT_TRUE(m) << c.path;
        EXPECT_NEAR(SignedVolume(*m), c.volume, c.volume * c.tolerance + 1e-4f) << c.path;
        EXPECT_EQ(m->normals.size(), m->positions.size());
        EXPECT_EQ(Mesh::Find(c.path), m) << "builtins are shared";
    }
    auto disc = Mesh::Find("Builtin/Disc");
    ASSERT_TRUE(disc);
    // A flat disc encloses no volume, so its winding is read from the cross product of two edges
    // of its first triangle.
    glm::vec3 n = glm::cross(disc->positions[disc->indices[1]] - disc->positions[disc->indices[0]],
                             disc->positions[disc->indices[2]] - disc->positions[disc->indices[0]]);
    EXPECT_GT(n.y, 0) << "the disc faces up";
    LogCapture log;
    EXPECT_FALSE(Mesh::Find("Builtin/Teapot"));
    EXPECT_TRUE(log.Contains("Builtin/Teapot"));
}

TEST(MeshTest, ObjFacesAreTriangulatedAndBadLinesNamed) {
    // The square splits into two triangles. With four vertices read, -4 -3 -1 count back from the
    // newest and mean vertices 1, 2 and 4, the third triangle. Vertex 99 does not exist, so that
    // face adds nothing, and parsing goes on past it.
    const std::string obj =
        "# a square and a triangle\n"
        "v 0 0 0\nv 1 0 0\nv 1 1 0 0.5 0.25 1\nv 0 1 0\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "f 1/1 2/2 3/3 4/4\n"
        "usemtl second\n"
        "f -4 -3 -1\n"
        "f 1 2 99\n"
        "v nonsense\n";
    LogCapture log;
    auto m = Mesh::ParseObj(obj, "square.obj");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->TriangleCount(), 3u);
    EXPECT_EQ(m->SubMeshCount(), 2u);
    EXPECT_EQ(m->GetSubMesh(1).count, 3u);
    EXPECT_TRUE(log.Contains("square.obj:13")) << "the bad face is named by line";
    EXPECT_TRUE(log.Contains("square.obj:14"));
    ASSERT_FALSE(m->colors.empty());
    EXPECT_NEAR(m->colors[2].g, 0.25f, 1e-6f);
    EXPECT_NEAR(m->uvs[3].y, 0.f, 1e-6f) << "v flipped: images are stored top row first";
    EXPECT_NEAR(glm::length(m->normals[0]), 1.f, 1e-5f) << "missing normals are computed";
    EXPECT_NEAR(m->GetBounds().max.y, 1.f, 1e-6f);
    // Bad lines still leave a usable mesh, but input without a single face gives none.
    EXPECT_FALSE(Mesh::ParseObj("v 0 0 0\n", "empty.obj"));
}

TEST(MeshTest, RaycastHitsTheNearestFace) {
    auto m = Mesh::CreateCube();
    float d = 0;
    glm::vec3 n;
    ASSERT_TRUE(m->Raycast({{0, 0, -5}, {0, 0, 1}}, &d, &n));
    // The cube spans -0.5 to 0.5, so from z = -5 the near face lies 4.5 away; 5.5 would be the far
    // one.
    EXPECT_NEAR(d, 4.5f, 1e-5f);
    EXPECT_FALSE(m->Raycast({{3, 0, -5}, {0, 0, 1}}, &d));
}

TEST(TextureTest, PngRoundTripKeepsPixelsAndFormat) {
    for (TextureFormat f : {TextureFormat::RGB8, TextureFormat::RGBA8}) {
        // Unequal odd sides make swapped axes or padded rows show up: an RGB row is 21 bytes, not
        // a multiple of 4. Alpha alternates between 1 and 0.4 so that RGBA8 has something to lose.
        Texture2D t(7, 5, f);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x)
                t.SetPixel(x, y, {x / 6.f, y / 4.f, 0.5f, (x + y) % 2 ? 1.f : 0.4f});
        auto png = t.EncodePng();
        ASSERT_FALSE(png.empty());
        auto back = Texture2D::Decode(png);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->Width(), 7);
        EXPECT_EQ(back->Height(), 5);
        EXPECT_EQ(back->Format(), f);
        EXPECT_EQ(back->Pixels(), t.Pixels());
    }
    EXPECT_FALSE(Texture2D::Decode({1, 2, 3, 4}));
    Texture2D gone(4, 4);
    gone.Destroy();
    EXPECT_TRUE(gone.EncodePng().empty());
    EXPECT_EQ(gone.Width(), 0);
}

TEST(MaterialTest, JsonFieldsAndErrors) {
    Material m;
    LogCapture log;
    auto j =
        nlohmann::json::parse(R"({"color": "#FF800080", "smoothness": 0.8, "vertexColors": true,
                                       "blend": "additive", "shine": 3})");
    // The unknown shine makes the result false, but the known fields are applied all the same.
    EXPECT_FALSE(m.FromJson(j, "Materials/Test"));
    // The digits are read as red, green, blue, alpha: FF, 80, 00, 80. With alpha first, green
    // would be 0.
    EXPECT_NEAR(m.color.g, 128 / 255.f, 1e-6f);
    EXPECT_NEAR(m.color.a, 128 / 255.f, 1e-6f);
    EXPECT_FLOAT_EQ(m.smoothness, 0.8f);
    EXPECT_TRUE(m.vertexColors);
    EXPECT_EQ(m.EffectiveBlend(), BlendMode::Additive);
    EXPECT_TRUE(log.Contains("Materials/Test")) << "unknown field named with the file";
    EXPECT_TRUE(log.Contains("shine"));
    Material plain;
    EXPECT_FALSE(plain.IsTransparent());
    plain.color.a = 0.5f;
    EXPECT_TRUE(plain.IsTransparent());
}

TEST(MeshRendererTest, FieldsFromATemplateAndAPerRendererMaterial) {
    Engine engine(Config(RenderMode::Null));
    auto t = Template::Parse(R"({"objects": [{"name": "Piece", "components": [
        {"type": "MeshRenderer", "mesh": "Builtin/Sphere", "color": [1, 0.5, 0.25, 1],
         "smoothness": 0.9, "castShadows": false}]}]})",
                             "piece.json");
    ASSERT_TRUE(t);
    SceneObject* a = t->InstantiateRoot(nullptr);
    SceneObject* b = t->InstantiateRoot(nullptr);
    auto* ra = a->GetComponent<MeshRenderer>();
    auto* rb = b->GetComponent<MeshRenderer>();
    ASSERT_TRUE(ra && rb);
    EXPECT_EQ(ra->GetMesh(), Mesh::Find("Builtin/Sphere"));
    EXPECT_FALSE(ra->castShadows);
    EXPECT_FLOAT_EQ(ra->GetMaterial()->smoothness, 0.9f);
    EXPECT_NEAR(ra->EffectiveColor().g, 0.5f, 1e-6f);

    // The dead look: one renderer's material changes, the other keeps its own.
    auto dead = std::make_shared<Material>();
    dead->color = {0.5f, 0.5f, 0.5f, 1};
    ra->SetMaterial(dead);
    EXPECT_EQ(ra->GetMaterial(), dead);
    EXPECT_NE(rb->GetMaterial(), dead);
    // A clone keeps a material and a mesh made in code.
    auto mesh = Mesh::CreateCube();
    ra->SetMesh(mesh);
    SceneObject* c = CloneObject(a);
    auto* rc = c->GetComponent<MeshRenderer>();
    // Pointers are compared: the clone must share the very same mesh and material, since neither
    // came from a path it could be found by again.
    EXPECT_EQ(rc->GetMesh(), mesh);
    EXPECT_EQ(rc->GetMaterial(), dead);
}

TEST(MeshRendererTest, SkinnedRendererBonesAndBounds) {
    Engine engine(Config(RenderMode::Null));
    auto mesh = Mesh::CreateCube();
    mesh->boneIndices.assign(mesh->positions.size(), {0, 1, 0, 0});
    mesh->boneWeights.assign(mesh->positions.size(), {0.5f, 0.5f, 0, 0});
    // This undoes the hips' place at y = 1, so bone 0's matrix comes out with no translation. The
    // head's identity bind pose leaves its full world height, 1 + 0.5 = 1.5.
    glm::mat4 bind0 = glm::translate(glm::mat4(1), glm::vec3(0, -1, 0));
    mesh->bindPoses = {bind0, glm::mat4(1)};
    auto* root = SceneObject::Create("Figure");
    auto* b0 = SceneObject::Create("Hips");
    auto* b1 = SceneObject::Create("Head");
    b0->SetParent(root);
    b1->SetParent(b0);
    b0->SetPosition({0, 1, 0});
    b1->SetLocalPosition({0, 0.5f, 0});
    auto* smr = root->AddComponent<SkinnedMeshRenderer>();
    smr->SetSharedMesh(mesh);
    smr->bones = {Ref<SceneObject>(b0), Ref<SceneObject>(b1)};
    smr->rootBone = b0;
    std::vector<glm::mat4> m;
    ASSERT_TRUE(smr->BoneMatrices(m));
    ASSERT_EQ(m.size(), 2u);
    EXPECT_NEAR(glm::distance(glm::vec3(m[0][3]), glm::vec3(0, 0, 0)), 0, 1e-5f);
    EXPECT_NEAR(glm::distance(glm::vec3(m[1][3]), glm::vec3(0, 1.5f, 0)), 0, 1e-5f);
    b0->SetPosition({3, 1, 0});
    // The renderer's own object stays at the origin, so a centre at x = 3 can only come from the
    // moved bone.
    EXPECT_NEAR(smr->WorldBounds().Center().x, 3.f, 1e-5f) << "bounds follow the root bone";
    // One bone is left for two bind poses, while the vertices still refer to bone 1.
    smr->bones.pop_back();
    EXPECT_FALSE(smr->BoneMatrices(m)) << "a missing bone draws the mesh rigidly";
}

}  // namespace
