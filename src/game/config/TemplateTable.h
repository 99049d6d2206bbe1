#pragma once
// A template class is at once the type of one table row and, through its static members,
// the table of all its rows. A concrete table derives from TemplateTable<Itself>, declares
// its fields (after the inherited `key`) and provides
//   static constexpr std::string_view TABLE_NAME = "GoldTemplate";  // class and resource name
//   static constexpr auto Fields() { return std::tuple{&GoldTemplate::price, ...}; }
// Fields() lists the cells after the key, in column order; each field is text, int, float
// or bool and is parsed by the rules of TemplateCsv.
//
// Tables are parsed on first use: every accessor calls Serialize(), which makes sure the
// registry (ConfigManager) has handed out the texts, then builds the rows once per text.
// Main thread only; nothing here locks.

#include <memory>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/Log.h"
#include "game/config/ConfigManager.h"
#include "game/config/TemplateCsv.h"
#include "game/config/TemplateDictionary.h"

namespace crumble {

namespace detail {
// A lookup key as text: text as is, bool as "True"/"False", a char as itself, numbers in
// their shortest round-trip form (3, 0.5).
template <class K>
std::string TemplateKeyText(const K& k) {
    if constexpr (std::is_same_v<K, bool>) {
        return k ? "True" : "False";
    } else if constexpr (std::is_same_v<K, char>) {
        return std::string(1, k);
    } else if constexpr (std::is_convertible_v<const K&, std::string_view>) {
        return std::string(std::string_view(k));
    } else {
        return fmt::format("{}", k);
    }
}
}  // namespace detail

template <class Row>
class TemplateTable {
public:
    using RowPtr = std::shared_ptr<Row>;
    using Dictionary = TemplateDictionary<Row>;

    // Cell 0 of the row, verbatim (may be several parts joined by ":").
    std::string key;

    // Every row by key, in row order.
    static inline Dictionary msData;
    // The table's current text; empty until the registry hands one over.
    static inline std::string sCSV;
    // Whether msData has been built from the current sCSV.
    static inline bool sInitialized = false;
    // What the text came from, for log lines ("StringTemplate_Chinese").
    static inline std::string sSourceName;

    // Stores the table's text and marks the table not built; the next use rebuilds it from
    // scratch. `source` names the text in log lines (defaults to the table's name).
    static void SetSerializeCsv(std::string csv, std::string source = {}) {
        sCSV = std::move(csv);
        sSourceName = source.empty() ? std::string(Row::TABLE_NAME) : std::move(source);
        sInitialized = false;
        ReportIfBroken();
    }

    // A text without one whole row is an empty file or no table of this kind (a file saved
    // in another format, bytes of something else): a broken asset, said when it is handed
    // over, whether or not anything reads the table. Stops at the first whole row.
    static void ReportIfBroken() {
        constexpr size_t cellCount = 1 + std::tuple_size_v<decltype(Row::Fields())>;
        const auto rows = TemplateCsv::Split(sCSV, TemplateCsv::ROW_SEPARATOR);
        for (auto row : rows)
            if (TemplateCsv::Split(row, TemplateCsv::CELL_SEPARATOR).size() >= cellCount) return;
        if (sCSV.find_first_not_of(" \t\r\n") == std::string::npos)
            eng::Log::Error("Table {} is empty", sSourceName);
        else
            eng::Log::Error(
                "Table {} has no row with its {} cells ({} rows read): it is no table of this kind",
                sSourceName, cellCount, rows.size());
    }

    // Builds the table from its text unless it is built already. A short row keeps the cells
    // it has (the other fields keep their defaults) and a repeated key keeps its first row;
    // both are logged with the table, the row number and the key.
    static void Serialize() {
        if (sInitialized) return;
        ConfigManager::Initialize();
        sInitialized = true;
        msData.Clear();
        const std::string_view source =
            sSourceName.empty() ? std::string_view(Row::TABLE_NAME) : std::string_view(sSourceName);
        const auto rows = TemplateCsv::Split(sCSV, TemplateCsv::ROW_SEPARATOR);
        constexpr size_t cellCount = 1 + std::tuple_size_v<decltype(Row::Fields())>;
        // Row number of each key's first row, for the repeat warnings: one pass, however
        // many rows repeat a key.
        std::unordered_map<std::string_view, size_t> firstRow;
        firstRow.reserve(rows.size());
        for (size_t r = 0; r < rows.size(); ++r) {
            const auto cells = TemplateCsv::Split(rows[r], TemplateCsv::CELL_SEPARATOR);
            auto row = std::make_shared<Row>();
            row->key.assign(cells[0]);
            FillFields(*row, cells);
            if (cells.size() < cellCount) {
                eng::Log::Warn(
                    "Table {} row {} (key {}) has {} of {} cells; the rest keep their defaults",
                    source, r + 1, TemplateCsv::Quoted(row->key), cells.size(), cellCount);
            }
            std::string rowKey = row->key;
            auto [first, fresh] = firstRow.emplace(cells[0], r + 1);
            if (!msData.Add(std::move(rowKey), std::move(row))) {
                eng::Log::Warn("Table {} row {}: key {} repeats row {}; keeping the first", source,
                               r + 1, TemplateCsv::Quoted(cells[0]), fresh ? 0 : first->second);
            }
        }
    }

    // The table's dictionary itself (not a copy).
    static Dictionary& Dic() {
        Serialize();
        return msData;
    }

    // The row whose key is the keys' texts joined with ":", or null. Tem("notify:nextday")
    // and Tem("notify", "nextday") find the same row.
    template <class K0, class... K>
    static RowPtr Tem(const K0& key0, const K&... keys) {
        Serialize();
        std::string joined = detail::TemplateKeyText(key0);
        ((joined += ':', joined += detail::TemplateKeyText(keys)), ...);
        return msData.Find(joined);
    }

    // A new list of every row whose key with ":" appended begins with the prefix made of
    // each key followed by ":"; with no keys, every row. Rows come in row order.
    template <class... K>
    static std::vector<RowPtr> Lis(const K&... keys) {
        Serialize();
        std::string prefix;
        ((prefix += detail::TemplateKeyText(keys), prefix += ':'), ...);
        std::vector<RowPtr> out;
        for (const auto& [k, row] : msData) {
            if (KeyHasPrefix(k, prefix)) out.push_back(row);
        }
        return out;
    }

private:
    // (key + ":").starts_with(prefix), without building key + ":".
    static bool KeyHasPrefix(std::string_view key, std::string_view prefix) {
        if (prefix.empty()) return true;
        const std::string_view head = prefix.substr(0, prefix.size() - 1);  // without its ':'
        if (!key.starts_with(head)) return false;
        return key.size() == head.size() || key[head.size()] == ':';
    }

    template <size_t I = 0>
    static void FillFields(Row& row, const std::vector<std::string_view>& cells) {
        constexpr auto fields = Row::Fields();
        if constexpr (I < std::tuple_size_v<decltype(fields)>) {
            if (I + 1 < cells.size())
                TemplateCsv::ParseCell(cells[I + 1], row.*std::get<I>(fields));
            FillFields<I + 1>(row, cells);
        }
    }
};

}  // namespace crumble
