/*
 * Keeps one log for the whole process: a single State behind one mutex holds the file and the
 * observers. Write builds the line, then writes it and copies the observer list under the lock,
 * and calls the observers once the lock is released. Observers get their lines whether or not a
 * file is open.
 */
#include "engine/runner/EventLog.h"

#include <algorithm>

#include "engine/core/Engine.h"

namespace eng {
namespace {
struct State {
    std::mutex mutex;
    std::ofstream file;
    int nextId = 1;
    std::vector<std::pair<int, std::function<void(const nlohmann::ordered_json&)>>> observers;
};
State& S() {
    static State s;
    return s;
}
}  // namespace

bool EventLog::Open(const std::string& file) {
    std::lock_guard l(S().mutex);
    S().file = std::ofstream(file, std::ios::trunc);
    return bool(S().file);
}

void EventLog::Close() {
    std::lock_guard l(S().mutex);
    S().file.close();
}

bool EventLog::IsOpen() {
    std::lock_guard l(S().mutex);
    return S().file.is_open();
}

void EventLog::Write(const std::string& kind, nlohmann::ordered_json fields) {
    nlohmann::ordered_json line;
    line["t"] = Engine::HasCurrent() ? Engine::Current().Clock().time : 0.0;
    line["kind"] = kind;
    // A field named "t" or "kind" replaces the value set above but keeps its place at the front.
    for (auto& [k, v] : fields.items()) line[k] = v;
    std::vector<std::function<void(const nlohmann::ordered_json&)>> observers;
    {
        std::lock_guard l(S().mutex);
        if (S().file.is_open())
            S().file << line.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
                     << "\n"
                     << std::flush;
        // Copied so that an observer can itself call Write or RemoveObserver without locking the
        // mutex twice.
        for (auto& [id, fn] : S().observers) observers.push_back(fn);
    }
    for (auto& fn : observers) fn(line);
}

int EventLog::AddObserver(std::function<void(const nlohmann::ordered_json&)> fn) {
    std::lock_guard l(S().mutex);
    int id = S().nextId++;
    S().observers.emplace_back(id, std::move(fn));
    return id;
}

void EventLog::RemoveObserver(int id) {
    std::lock_guard l(S().mutex);
    auto& o = S().observers;
    o.erase(std::remove_if(o.begin(), o.end(), [id](auto& p) { return p.first == id; }), o.end());
}

}  // namespace eng
