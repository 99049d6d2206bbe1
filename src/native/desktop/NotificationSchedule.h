#pragma once
// The desktop's reminders: kept in notifications.json in the persistent-data directory, so
// that what a player would be reminded of, and when, can be read there:
//   { "notifications": [ { "text": "...", "waitSecond": 86400, "due": "2026-12-24 10:00:00" } ] }

#include <filesystem>
#include <string>
#include <vector>

namespace crumble::desktop {

class NotificationSchedule {
public:
    struct Entry {
        std::string text;
        float waitSecond = 0;
        std::string due;  // local time, "YYYY-MM-DD HH:MM:SS"
    };

    static std::filesystem::path File();
    // Appends one reminder due `waitSecond` seconds from now.
    static void Add(const std::string& text, float waitSecond);
    // Withdraws every reminder.
    static void Clear();
    // What the file holds now (a missing or broken file reads as empty, logged).
    static std::vector<Entry> Read();
};

}  // namespace crumble::desktop
