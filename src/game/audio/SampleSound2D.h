#pragma once
// Effects and music by SoundTemplate key ("Button1", "FlyGold") instead of by clip path.
// The layer does not read the table for the clip: two replaceable hooks turn a key into a
// clip path and playing parameters (the application root installs the table's answers at
// start-up). The id of the effect last started under each key is kept, so that an effect
// can be stopped or asked about by key. Static only; main thread.

#include <glm/glm.hpp>

#include <functional>
#include <string>
#include <unordered_map>

#include "engine/audio/AudioSource.h"

namespace eng {
class SceneObject;
}

namespace crumble {

// key -> clip path, loop flag, delay and volume.
using EventKey2AudioInfo = std::function<void(const std::string& key, std::string& clipResName,
                                              bool& isLoop, float& delay, float& volume)>;
// key -> clip path.
using EventKey2AudioInfoNoParam =
    std::function<void(const std::string& key, std::string& clipResName)>;

class SampleSound2D {
public:
    static constexpr const char* EMPTY_KEY_MESSAGE = "音效Key为空。输入错误";
    static constexpr const char* MISSING_KEY_MESSAGE = "确认音效配置表！key不存在";
    static constexpr const char* MISSING_3D_KEY_MESSAGE = "确实音效配置表！";
    static constexpr const char* NO_HOOK_MESSAGE = "必须做一个Key转audio信息的代理！";

    static EventKey2AudioInfo OnKey2Audio;
    static EventKey2AudioInfoNoParam OnKey2AudioNoParam;
    // Id of the 2D effect last started under each key.
    static std::unordered_map<std::string, int> sSoundKeys;
    // Id of the positional effect last started under each key.
    static std::unordered_map<std::string, int> s3DSoundKeys;

    // The 2D player's switches.
    static bool IsSoundEffectMute();
    static void SetIsSoundEffectMute(bool mute);
    static bool IsBackgroundMute();
    static void SetIsBackgroundMute(bool mute);

    // Music by key, at the row's volume (its loop flag and delay are not used).
    static void PlayBackground(const std::string& key, float fadeInDuration);
    static eng::AudioSource* GetBackground();
    static void StopBackground();

    // The key's row decides clip, loop, delay and volume. An empty key, a key that is not in
    // the table or a missing hook is logged and plays nothing.
    static void PlayEffect(const std::string& key);
    // The caller decides loop, delay and volume; the key is not checked against the table.
    static void PlayEffect(const std::string& key, bool isLoop, float delay, float volume);
    // Stops the key's last effect and forgets the key.
    static void StopEffect(const std::string& key);
    // Stops every 2D effect and forgets every 2D key; positional effects go on.
    static void StopAllEffect();
    static bool IsEffectPlaying(const std::string& key);
    static float GetEffectTime(const std::string& key);
    static eng::AudioSource* QueryEffect(const std::string& key);

    // A positional effect by key at `pos`, or at the position of `obj`.
    static void Play3DEffect(const glm::vec3& pos, const std::string& key, float minDistance);
    static void Play3DEffect(const eng::SceneObject& obj, const std::string& key,
                             float minDistance);

    // A fresh run (tests): no hooks, no keys.
    static void ResetStatics();
};

}  // namespace crumble
