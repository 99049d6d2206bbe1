#pragma once
// The rows of one table by key. Keys compare by exact, case-sensitive text; enumeration
// follows insertion order, which is row order, because a table is only ever cleared and
// refilled.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace crumble {

template <class Row>
class TemplateDictionary {
public:
    using RowPtr = std::shared_ptr<Row>;
    using Entry = std::pair<std::string, RowPtr>;

    // The row under `key`, or null when there is none.
    RowPtr Find(std::string_view key) const {
        auto it = mIndex.find(key);
        return it == mIndex.end() ? nullptr : mEntries[it->second].second;
    }
    bool ContainsKey(std::string_view key) const { return mIndex.find(key) != mIndex.end(); }

    // Appends a row; refuses (and returns false) when the key is already present, keeping the
    // row that was there first.
    bool Add(std::string key, RowPtr row) {
        if (ContainsKey(key)) return false;
        mIndex.emplace(key, mEntries.size());
        mEntries.emplace_back(std::move(key), std::move(row));
        return true;
    }

    void Clear() {
        mIndex.clear();
        mEntries.clear();
    }

    size_t size() const { return mEntries.size(); }
    bool empty() const { return mEntries.empty(); }
    // Entries (key, row) in row order.
    auto begin() const { return mEntries.begin(); }
    auto end() const { return mEntries.end(); }

private:
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>()(s); }
    };
    std::vector<Entry> mEntries;
    std::unordered_map<std::string, size_t, Hash, std::equal_to<>> mIndex;
};

}  // namespace crumble
