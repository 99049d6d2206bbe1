#pragma once
// JSON-lines log of what the game said to the outside world, one object per line with the
// game time "t" and a "kind": "analytics", "native_call", "native_message", "scene_loaded".
// Keys keep their insertion order (analytics parameters are ordered). Writers call Write; the file
// is flushed per line so a killed run keeps everything up to its end.

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace eng {

class EventLog {
public:
    // Opens (truncates) the file; false when it cannot be written.
    static bool Open(const std::string& file);
    static void Close();
    static bool IsOpen();
    // Adds "t" and "kind" to `fields` and writes one line (no-op when closed).
    static void Write(const std::string& kind, nlohmann::ordered_json fields);
    // In-memory observers (tests).
    static int AddObserver(std::function<void(const nlohmann::ordered_json&)> fn);
    static void RemoveObserver(int id);
};

}  // namespace eng
