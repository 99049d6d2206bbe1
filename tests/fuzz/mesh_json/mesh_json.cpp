// JSON meshes (skinned ones too: bone indices, weights, bind poses, sub-meshes).
#include "FuzzSupport.h"
#include "engine/render/Mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    eng::Mesh::ParseJson(fuzz::Text(data, size), "fuzz.json");
    return 0;
}
