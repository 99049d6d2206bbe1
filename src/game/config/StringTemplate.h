#pragma once
// Localized texts by key ("tips:noad", "@next"). The registry loads "StringTemplate_Chinese"
// when the language is "chinese" and "StringTemplate" otherwise; both hold the same keys.
// A label whose object name starts with "@" takes its text from the row under that name.

#include <string>
#include <string_view>
#include <tuple>

#include "game/config/TemplateTable.h"

namespace crumble {

struct StringTemplate : TemplateTable<StringTemplate> {
    std::string text;  // in the language of the loaded table
    static constexpr std::string_view TABLE_NAME = "StringTemplate";
    static constexpr auto Fields() { return std::tuple{&StringTemplate::text}; }
};

}  // namespace crumble
