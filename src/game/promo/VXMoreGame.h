#pragma once
// Cross-promotion: downloads the more-games manifest from the content server, keeps each
// game's animated preview in the temporary-cache directory (cached files re-verified by MD5
// in every run, missing or stale ones downloaded one at a time) and, when asked, fills the
// more-games panel with one game drawn at random, weighted by priority.
//
// One instance per run on the persistent object "__vx_moregame__". A caller calls Fetch once
// early, then Show(parent) where a more-games slot is to be filled; CanShow says whether a
// panel would appear. Failed downloads (manifest or preview) are retried after 8, 16, 32 ...
// seconds of game time, one shared counter. Main thread only.
//
// Network data is outside input: TLS is always verified, the manifest is capped at 1 MiB and
// a preview at 8 MiB, a preview lands in a temporary file that is renamed into place only
// when its MD5 matches the manifest's hash, and an entry whose file name is not a bare name
// is never written.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "game/promo/VXMoreGameData.h"
#include "game/services/VXApplication.h"

namespace eng {
class SceneObject;
}

namespace crumble::VX {

class VXMoreGameView;

enum class MoreGameState : std::int32_t {
    none = 0,
    fetching = 1,
    fetchsucceed = 2,
    fetchfailed = 3
};

class VXMoreGame : public eng::Component {
    ENG_COMPONENT(VXMoreGame)
public:
    static constexpr const char* OBJECT_NAME = "__vx_moregame__";
    static constexpr const char* DEFAULT_TEMPLATE = "Prefabs/MoreGameTemplate";
    static constexpr std::size_t MAX_MANIFEST_BYTES = 1u << 20;
    static constexpr std::size_t MAX_GIF_BYTES = 8u << 20;
    static constexpr int FIRST_RELOAD_SECONDS = 8;

    // The single instance, created on first access on a persistent object of its own.
    static VXMoreGame* Instance();

    // The content server's base URL: https, ending in "/", its path the server's
    // "moregame/" folder. The app sets it from the native settings (`--content-server`);
    // an instance takes it when created.
    static void SetHostSetting(std::string host);
    static const std::string& HostSetting();

    // The manifest URL for a channel (nullopt for `unknown`): host + channel name + "/" +
    // package id + "/moregame.json", or host + "editor/com.lumora.moregame/moregame.json".
    static std::optional<std::string> ManifestUrl(const std::string& host,
                                                  VXApplication::Channel channel,
                                                  const std::string& packageId, bool inEditor);

    // Starts the manifest download when nothing has started yet; one fetch chain per run.
    void Fetch();
    // Whether Show would produce a panel now.
    bool CanShow() const;
    // The panel template at resource `path` under `parent`, filled with a chosen game; its
    // view component, or nullptr when CanShow is false or the template cannot be made.
    VXMoreGameView* Show(const std::string& path, eng::SceneObject* parent);
    VXMoreGameView* Show(eng::SceneObject* parent) { return Show(DEFAULT_TEMPLATE, parent); }
    // Destroys the panel that exists, if any.
    void Hide();

    MoreGameState State() const { return mCurrentState; }
    const std::optional<VXMoreGameData>& Data() const { return mMoreGameData; }
    int NextReloadTime() const { return mNextReloadTime; }
    int VerifyIndex() const { return mVerifyIndex; }
    const std::string& Host() const { return mHost; }

    // The index of the entry a draw `r` in [0, sum of complete priorities) picks: the walk
    // over complete entries in manifest order; the first entry when none is picked.
    static std::size_t ChooseEntry(const VXMoreGameData& data, std::int64_t r);

    // A fresh run (tests): no instance and no panel; the host setting stays.
    static void ResetStatics();

    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;

private:
    eng::Routine LoadManifest();
    void OnLoadManifest();
    void Verifyfile();
    void OnLoadGif();
    eng::Routine LoadGif(std::size_t index);
    void RetryLater(const char* method);
    void FinishPreview(std::size_t index, const std::filesystem::path& temp,
                       const std::string& digest);

    static eng::Handle<VXMoreGame> sInstance;

    MoreGameState mCurrentState = MoreGameState::none;
    std::optional<VXMoreGameData> mMoreGameData;
    int mVerifyIndex = 0;
    int mNextReloadTime = FIRST_RELOAD_SECONDS;
    std::string mHost;
    // Bumped by every manifest attempt, so that a digest arriving for an older manifest
    // is dropped.
    std::uint64_t mGeneration = 0;
};

}  // namespace crumble::VX
