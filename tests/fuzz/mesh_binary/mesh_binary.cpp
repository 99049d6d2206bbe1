// Packed binary meshes (.mesh).
#include "FuzzSupport.h"
#include "engine/render/Mesh.h"

// The result is dropped: a rejected mesh is fine, only a crash counts.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    eng::Mesh::ParseBinary(fuzz::Text(data, size), "fuzz.mesh");
    return 0;
}
