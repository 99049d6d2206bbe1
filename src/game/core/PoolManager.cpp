/*
 * Hands out scene objects by template key and takes them back, either at once or from a timed
 * list. CreatePool names each new object by its key, and RecycleObj files it under that name,
 * which is how an object finds its way back to the right queue. Timed requests wait in one list,
 * served by a single repeating check that runs only while something waits.
 */
#include "game/core/PoolManager.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Log.h"
#include "engine/core/ProcessState.h"
#include "engine/core/Time.h"
#include "engine/data/Resources.h"
#include "engine/data/Template.h"

namespace crumble {

ENG_REGISTER_COMPONENT(PoolManager);
ENG_REGISTER_COMPONENT(EnemyPool);
ENG_REGISTER_RESET("Singleton<PoolManager>", &Singleton<PoolManager>::ResetStatics);

namespace {
constexpr float CHECK_PERIOD = 0.1f;
constexpr const char* CHECK_METHOD = "UpdateRecycleList";
}  // namespace

PoolManager::PoolManager() {
    RegisterMethod(CHECK_METHOD, [this] { UpdateRecycleList(); });
}

std::string PoolManager::KeyOf(const std::string& templatePath) {
    // Paths that differ only in their folders share one key: "Effect/Spark" and "UI/Spark" both
    // give "Spark", and so share a queue and whichever template was loaded first.
    size_t slash = templatePath.rfind('/');
    return slash == std::string::npos ? templatePath : templatePath.substr(slash + 1);
}

eng::SceneObject* PoolManager::CreatePool(const std::string& templatePath,
                                          eng::SceneObject* Parent) {
    std::string key = KeyOf(templatePath);
    auto q = _poolDic.find(key);
    if (q != _poolDic.end()) {
        auto& queue = q->second;
        // Objects destroyed by someone else while queued cannot be handed out.
        while (!queue.empty() && !queue.front()) queue.pop_front();
        // The last queued object of a key is never handed out.
        if (queue.size() >= 2) {
            eng::SceneObject* obj = queue.front().Get();
            queue.pop_front();
            if (Parent) obj->SetParent(Parent, true);
            obj->SetActive(true);
            return obj;
        }
    }
    std::shared_ptr<const eng::Template> tmpl;
    auto cached = _templates.find(key);
    if (cached != _templates.end()) {
        tmpl = cached->second;
    } else {
        tmpl = eng::Resources::Load<eng::Template>(templatePath);
        // A failed load is cached as well, so later calls for this key return nullptr without
        // trying again.
        _templates.emplace(key, tmpl);
    }
    if (!tmpl) {
        eng::Log::Warn("PoolManager: no template for '{}' (key '{}')", templatePath, key);
        return nullptr;
    }
    eng::SceneObject* obj = tmpl->InstantiateRoot(Parent);
    // RecycleObj uses this name as the queue key; an object renamed in between is queued under its
    // new name.
    if (obj) obj->SetName(key);
    return obj;
}

void PoolManager::RecycleObj(eng::SceneObject* obj) {
    if (!obj || obj->IsDestroyRequested()) return;
    obj->SetActive(false);
    obj->SetParent(Owner(), true);
    _poolDic[obj->Name()].push_back(obj->GetHandle());
}

void PoolManager::RecyclePool(float dtime, eng::SceneObject* pool) {
    _lis_AwaitRecycle.push_back(
        {dtime, float(eng::Time::GameTime()), eng::Handle<eng::SceneObject>(pool)});
    // One repeating check serves all requests, so it is started only when none is running.
    if (!IsInvoking(CHECK_METHOD)) InvokeRepeating(CHECK_METHOD, 0, CHECK_PERIOD);
}

void PoolManager::UpdateRecycleList() {
    _cancellation = int(_lis_AwaitRecycle.size());
    float now = float(eng::Time::GameTime());
    for (size_t i = 0; i < _lis_AwaitRecycle.size();) {
        AwaitRecycle& rec = _lis_AwaitRecycle[i];
        // The comparison is strict: a request made at 5.0 with a delay of 1.0 is still waiting at
        // 6.0 and goes back at the next check.
        if (now - rec.StartTime > rec.AwaitTime) {
            RecycleObj(rec.Pool.Get());
            // Erasing moves the next record into slot i, so i must not advance here, and rec must
            // not be used afterwards.
            _lis_AwaitRecycle.erase(_lis_AwaitRecycle.begin() + long(i));
            --_cancellation;
        } else {
            ++i;
        }
    }
    // Stops the check once the list is empty; the next RecyclePool starts it again.
    if (_cancellation <= 0) CancelInvoke(CHECK_METHOD);
}

void PoolManager::ClearPool(const std::string& objectName) {
    auto q = _poolDic.find(objectName);
    if (q == _poolDic.end()) return;
    for (auto& h : q->second) eng::Destroy(h.Get());
    // The handles would read as absent anyway; dropping them keeps the queue honest.
    q->second.clear();
}

void PoolManager::ClearPool() {
    for (auto& [key, queue] : _poolDic)
        for (auto& h : queue) eng::Destroy(h.Get());
    // Timed requests are left alone, so an object still waiting is queued again when its delay
    // ends.
    _poolDic.clear();
}

size_t PoolManager::QueuedCount(const std::string& key) const {
    auto q = _poolDic.find(key);
    if (q == _poolDic.end()) return 0;
    size_t n = 0;
    // Counts only objects that still exist, so the result can be smaller than the queue's length.
    for (auto& h : q->second) n += h ? 1 : 0;
    return n;
}

void PoolManager::DumpState(nlohmann::json& out) const {
    nlohmann::json queues = nlohmann::json::object();
    for (auto& [key, queue] : _poolDic) queues[key] = QueuedCount(key);
    out["queues"] = queues;
    out["awaiting"] = _lis_AwaitRecycle.size();
}

}  // namespace crumble
