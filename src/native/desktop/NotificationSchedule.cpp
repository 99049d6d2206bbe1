/*
 * Keeps the reminders in one JSON file and nothing in memory. Read parses the file into entries,
 * Add reads them all, appends one and writes the whole list back, and Clear writes an empty list.
 * Write goes through a temporary file, so a failed write leaves the earlier schedule in place.
 */
#include "native/desktop/NotificationSchedule.h"

#include <nlohmann/json.hpp>

#include <ctime>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/data/FileRead.h"
#include "engine/data/JsonText.h"
#include "engine/platform/Paths.h"

namespace crumble::desktop {

namespace {
std::string LocalTimeText(std::time_t t) {
    // localtime_r fills this local struct instead of a shared static one. The text has 19
    // characters, well within the buffer.
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

void Write(const std::vector<NotificationSchedule::Entry>& entries) {
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (auto& e : entries)
        list.push_back({{"text", e.text}, {"waitSecond", e.waitSecond}, {"due", e.due}});
    auto file = NotificationSchedule::File();
    auto tmp = file;
    // Gives notifications.json.tmp in the same directory, which keeps the rename within one file
    // system.
    tmp += ".tmp";
    {
        // The inner scope closes the stream, and so flushes it, before the rename below.
        std::ofstream out(tmp, std::ios::trunc);
        // Texts come from tables and settings: bytes that are not UTF-8 are written replaced.
        out << nlohmann::ordered_json{{"notifications", list}}.dump(
                   2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
            << "\n";
        if (!out) {
            eng::Log::Error("notification schedule: cannot write {}", tmp.string());
            return;
        }
    }
    std::error_code ec;
    std::filesystem::rename(tmp, file, ec);  // whole file or nothing
    if (ec)
        eng::Log::Error("notification schedule: cannot replace {}: {}", file.string(),
                        ec.message());
}
}  // namespace

std::filesystem::path NotificationSchedule::File() {
    return eng::Paths::PersistentDataDir() / "notifications.json";
}

std::vector<NotificationSchedule::Entry> NotificationSchedule::Read() {
    std::vector<Entry> out;
    auto read = eng::ReadRegularFile(File(), eng::FileKind::Settings);
    if (read.fault == eng::FileFault::Missing) return out;
    if (!read) {
        eng::Log::Warn("notification schedule {} {}; starting empty", File().string(), read.why);
        return out;
    }
    auto doc = eng::ParseJson(read.bytes);
    // A failed parse becomes a null value, which the is_object test below turns away together with
    // valid JSON of the wrong shape.
    const nlohmann::json j = doc ? std::move(*doc) : nlohmann::json();
    if (!j.is_object() || !j.contains("notifications") || !j["notifications"].is_array()) {
        eng::Log::Warn("notification schedule {}: unreadable, starting empty", File().string());
        return out;
    }
    // A hand-edited entry of the wrong shape is skipped, not fatal.
    for (auto& e : j["notifications"]) {
        // Only "text" is required. The type checks must come before the value() calls below, which
        // throw when a key is present with another type.
        if (!e.is_object() || !e.contains("text") || !e["text"].is_string() ||
            (e.contains("waitSecond") && !e["waitSecond"].is_number()) ||
            (e.contains("due") && !e["due"].is_string())) {
            eng::Log::Warn("notification schedule {}: entry {} skipped", File().string(),
                           eng::JsonSnippet(e));
            continue;
        }
        out.push_back({e["text"].get<std::string>(), e.value("waitSecond", 0.0f),
                       e.value("due", std::string())});
    }
    return out;
}

void NotificationSchedule::Add(const std::string& text, float waitSecond) {
    // Entries that Read skips are not in this list, so the rewrite drops them from the file.
    auto entries = Read();
    // The cast cuts off fractions: a wait of 90.7 is due in 90 seconds, while the entry keeps
    // 90.7.
    std::time_t due = std::time(nullptr) + std::time_t(waitSecond);
    entries.push_back({text, waitSecond, LocalTimeText(due)});
    Write(entries);
}

void NotificationSchedule::Clear() {
    Write({});
}

}  // namespace crumble::desktop
