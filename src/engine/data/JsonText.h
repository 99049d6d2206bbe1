#pragma once
// Parsing JSON that comes from outside the program (asset files, settings, scripts, data
// downloaded or left in the data folder). Never throws: the library's exceptions (syntax,
// a number such as 1e999 out of range) become an error text, and a document nested deeper
// than MAX_JSON_DEPTH is refused before parsing, since walking, copying or printing a
// tree recurses once per level and a hostile file could exhaust the stack.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace eng {

inline constexpr int MAX_JSON_DEPTH = 128;

// The document, or nullopt with `error` (if given) set to one line saying why and where
// ("line 3, column 7: ..."). `comments` accepts // and /* */ comments.
std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error = nullptr,
                                        bool comments = false);

// Deepest nesting of arrays and objects in `text`, counting no further than `limit` + 1
// (strings and escapes are skipped; the text need not be valid JSON).
int JsonNestingDepth(std::string_view text, int limit = MAX_JSON_DEPTH);

// The string at `key` of an object, or "" when it is missing or not a string.
std::string JsonStringField(const nlohmann::json& object, const char* key);

// The value's text for a log line: at most `maxChars` characters of its compact dump, with
// bytes that are not UTF-8 replaced, so a log line about a bad value never throws.
std::string JsonSnippet(const nlohmann::json& value, size_t maxChars = 60);

}  // namespace eng
