/*
 * Turns a manifest body into typed entries and decides which preview names may become paths in the
 * cache. Parse builds the list through Read, which copies a field only when its JSON type and
 * range fit, and otherwise leaves the default and adds a warning. Problems in the structure give
 * up the whole manifest, while a bad field costs only that field. File names are stored as they
 * come; the check happens later, each time GifLocalPath or HasUsableFileName is called.
 */
#include "game/promo/VXMoreGameData.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>
#include <type_traits>

#include "engine/core/Utf8.h"
#include "engine/data/JsonText.h"
#include "engine/platform/Paths.h"

namespace crumble::VX {

namespace {
// Characters that have no place in a file name a person reads in a file list: controls,
// and the direction overrides and marks that make "gif.exe" display as "exe.gif".
bool IsControlOrDirection(char32_t c) {
    return c < 0x20 || (c >= 0x7f && c <= 0x9f) || c == 0x061c || c == 0x200e || c == 0x200f ||
           (c >= 0x2028 && c <= 0x202e) || (c >= 0x2066 && c <= 0x2069) ||
           c == eng::UTF8_REPLACEMENT;
}
}  // namespace

bool MoreGameInfo::IsSafeFileName(const std::string& n) {
    // The limit counts bytes, not characters, and leaves the name at 205 bytes at most once
    // ".part" is added. "." would name the cache directory itself.
    if (n.empty() || n == "." || n.size() > 200) return false;
    // Refuses two dots in a row anywhere, so a harmless "a..b.gif" is turned down along with "..".
    if (n.find("..") != std::string::npos) return false;
    // Scanning bytes is enough here: in UTF-8 these ASCII values do not occur inside a longer
    // sequence.
    for (unsigned char c : n)
        if (c == '/' || c == '\\' || c == ':') return false;
    // Malformed UTF-8 decodes to the replacement character and is refused with the rest.
    for (char32_t c : eng::DecodeUtf8(n))
        if (IsControlOrDirection(c)) return false;
    return !std::filesystem::path(n).is_absolute();
}

bool MoreGameInfo::HasUsableFileName() const {
    return IsSafeFileName(gifFileName);
}

std::filesystem::path MoreGameInfo::GifLocalPath() const {
    // Joining a path with an absolute name would discard the directory on its left, so the name is
    // checked before the join. Callers have to handle the empty result, as Verifyfile does by
    // skipping the entry.
    if (!HasUsableFileName()) return {};
    return eng::Paths::TemporaryCacheDir() / gifFileName;
}

namespace {

using Json = nlohmann::json;

// Copies one field if it fits. Each success returns at once, so reaching the end means a wrong
// type or range, and `out` is still untouched. A missing key is silent, but a key holding null
// counts as a wrong type and is reported.
template <class T>
void Read(const Json& obj, const char* key, T& out, const std::string& where,
          std::vector<std::string>* warnings) {
    auto it = obj.find(key);
    if (it == obj.end()) return;
    if constexpr (std::is_same_v<T, std::string>) {
        if (it->is_string()) return void(out = it->template get<std::string>());
    } else if constexpr (std::is_same_v<T, bool>) {
        if (it->is_boolean()) return void(out = it->template get<bool>());
    } else {
        // Whole numbers within the field's range; 3.0 from a generator counts, 3.5 does not.
        // The range is checked before any conversion: a huge value must not be cast.
        constexpr auto lo = std::numeric_limits<T>::min();
        constexpr auto hi = std::numeric_limits<T>::max();  // -lo - 1, as doubles hold -lo exactly
        // Asked first because is_number_integer is true for unsigned values as well, and reading a
        // huge one as int64 would change it. For a 32-bit field, 3000000000 is above 2147483647,
        // so the default stays.
        if (it->is_number_unsigned()) {
            auto v = it->template get<std::uint64_t>();
            if (v <= static_cast<std::uint64_t>(hi)) return void(out = static_cast<T>(v));
        } else if (it->is_number_integer()) {
            auto v = it->template get<std::int64_t>();
            if (v >= lo && v <= hi) return void(out = static_cast<T>(v));
        } else if (it->is_number_float()) {
            double d = it->template get<double>();
            // The upper bound is strict and written as -lo because the 64-bit maximum has no exact
            // double and would round up to one too many. For 32 bits, 2147483647.0 passes and
            // 2147483648.0 fails. The range is tested before the cast, which would be undefined
            // outside it.
            if (d >= static_cast<double>(lo) && d < -static_cast<double>(lo) && d == std::floor(d))
                return void(out = static_cast<T>(d));
        }
    }
    if (warnings)
        warnings->push_back(where + "\"" + key + "\" has the wrong type; keeping the default");
}

}  // namespace

std::optional<VXMoreGameData> VXMoreGameData::Parse(const std::string& text, std::string& error,
                                                    std::vector<std::string>* warnings) {
    std::string why;
    auto doc = eng::ParseJson(text, &why);
    if (!doc) {
        error = "not valid JSON (" + why + ")";
        return std::nullopt;
    }
    const Json& j = *doc;
    if (!j.is_object()) {
        error = "the manifest is not a JSON object";
        return std::nullopt;
    }
    VXMoreGameData d;
    Read(j, "timestamp", d.timestamp, "", warnings);
    Read(j, "enable", d.enable, "", warnings);
    Read(j, "bundleId", d.bundleId, "", warnings);
    // A missing or null "info" is accepted and leaves an empty list; only a value of another type
    // is an error.
    if (auto it = j.find("info"); it != j.end() && !it->is_null()) {
        if (!it->is_array()) {
            error = "\"info\" is not an array";
            return std::nullopt;
        }
        for (std::size_t i = 0; i < it->size(); ++i) {
            const Json& e = (*it)[i];
            std::string where = "info[" + std::to_string(i) + "]: ";
            if (!e.is_object()) {
                // One element that is not an object rejects the manifest, including the entries
                // already read.
                error = "info[" + std::to_string(i) + "] is not an object";
                return std::nullopt;
            }
            MoreGameInfo m;
            Read(e, "bundleID", m.bundleID, where, warnings);
            Read(e, "name", m.name, where, warnings);
            Read(e, "title", m.title, where, warnings);
            Read(e, "buttonText", m.buttonText, where, warnings);
            Read(e, "gif", m.gif, where, warnings);
            Read(e, "gifFileName", m.gifFileName, where, warnings);
            Read(e, "gifHash", m.gifHash, where, warnings);
            Read(e, "url", m.url, where, warnings);
            Read(e, "priority", m.priority, where, warnings);
            // A negative weight would make the running sum in ChooseEntry fall: 3 and -2 would
            // total 1, and the draw would no longer match the priorities.
            if (m.priority < 0) {
                if (warnings) warnings->push_back(where + "negative \"priority\" counts as 0");
                m.priority = 0;
            }
            // Entries are added even when fields are missing, so an index in `info` equals the
            // position in the manifest and log lines can quote it.
            d.info.push_back(std::move(m));
        }
    }
    return d;
}

}  // namespace crumble::VX
