#pragma once
// Localized texts by key ("tips:noad", "@next"). The registry loads "StringTemplate_Chinese"
// when the language is "chinese" and "StringTemplate" otherwise; both hold the same keys.
// A label whose object name starts with "@" takes its text from the row under that name.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct StringTemplate : TemplateTable<StringTemplate> {
    std::string text;  // in the language of the loaded table
    static constexpr std::string_view TABLE_NAME = "StringTemplate";
    static constexpr auto Fields() { return std::tuple{&StringTemplate::text}; }
    // The text under `key`, or nullopt when the table has no such row.
    static std::optional<std::string> TextOf(const std::string& key) {
        if (auto row = Tem(key)) return row->text;
        return std::nullopt;
    }
};

}  // namespace crumble
