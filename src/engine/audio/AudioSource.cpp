/*
 * Turns play, pause and seek calls into changes of a timeline on the game clock, and computes the
 * gain from volume, mute and distance. No device is touched here: the audio system reads the
 * timeline, gain and play count and mirrors them to a voice. Settings filled in through Reflect
 * bypass the setters, so PlayDelayed and OnCreate bring the timeline and the ranges up to date.
 */
#include "engine/audio/AudioSource.h"
#include "engine/core/Reflect.h"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/ComponentRegistry.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"

namespace eng {

ENG_REGISTER_COMPONENT(AudioSource);

double AudioSource::Now() const {
    return Engine::HasCurrent() ? Engine::Current().Clock().time : 0.0;
}

void AudioSource::SyncTimelineClip() {
    // No clip gives length 0, at which the timeline reports not playing and position 0.
    const auto& clip = mClip.Get();
    mTimeline.SetLength(clip ? clip->Length() : 0.0);
    mTimeline.SetLoop(mLoop);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    mTimeline.Stop();
    mClip.Set(std::move(clip));
    SyncTimelineClip();
}

void AudioSource::SetClipPath(const std::string& path) {
    mTimeline.Stop();
    mClip.SetPath(path);
    SyncTimelineClip();
}

void AudioSource::SetLoop(bool loop) {
    // Keep the play head where it is when a one-shot becomes a loop or the other way round.
    double now = Now();
    double pos = mTimeline.Position(now);
    bool wasPlaying = mTimeline.IsPlaying(now);
    mLoop = loop;
    mTimeline.SetLoop(loop);
    // Without the seek, a 2 s loop that has run for 5 s at pitch 1 would end at once when made a
    // one-shot, as 5 is past 2; re-anchored at its wrapped position 1, it plays one more second.
    if (wasPlaying && !mTimeline.IsWaiting(now)) mTimeline.Seek(now, pos);
}

void AudioSource::SetPitch(float pitch) {
    // Pitch 0 freezes the play head, so a one-shot then stays playing.
    mPitch = std::max(0.0f, pitch);
    mTimeline.SetPitch(Now(), mPitch);
}

void AudioSource::Play() {
    PlayDelayed(0);
}

void AudioSource::PlayDelayed(float delay) {
    SyncTimelineClip();
    mTimeline.SetPitch(Now(), mPitch);
    if (!mClip.Get()) {
        mTimeline.Stop();
        return;
    }
    mTimeline.Play(Now(), delay);
    ++mPlayCount;
}

void AudioSource::Stop() {
    mTimeline.Stop();
}

void AudioSource::Pause() {
    mTimeline.Pause(Now());
}

void AudioSource::UnPause() {
    mTimeline.UnPause(Now());
}

bool AudioSource::IsPlaying() const {
    return mTimeline.IsPlaying(Now());
}

bool AudioSource::IsWaiting() const {
    return mTimeline.IsWaiting(Now());
}

float AudioSource::Time() const {
    return float(mTimeline.Position(Now()));
}

void AudioSource::SetTime(float seconds) {
    double len = mTimeline.Length();
    // Seeking to the length ends a playing one-shot but wraps a loop to its start.
    mTimeline.Seek(Now(), std::clamp(double(seconds), 0.0, len));
    ++mPlayCount;  // the device voice jumps to the new place
}

float AudioSource::Attenuation(float distance) const {
    // The floor keeps minD / d finite when the minimum distance is 0. With distances 1 and 500 the
    // logarithmic gain is 0.25 at 4 and stays at 0.002 beyond 500, so it does not reach silence.
    float minD = std::max(mMinDistance, 1e-4f);
    float maxD = std::max(mMaxDistance, minD);
    float d = std::clamp(distance, minD, maxD);
    if (mRolloff == AudioRolloff::Linear) return maxD > minD ? (maxD - d) / (maxD - minD) : 1.0f;
    return minD / d;
}

float AudioSource::EffectiveGain() const {
    double now = Now();
    if (!mTimeline.IsPlaying(now) || mTimeline.IsWaiting(now) || mMute) return 0;
    float global = 1;
    float distanceGain = 1;
    if (Engine::HasCurrent()) {
        if (auto* sys = Engine::Current().GetSystem<AudioSystem>()) {
            global = sys->GlobalVolume();
            if (mSpatialBlend > 0 && Owner()) {
                float d = glm::length(Owner()->Position() - sys->ListenerPosition());
                distanceGain = Attenuation(d);
            }
        }
    }
    // Blend 0.5 with distance gain 0.2 gives 0.5 + 0.1 = 0.6.
    float spatial = (1 - mSpatialBlend) + mSpatialBlend * distanceGain;
    return mVolume * global * spatial;
}

void AudioSource::Reflect(FieldVisitor& v) {
    v.Field("clip", mClip);
    v.Field("loop", mLoop);
    v.Field("mute", mMute);
    v.Field("volume", mVolume);
    v.Field("pitch", mPitch);
    v.Field("playOnEnable", mPlayOnEnable);
    v.Field("spatialBlend", mSpatialBlend);
    v.Enum("rolloffMode", mRolloff, {"Logarithmic", "Linear"});
    v.Field("minDistance", mMinDistance);
    v.Field("maxDistance", mMaxDistance);
}

void AudioSource::DumpState(nlohmann::json& out) const {
    out["clip"] = mClip.Path();
    out["isPlaying"] = IsPlaying();
    out["time"] = Time();
    out["mute"] = mMute;
    out["volume"] = mVolume;
}

void AudioSource::OnCreate() {
    mVolume = std::clamp(mVolume, 0.0f, 1.0f);
    mSpatialBlend = std::clamp(mSpatialBlend, 0.0f, 1.0f);
    if (auto* sys = Engine::Current().GetSystem<AudioSystem>()) sys->Add(this);
}

void AudioSource::OnEnable() {
    if (mPlayOnEnable && mClip.Get()) Play();
}

void AudioSource::OnDisable() {
    // Stopping drops the play head, so playback after a later enable starts over rather than
    // resuming.
    mTimeline.Stop();
}

void AudioSource::OnDestroy() {
    mTimeline.Stop();
    if (auto* sys = Engine::Current().GetSystem<AudioSystem>()) sys->Remove(this);
}

}  // namespace eng
