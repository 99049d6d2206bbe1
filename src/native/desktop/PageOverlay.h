#pragma once
// What the desktop shows for a phone page that has no desktop equivalent (achievements, the
// more-games page) and for a share: a card over the game with a title, a line of text, for a
// share the shared picture, and at its foot how to close it. A tap on the card closes it
// (taps beside it go on to the game); it also closes after a few seconds of real time. One
// at a time: a new one replaces the one on screen.

#include <memory>
#include <string>

#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"

namespace eng {
class Texture2D;
}

namespace crumble::desktop {

class PageOverlay {
public:
    static constexpr float SECONDS = 2.5f;

    // Shows the card; `picture` (may be null) is drawn under the text, `closeHint` (may be
    // empty) at the foot.
    void Show(const std::string& title, const std::string& line,
              std::shared_ptr<eng::Texture2D> picture = nullptr, const std::string& closeHint = {});
    void Close();
    // Closes the card when its time is up; call once per frame.
    void Tick();
    // Forgets the card (a new engine).
    void Reset();

    bool Showing() const { return bool(mRoot); }
    const std::string& Title() const { return mTitle; }
    const std::string& Line() const { return mLine; }
    const std::string& CloseHint() const { return mCloseHint; }

private:
    eng::Handle<eng::SceneObject> mRoot;
    std::string mTitle, mLine, mCloseHint;
    double mStart = 0;
};

}  // namespace crumble::desktop
