#pragma once
// What the two headless bots (stone and crash) share: a finger that presses a point in one
// frame and lets go in the next, the screenshot folder, the one line printed per level and
// the result panel's next button.

#include <glm/glm.hpp>

#include <cstdio>
#include <optional>
#include <string>

namespace eng {
class Camera;
class Engine;
class MeshRendererBase;
class SceneObject;
class UiSystem;
}  // namespace eng

namespace crumble {

class WinPanel;

class BotBase {
public:
    int LevelsPlayed() const { return mLevelsPlayed; }
    // The last line printed (tests read it).
    const std::string& LastLine() const { return mLastLine; }

    // Screen position of a UI element's centre (pixels, origin top-left), if it is shown.
    static std::optional<glm::vec2> UiCenter(eng::SceneObject* element);

protected:
    BotBase(std::string screenshotDir, FILE* out, int levels);

    // Presses at `screen` now; the release follows on the next Step.
    void Tap(glm::vec2 screen);
    // Lets go of the last press; true when there was one (the bot does nothing else then).
    bool ReleasePending();
    // Where a finger would touch the object drawn by `r`: its centre on screen, clear of the
    // screen's edge and of any panel; nothing otherwise.
    static std::optional<glm::vec2> TouchPoint(const eng::Camera& cam, eng::UiSystem* ui,
                                               const eng::MeshRendererBase& r);
    // A picture of the coming frame under the screenshot folder (none without a folder).
    void Shot(eng::Engine& engine, const std::string& fileName);
    // Prints the level's line and counts the level; true once the asked levels are played.
    bool FinishLevel(std::string line);
    // Presses the result panel's next button; false (logged) when the panel has none.
    bool PressNext(const WinPanel* win, int stage);

private:
    std::string mScreenshotDir;
    FILE* mOut;
    int mLevels;
    int mLevelsPlayed = 0;
    std::string mLastLine;
    std::optional<glm::vec2> mPendingUp;
};

}  // namespace crumble
