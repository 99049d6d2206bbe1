#pragma once
// Runs every particle system once per frame after the late updates (so that emitters sit
// where gameplay and cameras left them) and draws them through the renderer's hooks:
// billboards queued into the sorted transparent pass, mesh chips instanced in the opaque
// pass (or sorted with the transparent pass when their material is transparent).

#include <memory>
#include <vector>

#include "engine/core/Engine.h"

namespace eng {

class ParticleSystem;
class Painter;
class Texture2D;

class ParticleSystemManager : public EngineSystem {
public:
    explicit ParticleSystemManager(Engine& engine);
    ~ParticleSystemManager() override;

    void Add(ParticleSystem* ps);
    void Remove(ParticleSystem* ps);
    size_t Count() const { return mSystems.size(); }

    int Priority() const override { return 50; }
    void OnLateUpdate() override;
    void OnShutdown() override;

    // The default billboard texture: a soft round dot.
    static std::shared_ptr<Texture2D> SoftDot();

private:
    void HookRenderer();
    void DrawOpaque(Painter& p);
    void DrawTransparent(Painter& p);

    Engine& mEngine;
    std::vector<Handle<ParticleSystem>> mSystems;
    std::vector<Handle<ParticleSystem>> mScratch;
    int mOpaqueHook = 0, mTransparentHook = 0;
    bool mHooked = false;
};

}  // namespace eng
