#pragma once
// Fills the text labels of a tree whose objects are named "@<key>" from the string table
// (the whole name, "@" included, is the key). Inactive labels are filled too, so a panel
// shown later already speaks the player's language. Main thread only.

#include <string>

namespace eng {
class SceneObject;
}

namespace crumble {

struct LabelFillOptions {
    bool warnMissing = true;     // log "The String Key @x is missing" for a key without a row
    bool expandNewlines = true;  // the tables write a line break as "/n"
};

// Returns how many labels were filled. Nothing for an absent `root`.
int FillLocalizedLabels(eng::SceneObject* root, LabelFillOptions options = {});

// The table's text for `key` ("@result:fail_title"), "/n" as a line break; a missing key is
// logged and comes back as the key itself, so the gap shows instead of a blank.
std::string LocalizedText(const std::string& key);
// LocalizedText(key) with every "{0}" replaced by `arg` ("@home:level" = "LEVEL {0}").
std::string LocalizedFormat(const std::string& key, const std::string& arg);

}  // namespace crumble
