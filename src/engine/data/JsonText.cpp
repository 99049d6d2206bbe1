/*
 * Turns JSON text into a tree or a one-line reason, and reads strings and log snippets out of such
 * trees. Parsing runs two scans over the raw text first, one for nesting and one for NUL bytes, so
 * the library's parser sees just text that passed both. The reason is written only when the caller
 * gave a place for it.
 */
#include "engine/data/JsonText.h"

namespace eng {

int JsonNestingDepth(std::string_view text, int limit) {
    int depth = 0, deepest = 0;
    bool inString = false, escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // The limit is tested when a new maximum is reached: with limit 2, "[[[[" returns 3 at
            // the third bracket.
            if (++depth > deepest && (deepest = depth) > limit) return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // A closer at depth 0 is skipped, so "]][" still counts as 1.
            --depth;
        }
    }
    return deepest;
}

std::optional<nlohmann::json> ParseJson(std::string_view text, std::string* error, bool comments) {
    if (JsonNestingDepth(text) > MAX_JSON_DEPTH) {
        if (error) *error = "nested deeper than " + std::to_string(MAX_JSON_DEPTH) + " levels";
        return std::nullopt;
    }
    // The parser takes a NUL byte for the end of the text and would accept what came
    // before it; JSON has no place for one, so the whole text is refused.
    if (auto nul = text.find('\0'); nul != std::string_view::npos) {
        if (error) {
            size_t line = 1, column = 1;
            for (size_t i = 0; i < nul; ++i) {
                if (text[i] == '\n') {
                    ++line;
                    column = 1;
                } else {
                    ++column;
                }
            }
            *error = "line " + std::to_string(line) + ", column " + std::to_string(column) +
                     ": a NUL byte (JSON text holds none)";
        }
        return std::nullopt;
    }
    try {
        return nlohmann::json::parse(text, nullptr, true, comments);
    } catch (const nlohmann::json::exception& e) {
        if (error) {
            // "[json.exception.parse_error.101] parse error at line 1, column 2: ..." -> from
            // "line" on, which is what a person fixing the file needs.
            std::string what = e.what();
            // A message that holds no position loses just its bracketed id.
            auto at = what.find("line ");
            *error = at == std::string::npos ? what.substr(what.find(']') + 1) : what.substr(at);
            while (!error->empty() && error->front() == ' ') error->erase(0, 1);
        }
        return std::nullopt;
    }
}

std::string JsonSnippet(const nlohmann::json& value, size_t maxChars) {
    std::string s = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    // The limit is in bytes, so the cut moves back off UTF-8 continuation bytes rather than split
    // a character; the dots come on top.
    if (s.size() > maxChars) {
        while (maxChars > 0 && (static_cast<unsigned char>(s[maxChars]) & 0xC0) == 0x80) --maxChars;
        s = s.substr(0, maxChars) + "...";
    }
    return s;
}

std::string JsonStringField(const nlohmann::json& object, const char* key) {
    if (!object.is_object()) return {};
    auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace eng
