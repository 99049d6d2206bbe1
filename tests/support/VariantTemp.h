#pragma once
// Pictures tests leave in the temp folder for a look. A suite runs twice at once under ctest,
// on desktop GL and on GLES (CRUMBLE_GLES=1), so each variant gets its own name.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// temp/<stem>[_gles]<ext>
inline std::filesystem::path VariantTempPath(const std::string& stem, const std::string& ext = "") {
    const char* gles = std::getenv("CRUMBLE_GLES");
    bool es = gles && std::string_view(gles) == "1";
    return std::filesystem::temp_directory_path() / (stem + (es ? "_gles" : "") + ext);
}

}  // namespace test
