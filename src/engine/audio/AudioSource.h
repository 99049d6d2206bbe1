#pragma once
// A sound player on a scene object. It plays one clip, 2D (spatial blend 0) or positioned at
// its object (spatial blend 1, fainter beyond its minimum distance from the listener).
// Whether it plays and where its play head is come from its own timeline on the game clock
// (see PlaybackTimeline), so they are the same with or without a sound device; the audio
// system mirrors that state to the output device when one is open.
//
// Fields in files: "clip" (resource path), "loop", "mute", "volume", "pitch",
// "playOnEnable", "spatialBlend", "rolloffMode" ("Logarithmic" or "Linear"),
// "minDistance", "maxDistance".

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/audio/PlaybackTimeline.h"
#include "engine/core/Component.h"

namespace eng {

enum class AudioRolloff { Logarithmic, Linear };

class AudioSource : public Component {
    ENG_COMPONENT(AudioSource)
public:
    // ---- settings ----------------------------------------------------------------------
    const std::shared_ptr<AudioClip>& Clip() const { return mClip.Get(); }
    const std::string& ClipPath() const { return mClip.Path(); }
    // Sets the clip; a playing source stops (as a new clip needs a new Play).
    void SetClip(std::shared_ptr<AudioClip> clip);
    // Loads the clip by resource path; a path that names no sound leaves no clip (logged).
    void SetClipPath(const std::string& path);

    bool Loop() const { return mLoop; }
    void SetLoop(bool loop);
    bool Mute() const { return mMute; }
    void SetMute(bool mute) { mMute = mute; }
    float Volume() const { return mVolume; }
    void SetVolume(float v) { mVolume = v < 0 ? 0 : (v > 1 ? 1 : v); }
    float Pitch() const { return mPitch; }
    void SetPitch(float pitch);
    bool PlayOnEnable() const { return mPlayOnEnable; }
    void SetPlayOnEnable(bool on) { mPlayOnEnable = on; }

    // 0: plain 2D sound; 1: fully positioned; between: a mix of the two gains.
    float SpatialBlend() const { return mSpatialBlend; }
    void SetSpatialBlend(float b) { mSpatialBlend = b < 0 ? 0 : (b > 1 ? 1 : b); }
    AudioRolloff Rolloff() const { return mRolloff; }
    void SetRolloff(AudioRolloff r) { mRolloff = r; }
    float MinDistance() const { return mMinDistance; }
    void SetMinDistance(float d) { mMinDistance = d > 0 ? d : 0.0f; }
    float MaxDistance() const { return mMaxDistance; }
    void SetMaxDistance(float d) { mMaxDistance = d; }

    // ---- playback ----------------------------------------------------------------------
    // Starts the clip from the beginning (restarts a playing one). Without a clip nothing plays.
    void Play();
    // Starts the clip `delay` seconds of game time from now; IsPlaying holds meanwhile.
    void PlayDelayed(float delay);
    void Stop();
    void Pause();
    void UnPause();
    // Playing or waiting for a delayed start; false once a one-shot clip has run to its end.
    bool IsPlaying() const;
    // Inside the delay of PlayDelayed.
    bool IsWaiting() const;
    bool IsPaused() const { return mTimeline.GetState() == PlaybackTimeline::State::Paused; }
    // Play head in seconds (wrapped when looping).
    float Time() const;
    void SetTime(float seconds);

    // ---- what is heard -----------------------------------------------------------------
    // Distance factor of a positioned source at `distance` from the listener (1 inside the
    // minimum distance; logarithmic: min / distance; linear: falls to 0 at max distance).
    float Attenuation(float distance) const;
    // Gain the source is heard with now: volume x mute x global volume x distance
    // attenuation (by spatial blend), and 0 while it is not sounding.
    float EffectiveGain() const;

    void Reflect(FieldVisitor& v) override;
    void DumpState(nlohmann::json& out) const override;

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class AudioSystem;
    double Now() const;
    void SyncTimelineClip();

    AudioClipRef mClip;
    bool mLoop = false;
    bool mMute = false;
    float mVolume = 1;
    float mPitch = 1;
    bool mPlayOnEnable = true;
    float mSpatialBlend = 0;
    AudioRolloff mRolloff = AudioRolloff::Logarithmic;
    float mMinDistance = 1;
    float mMaxDistance = 500;

    PlaybackTimeline mTimeline;
    uint64_t mPlayCount = 0;  // bumped by each Play, so the device restarts its voice
};

}  // namespace eng
