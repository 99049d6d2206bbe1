#pragma once
// What the level controllers of both modes share. At creation the scene builds the layout of
// the player's stage under mCenterGo (a replay builds the layout it replays; past the last
// stage one is drawn at random) and fills the panels; when the scene starts it shows the
// home panel and frames the orbit camera on the layout between the panels; the home panel's
// start button starts play, once, and shows the mode's in-game panel.

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/data/Resources.h"

namespace eng {
class Camera;
class FreeLookCamera;
}  // namespace eng

namespace crumble {

class HomePanel;
class WinPanel;
struct OrbitFraming;

class LevelScene : public eng::Component {
public:
    // Share of the screen height kept clear between the layout and the panels' controls.
    static constexpr float PANEL_MARGIN = 0.015f;
    // The layout a stage plays, or none for the stages past the last (drawn at random).
    using FixedLayoutFn = std::optional<int> (*)(int stage);

    // Scene-set references.
    eng::Ref<eng::SceneObject> mCenterGo;
    eng::Ref<HomePanel> homePanel;
    eng::Ref<WinPanel> winPanel;

    int currentStageNo = 0;
    int currentLevelNo = 0;

    // Builds the layout for the current stage and fills the panels (run at creation).
    void LoadLevel();
    // The layout built by LoadLevel (nullptr when it failed).
    eng::SceneObject* Layout() const { return mLayout.Get(); }
    // Whether the home panel's start button was pressed.
    bool Started() const { return mStarted; }
    // Whether a tap may still break something.
    virtual bool CanRemoveBlock() const = 0;

    // The scene's orbit rig, on "FreeLookCam" (nullptr: none).
    static eng::FreeLookCamera* OrbitRig();

    void Reflect(eng::FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    // The mode's layouts: `layoutPath` formats a layout number into its template's path,
    // `layoutCount` of them are drawn from past the last stage, `fixedLayout` gives a stage's.
    // (Constructors out of line: the panels' types are only declared here.)
    LevelScene(const char* layoutPath, int layoutCount, FixedLayoutFn fixedLayout);
    ~LevelScene() override;

    // For the mode's scene read-ahead: adds the layout that LoadLevel will pick.
    static void PreloadLayout(const char* layoutPath, FixedLayoutFn fixedLayout,
                              std::vector<eng::ResourceRequest>& out);

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    // The layout number to build, given the one the stage chose.
    virtual int LevelToBuild(int chosen) const { return chosen; }
    // The layout at `path` is built (nullptr: it failed): the mode takes what it needs of it
    // and fills its in-game panel.
    virtual void TakeLayout(eng::SceneObject* layout, const std::string& path) = 0;
    // The start button was pressed; the in-game panel comes up next.
    virtual void OnPlayStart() {}
    // The object of the mode's in-game panel (nullptr: none).
    virtual eng::SceneObject* GamePanel() const = 0;
    // The degrees the camera looks down on the layout; none leaves the camera as it is.
    virtual std::optional<float> FramingPitch(const eng::FreeLookCamera& rig) const = 0;
    // Puts the fitted orbit on the rig, before the rig snaps to it.
    virtual void ApplyFit(eng::FreeLookCamera& rig, const OrbitFraming& fit, eng::Camera* cam) = 0;

    // The property component `Property` of the layout; logs an error when it has none.
    template <class Property>
    Property* LayoutProperty(eng::SceneObject* layout, const std::string& path) const {
        Property* prop = layout ? layout->GetComponent<Property>() : nullptr;
        if (layout && !prop) MissingProperty(path, Property::STATIC_TYPE_NAME);
        return prop;
    }

private:
    void OnHomeClick();
    // Aims the orbit rig at the layout, from its bounds, between the panels.
    void FrameCamera();
    void MissingProperty(const std::string& path, const char* propertyType) const;

    const char* mLayoutPath;
    int mLayoutCount;
    FixedLayoutFn mFixedLayout;
    eng::Handle<eng::SceneObject> mLayout;
    bool mStarted = false;
};

}  // namespace crumble
