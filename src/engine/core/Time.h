#pragma once
// Frame clocks: game time (scaled by the time scale) and real time since start. The engine
// advances them once per frame; read them from anywhere on the main thread.

namespace eng {

struct TimeState {
    double time = 0;              // game seconds since start (scaled)
    double realtime = 0;          // real seconds since start, never scaled or paused
    float deltaTime = 0;          // game seconds of this frame (fixed step inside physics steps)
    float unscaledDeltaTime = 0;  // real seconds of this frame
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // longer frames are clamped (a debugger stop, a hitch)
    double fixedTime = 0;                  // game time of the last physics step
    int targetFrameRate = -1;              // <= 0: as fast as the display allows
    long frameCount = 0;
    bool inPhysicsStep = false;
};

class Time {
public:
    static float DeltaTime();
    static float UnscaledDeltaTime();
    static float FixedDeltaTime();
    static double GameTime();
    static double RealtimeSinceStartup();
    static float TimeScale();
    static void SetTimeScale(float scale);
    static int TargetFrameRate();
    static void SetTargetFrameRate(int fps);
    static long FrameCount();
    static TimeState& State();  // the current engine's clocks
};

}  // namespace eng
