// Test control of the headless platform: scripted input per frame, virtual clock, captured frames,
// pulled audio and injected faults.
//
// A "frame" is one windowLockSurface/windowUnlockAndShow pair, counted from 0. Events scheduled for
// frame N are delivered by the event pump that runs before frame N is shown (displayPresent pumps
// first, then converts and shows). Each shown frame advances the virtual clock by the frame time;
// sleepMs advances it by the sleep.
#pragma once

#include "platform/platform.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace headless {

// Back to a fresh platform: no events, clock at 1000 s, frame time 15 ms, frame 0, no faults.
void reset();

// ---- input ----------------------------------------------------------------------------------
void keyDown(int frame, platform::Key key);
void keyUp(int frame, platform::Key key);
// Down at frame, up at frame + 1 (or after holdFrames frames).
void keyTap(int frame, platform::Key key, int holdFrames = 1);
void mouseMove(int frame, int x, int y);
void leftDown(int frame);
void leftUp(int frame);
// Down at frame, up at frame + holdFrames, pointer moved to (x, y) first.
void click(int frame, int x, int y, int holdFrames = 1);
void wheel(int frame, int steps);
// The program becomes active or inactive. Losing the focus lets go of every held key, as the window
// system does (a key released in another window never reports its release here).
void activate(int frame, bool active);
// Raises the shutdown request (as SIGTERM would) when frame is reached.
void signalQuit(int frame);
// Key state before the first frame (for example Escape held when the program starts).
void keyHeldAtStart(platform::Key key);
void leftHeldAtStart();

// ---- clock and frames -------------------------------------------------------------------------
void setFrameTime(double seconds);
double virtualClock();
int framesShown();
// Called after every shown frame with its index and the surface (800 x 600 XRGB8888 by default).
using FrameHook = std::function<void(int frame, const uint32_t* pixels)>;
void setFrameHook(FrameHook hook);
// The rows the last shown frame sent on, as [first, last) bands in order (none: nothing changed).
const std::vector<platform::RowBand>& lastBands();
// The surface layout the headless window offers (default 32-bit 0x00RRGGBB).
void setSurfaceFormat(const platform::SurfaceFormat& format);
// Stops a runaway program: after this many frames the shutdown request is raised.
void setFrameLimit(int frames);
// A copy of the last shown surface, converted back to 0x00RRGGBB when the layout is the default.
const std::vector<uint32_t>& lastFrame();
// Off: shown frames are not copied into lastFrame (benchmarks that time presenting). On after reset.
void setKeepLastFrame(bool on);

// ---- window faults ------------------------------------------------------------------------
void failWindowOpen(const std::string& reason);
// True between a successful windowOpen and windowClose.
bool windowIsOpen();

// ---- audio ----------------------------------------------------------------------------------
// When on (the default), every shown frame pulls frame time x rate frames from each started stream
// on the calling thread and appends them to that stream's capture.
void setAutoPullAudio(bool on);
// Pulls frames from the open stream with this id (streams are numbered from 0 in opening order)
// on the calling thread; returns false when the stream is not open or not started.
bool pullAudio(int streamId, int frames, std::vector<int16_t>* out = nullptr);
// Off: pulled audio is handed out but not kept in the captures (benchmarks, long runs). On after reset.
void setCaptureAudio(bool on);
// Everything pulled so far from stream id, and its format.
const std::vector<int16_t>& capturedAudio(int streamId);
int streamRate(int streamId);
int streamChannels(int streamId);
bool streamOpen(int streamId);
int streamsOpened();
// The next audioOpen fails with this device error text.
void failAudioOpen(const std::string& error);
// Every audioOpen fails with this text until reset: a machine without a sound device.
void failEveryAudioOpen(const std::string& error);
// The sound device goes away when frame is reached: open streams are never filled again (they can
// still be closed) and every later audioOpen fails.
void loseAudioDevice(int frame);
// Message boxes asked for so far, as "caption: text".
const std::vector<std::string>& messageBoxes();

} // namespace headless
