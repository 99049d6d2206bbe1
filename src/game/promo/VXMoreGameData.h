#pragma once
// The more-games manifest: the maker's other games, each with an animated preview that is
// cached in the temporary-cache directory. Parsed from JSON (keys exact and case-sensitive;
// absent keys keep their defaults, other keys are ignored):
//
//   { "timestamp": 1735000000, "enable": true, "bundleId": "com.vudeve.crumble",
//     "info": [ { "bundleID": "...", "name": "Tower Tumble", "title": "Topple it!",
//                 "buttonText": "PLAY", "gif": "https://cdn.example.com/tt.gif",
//                 "gifFileName": "tt.gif", "gifHash": "9E107D9D372BB6826BD81D3542A419D6",
//                 "url": "https://play.example.com/...", "priority": 3 } ] }

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace crumble::VX {

class MoreGameInfo {
public:
    std::string bundleID;
    std::string name;  // shown in the panel and sent with its analytics events
    std::string title;
    std::string buttonText;   // on the play button
    std::string gif;          // absolute URL of the preview
    std::string gifFileName;  // bare file name of the cached preview
    std::string gifHash;      // MD5 of the preview, 32 upper-case hexadecimal digits
    std::string url;          // page opened by a tap on the panel
    std::int32_t priority = 1;

    // Run-time state, not part of the JSON.
    bool Completed = false;  // the cached preview is there and usable
    bool GaveUp = false;     // its download failed to verify: not tried again this run

    // Whether `gifFileName` is a bare file name that may be written in the cache: not
    // empty, not absolute, no separator, no "..", no control characters.
    bool HasUsableFileName() const;
    // The cache directory joined with gifFileName; empty when the name is not usable.
    std::filesystem::path GifLocalPath() const;

    static bool IsSafeFileName(const std::string& fileName);
};

class VXMoreGameData {
public:
    std::int64_t timestamp = 0;
    bool enable = true;
    std::string bundleId;
    std::vector<MoreGameInfo> info;

    // Parses a manifest body. A body that is no JSON object, or whose "info" is not an
    // array of objects, gives nullopt with `error` saying what and where. A field of the
    // wrong type keeps its default and adds a line to `warnings`; a negative priority
    // counts as 0.
    static std::optional<VXMoreGameData> Parse(const std::string& text, std::string& error,
                                               std::vector<std::string>* warnings = nullptr);
};

}  // namespace crumble::VX
