#pragma once
// Inactive scene objects kept for reuse, in first-in first-out queues keyed by the last
// component of their template's path ("Effect/Spark" -> "Spark"). Objects go back at once
// or after a delay of game time; every scene transition empties the pool. Loaded templates
// stay cached by key for the whole run. Main thread only.

#include <deque>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "game/core/Singleton.h"

namespace eng {
class Template;
}

namespace crumble {

class PoolManager : public Singleton<PoolManager> {
    ENG_COMPONENT(PoolManager)
public:
    struct AwaitRecycle {
        float AwaitTime = 0;  // delay in seconds
        float StartTime = 0;  // game time of the request
        eng::Handle<eng::SceneObject> Pool;
    };

    PoolManager();

    // A pooled object of the template's key (only when two or more wait, the oldest), or a
    // new one made from the template, named by its key; under `Parent` when given. nullptr
    // (logged) when the template cannot be loaded.
    eng::SceneObject* CreatePool(const std::string& templatePath, eng::SceneObject* Parent);
    // Deactivates obj and queues it under its current name.
    void RecycleObj(eng::SceneObject* obj);
    // Puts `pool` back at the first check (every 0.1 s of game time) after `dtime` seconds.
    void RecyclePool(float dtime, eng::SceneObject* pool);
    // Destroys the pooled objects of one key.
    void ClearPool(const std::string& objectName);
    // Destroys every pooled object and forgets all queues (the template cache stays).
    void ClearPool();

    // The periodic check of timed put-backs (scheduled by name).
    void UpdateRecycleList();

    // The key of a template path: the part after the last "/".
    static std::string KeyOf(const std::string& templatePath);

    // Inspection (tests, dumps).
    size_t QueuedCount(const std::string& key) const;
    size_t AwaitingCount() const { return _lis_AwaitRecycle.size(); }
    void DumpState(nlohmann::json& out) const override;

protected:
    std::unordered_map<std::string, std::deque<eng::Handle<eng::SceneObject>>> _poolDic;
    std::unordered_map<std::string, std::shared_ptr<const eng::Template>> _templates;
    std::vector<AwaitRecycle> _lis_AwaitRecycle;
    int _cancellation = 0;
};

// A pool that a scene places itself; the singleton look-up finds it as the PoolManager.
class EnemyPool : public PoolManager {
    ENG_COMPONENT(EnemyPool)
};

}  // namespace crumble
