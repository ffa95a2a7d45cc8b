#pragma once
// The system keyboard repeat, set from the Windows-style values a profile
// stores: delay 0..3 (250 ms steps from 250 ms) and speed 0..31 (2.5 to 30
// repeats per second). On X11 this is the server's XKB auto-repeat, which
// lasts for the session; there is no separate "persistent" store to write.

// Milliseconds before the first repeat for a delay setting 0..3 (clamped).
int RepeatDelayMs(int delaySetting);
// Milliseconds between repeats for a speed setting 0..31 (clamped).
int RepeatIntervalMs(int speedSetting);
// The setting whose value is nearest to a measured delay / interval.
int RepeatDelaySettingFor(int delayMs);
int RepeatSpeedSettingFor(int intervalMs);

// Reads / sets the system's repeat as settings; false when there is no X
// display to ask (another platform, no server).
bool GetSystemRepeat(int& delaySetting, int& speedSetting);
bool SetSystemRepeatDelay(int delaySetting);
bool SetSystemRepeatSpeed(int speedSetting);
