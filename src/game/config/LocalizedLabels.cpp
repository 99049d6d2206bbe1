/*
 * Turns string-table keys into display text, either for one key or for a whole object tree in
 * which an object's name picks the row. Lookups go through StringTemplate::Tem, which builds the
 * table on first use.
 */
#include "game/config/LocalizedLabels.h"

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Text.h"
#include "game/config/StringTemplate.h"

namespace crumble {

namespace {
void ExpandNewlines(std::string& text) {
    // Resuming at `at + 1` lands just past the inserted break: "a/nb" shrinks to three characters
    // and the search goes on at "b".
    for (size_t at = text.find("/n"); at != std::string::npos; at = text.find("/n", at + 1))
        text.replace(at, 2, "\n");
}
}  // namespace

std::string LocalizedText(const std::string& key) {
    auto row = StringTemplate::Tem(key);
    if (!row) {
        eng::Log::Warn("The String Key {} is missing", key);
        return key;
    }
    std::string text = row->text;
    ExpandNewlines(text);
    return text;
}

std::string LocalizedFormat(const std::string& key, const std::string& arg) {
    std::string text = LocalizedText(key);
    // Skipping the inserted text keeps an `arg` that itself contains "{0}" from being expanded
    // again without end.
    for (size_t at = text.find("{0}"); at != std::string::npos;
         at = text.find("{0}", at + arg.size()))
        text.replace(at, 3, arg);
    return text;
}

int FillLocalizedLabels(eng::SceneObject* root, LabelFillOptions options) {
    if (!root) return 0;
    int filled = 0;
    for (eng::Text* label : root->GetComponentsInChildren<eng::Text>(true)) {
        const std::string& name = label->Owner()->Name();
        if (name.empty() || name[0] != '@') continue;
        auto row = StringTemplate::Tem(name);
        // A label without a row keeps the text it had and is not counted.
        if (!row) {
            if (options.warnMissing) eng::Log::Warn("The String Key {} is missing", name);
            continue;
        }
        std::string text = row->text;
        if (options.expandNewlines) ExpandNewlines(text);
        label->SetText(std::move(text));
        ++filled;
    }
    return filled;
}

}  // namespace crumble
