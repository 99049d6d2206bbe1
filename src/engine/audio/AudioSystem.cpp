/*
 * Keeps the registered sources and listeners and copies source state to device voices in the late
 * update. Timelines decide what plays; SyncDevice compares them with the state last sent, held in
 * the parallel voice list, and creates, starts, pauses, resumes or destroys voices to match. With
 * no open device it returns at once and the timelines run on.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/SceneObject.h"

namespace eng {

ENG_REGISTER_SYSTEM(AudioSystem);

AudioSystem::AudioSystem(Engine& engine) : mEngine(engine) {
    if (engine.Config().audio) mDevice.Open();
}

AudioSystem::~AudioSystem() = default;

void AudioSystem::Add(AudioSource* s) {
    if (std::find(mSources.begin(), mSources.end(), s) != mSources.end()) return;
    mSources.push_back(s);
    mVoices.push_back({});
}

void AudioSystem::Remove(AudioSource* s) {
    auto it = std::find(mSources.begin(), mSources.end(), s);
    if (it == mSources.end()) return;
    size_t i = size_t(it - mSources.begin());
    // The entry holds the voice id, so the voice is destroyed before both lists drop index i
    // together to stay aligned.
    mDevice.DestroyVoice(mVoices[i].id);
    mSources.erase(it);
    mVoices.erase(mVoices.begin() + std::ptrdiff_t(i));
}

void AudioSystem::Add(AudioListener* l) {
    if (std::find(mListeners.begin(), mListeners.end(), l) == mListeners.end())
        mListeners.push_back(l);
}

void AudioSystem::Remove(AudioListener* l) {
    mListeners.erase(std::remove(mListeners.begin(), mListeners.end(), l), mListeners.end());
}

AudioListener* AudioSystem::ActiveListener() const {
    for (AudioListener* l : mListeners)
        if (l->IsActiveAndEnabled()) return l;
    return nullptr;
}

glm::vec3 AudioSystem::ListenerPosition() const {
    AudioListener* l = ActiveListener();
    return l ? l->Owner()->Position() : glm::vec3(0);
}

bool AudioSystem::UseLoopbackDevice(int frequency) {
    // Old ids belong to the device being replaced; cleared entries make the next sync create
    // voices and start them at the current play head.
    for (Voice& v : mVoices) v = {};
    return mDevice.OpenLoopback(frequency);
}

void AudioSystem::OnLateUpdate() {
    SyncDevice();
}

void AudioSystem::SyncDevice() {
    if (!mDevice.IsOpen()) return;
    double now = mEngine.Clock().time;
    if (AudioListener* l = ActiveListener()) {
        SceneObject& o = *l->Owner();
        mDevice.SetListener(o.Position(), o.Forward(), o.Up());
    } else {
        mDevice.SetListener(glm::vec3(0), {0, 0, 1}, {0, 1, 0});
    }
    for (size_t i = 0; i < mSources.size(); ++i) {
        AudioSource* s = mSources[i];
        Voice& v = mVoices[i];
        const PlaybackTimeline& t = s->mTimeline;
        bool sounding = t.IsPlaying(now) && !t.IsWaiting(now);
        bool paused = t.GetState() == PlaybackTimeline::State::Paused;
        if (!sounding && !paused) {
            // Idle sources hold no voice: pooled sources would otherwise use them all up.
            mDevice.DestroyVoice(v.id);
            v = {};
            continue;
        }
        if (!v.id) v.id = mDevice.CreateVoice();
        // Out of voices: the source is tried again at the next sync and, as nothing was marked
        // sounding, joins at its current position.
        if (!v.id) continue;
        AudioDevice::VoiceParams p;
        p.gain = paused ? 0.0f : s->EffectiveGain();
        p.pitch = s->mPitch;
        p.loop = s->mLoop;
        // Panning switches at 0.5 while attenuation blends gradually: at 0.4 a source is centred
        // yet partly fades with distance.
        p.spatial = s->mSpatialBlend >= 0.5f;
        p.position = s->Owner()->Position();
        mDevice.SetVoice(v.id, p);
        if (paused) {
            if (v.sounding) mDevice.Pause(v.id);
            v.paused = true;
            v.sounding = false;
            continue;
        }
        // The pause branch leaves playCount alone, so a Play or SetTime made during the pause
        // shows up here and starts the clip afresh instead of resuming.
        if (v.paused && v.playCount == s->mPlayCount) {
            mDevice.Resume(v.id);
        } else if (!v.sounding || v.playCount != s->mPlayCount) {
            mDevice.Start(v.id, s->Clip(), float(t.Position(now)));
        }
        v.playCount = s->mPlayCount;
        v.sounding = true;
        v.paused = false;
    }
}

void AudioSystem::OnShutdown() {
    // A component destroyed after this finds no entry in Remove, which then changes nothing.
    mSources.clear();
    mVoices.clear();
    mListeners.clear();
    mDevice.Close();
}

}  // namespace eng
