#pragma once
// Fills the text labels of a tree whose objects are named "@<key>" from the string table
// (the whole name, "@" included, is the key). Inactive labels are filled too, so a panel
// shown later already speaks the player's language. Main thread only.

namespace eng {
class SceneObject;
}

namespace crumble {

struct LabelFillOptions {
    bool warnMissing = true;      // log "The String Key @x is missing" for a key without a row
    bool expandNewlines = true;   // the tables write a line break as "/n"
};

// Returns how many labels were filled. Nothing for an absent `root`.
int FillLocalizedLabels(eng::SceneObject* root, LabelFillOptions options = {});

}  // namespace crumble
