// The one SDL context of the desktop host, shared by its display, events and
// dialogs.
//
// Contract: main thread only. ensureVideo() starts SDL's video and events on
// first use (with the screen saver allowed, so that the monitor can still
// power down while the saver runs) and answers false when no display can be
// opened, which includes SDL falling back on its own to its offscreen or
// dummy driver (no display server reached; SDL_GetError() then says so):
// only a driver named in SDL_VIDEODRIVER may draw into memory.
// showsWindows() tells whether a user can see what SDL opens: false without
// video, and on the offscreen and dummy drivers even when named. window()
// is the saver's window (the primary monitor's, which takes the input) once
// the display opened it, else null. displayServer() is the display server
// chosen for SDL's video driver once the video is up (server/display_server.h),
// and NoDisplayServer before and without it.
// startSubsystems() is SDL_InitSubSystem for every start of SDL in this host
// (video here, audio in sdl_audio.cpp): SDL reaches for the session bus on
// the first of them, and must not autolaunch one (linux/session_bus.h).
#pragma once

struct SDL_Window;

namespace platform::desktop {

class DisplayServer;

bool ensureVideo();
int startSubsystems(unsigned sdlInitFlags);
bool videoAvailable();
bool showsWindows();
SDL_Window* window();
void setWindow(SDL_Window* w);
void shutdownVideo();
DisplayServer& displayServer();

}  // namespace platform::desktop
