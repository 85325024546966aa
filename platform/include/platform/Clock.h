#pragma once

// The engine clock. Game time advances with the time scale (0 stops it, and with it delayed
// calls, timed waits and physics steps); unscaled time and the frame hooks go on.
// Delayed and repeating calls live on Component (Invoke, InvokeEvery); timed routines in Routine.h.
namespace qw {

class Clock {
  public:
    // Seconds of game time since the process started; survives scene loads.
    static float Time();
    static double TimeAsDouble();
    // Game seconds of this frame (unscaled delta × time scale, capped); the fixed step inside a
    // physics step.
    static float DeltaTime();
    static float UnscaledTime();
    static float UnscaledDeltaTime();
    static float TimeScale();
    static void SetTimeScale(float scale);
    // Fixed physics step in game seconds (0.02).
    static float FixedDeltaTime();
    // Frames per second the frame loop aims for; -1 means as fast as the platform allows.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);
    // Frames run since the process started.
    static unsigned long long FrameCount();
};

}  // namespace qw
