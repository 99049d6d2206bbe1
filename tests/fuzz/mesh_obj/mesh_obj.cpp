// Wavefront OBJ meshes.
#include "FuzzSupport.h"
#include "engine/render/Mesh.h"

// Whether the text parses does not matter, only that parsing returns.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    eng::Mesh::ParseObj(fuzz::Text(data, size), "fuzz.obj");
    return 0;
}
