/*
 * Forwards each static call to the TimeState of whichever engine Engine::Current() returns at that
 * moment. Nothing is cached here, so a change is seen by the next read.
 */
#include "engine/core/Time.h"

#include "engine/core/Engine.h"

namespace eng {

TimeState& Time::State() {
    return Engine::Current().Clock();
}
float Time::DeltaTime() {
    return State().deltaTime;
}
float Time::UnscaledDeltaTime() {
    return State().unscaledDeltaTime;
}
float Time::FixedDeltaTime() {
    return State().fixedDeltaTime;
}
double Time::GameTime() {
    return State().time;
}
double Time::RealtimeSinceStartup() {
    return State().realtime;
}
float Time::TimeScale() {
    return State().timeScale;
}
void Time::SetTimeScale(float scale) {
    // A negative scale is stored as 0, so -2 gives 0.
    State().timeScale = scale < 0 ? 0 : scale;
}
int Time::TargetFrameRate() {
    return State().targetFrameRate;
}
void Time::SetTargetFrameRate(int fps) {
    State().targetFrameRate = fps;
}
long Time::FrameCount() {
    return State().frameCount;
}

}  // namespace eng
