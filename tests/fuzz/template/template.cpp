// Scene and template files: parse and validate (the dry run reads every component field).
#include "engine/data/Template.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Setup();
    std::vector<std::string> errors;
    eng::Template::Parse(fuzz::Text(data, size), "fuzz.json", &errors);
    return 0;
}
