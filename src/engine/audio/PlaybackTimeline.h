#pragma once
// The playback model of one audio source on the engine's game clock: whether it plays and
// where its play head is follow from when it was started and at which pitch, not from the
// sound device. Headless runs and tests therefore see the same answers as a run with sound.

#include <algorithm>
#include <cmath>

namespace eng {

class PlaybackTimeline {
public:
    enum class State { Stopped, Playing, Paused };

    // Starts from the beginning `delay` seconds after `now` (a scheduled start).
    void Play(double now, double delay = 0) {
        mState = State::Playing;
        mStartAt = now + std::max(0.0, delay);
        mStartPos = 0;
    }
    void Stop() {
        mState = State::Stopped;
        mStartPos = 0;
    }
    void Pause(double now) {
        if (mState != State::Playing) return;
        mStartPos = RawPosition(now);
        mPausedBeforeStart = now < mStartAt ? mStartAt - now : 0;
        mState = State::Paused;
    }
    void UnPause(double now) {
        if (mState != State::Paused) return;
        mState = State::Playing;
        mStartAt = now + mPausedBeforeStart;
        mPausedBeforeStart = 0;
    }

    // Re-anchors so that the speed change applies from `now` on.
    void SetPitch(double now, double pitch) {
        pitch = std::max(0.0, pitch);
        if (mState == State::Playing && now >= mStartAt) {
            mStartPos = RawPosition(now);
            mStartAt = now;
        }
        mPitch = pitch;
    }
    double Pitch() const { return mPitch; }

    // Moves the play head (seconds into the clip).
    void Seek(double now, double position) {
        mStartPos = std::max(0.0, position);
        if (mState == State::Playing && now > mStartAt) mStartAt = now;
    }

    void SetLength(double length) { mLength = std::max(0.0, length); }
    void SetLoop(bool loop) { mLoop = loop; }
    double Length() const { return mLength; }
    bool Loop() const { return mLoop; }
    State GetState() const { return mState; }

    // Playing, or waiting for a delayed start; false once a one-shot ran to its end.
    bool IsPlaying(double now) const {
        if (mState != State::Playing || mLength <= 0) return false;
        return mLoop || RawPosition(now) < mLength;
    }
    // Playing but still inside the delay of a scheduled start.
    bool IsWaiting(double now) const { return mState == State::Playing && now < mStartAt; }
    // Seconds into the clip (wrapped when looping); 0 when stopped.
    double Position(double now) const {
        if (mState == State::Stopped || mLength <= 0) return 0;
        double p = RawPosition(now);
        if (mLoop) return std::fmod(p, mLength);
        return std::min(p, mLength);
    }
    // Game time at which a one-shot that plays now ends (infinity when looping or stopped).
    double EndTime() const {
        if (mState != State::Playing || mLoop || mPitch <= 0) return INFINITY;
        return mStartAt + (mLength - mStartPos) / mPitch;
    }

private:
    double RawPosition(double now) const {
        if (mState == State::Paused || now <= mStartAt) return mStartPos;
        return mStartPos + (now - mStartAt) * mPitch;
    }

    State mState = State::Stopped;
    double mStartAt = 0;   // game time when the play head starts moving
    double mStartPos = 0;  // play head at mStartAt
    double mPausedBeforeStart = 0;
    double mPitch = 1;
    double mLength = 0;
    bool mLoop = false;
};

}  // namespace eng
