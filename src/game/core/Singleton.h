#pragma once
// One shared instance of a scene component per type T, found in the loaded scenes or created
// on a persistent object named "(singleton) T". Once an instance of T has been destroyed
// (normally when the app ends) the accessor answers none for the rest of the run, so that
// nothing re-creates a manager while everything shuts down.
//
//   class GameManager : public Singleton<GameManager> { ENG_COMPONENT(GameManager) ... };
//   if (auto* gm = GameManager::Instance()) gm->AddCoin(10, true);

#include <mutex>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace crumble {

template <class T>
class Singleton : public eng::Component {
public:
    // The shared instance; none once an instance of T was destroyed. May create it.
    static T* Instance() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        if (!_instance) {
            eng::Engine& engine = eng::Engine::Current();
            _instance = engine.FindComponentOfType<T>();
            size_t count = engine.FindComponentsOfType<T>(false).size();
            if (count < 2 && !_instance) {
                eng::SceneObject* obj = eng::SceneObject::Create();
                _instance = obj->AddComponent<T>();
                obj->SetName(std::string("(singleton) ") + T::STATIC_TYPE_NAME);
                eng::MakePersistent(obj);
            }
        }
        return _instance.Get();
    }

    // The instance when there is one; never creates it (for code that only looks ahead).
    static T* Existing() {
        if (applicationIsQuitting) return nullptr;
        std::lock_guard<std::recursive_mutex> guard(_lock);
        return _instance.Get();
    }

    // A fresh run (a new engine in tests): forgets the instance and the quitting flag.
    static void ResetStatics() {
        std::lock_guard<std::recursive_mutex> guard(_lock);
        _instance.Reset();
        applicationIsQuitting = false;
    }

    static inline eng::Handle<T> _instance;
    // Recursive, so that a component whose creation asks for its own type cannot deadlock.
    static inline std::recursive_mutex _lock;
    static inline bool applicationIsQuitting = false;

protected:
    void OnDestroy() override { applicationIsQuitting = true; }
};

}  // namespace crumble
