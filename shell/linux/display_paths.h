// The two ways the port shows the saver, behind the one DisplayDevice
// (display_device.cpp chooses): a full-screen window of its own on SDL
// (sdl_display.cpp), and a window of another program, a saver daemon's or
// a settings tool's preview, through Xlib (xlib_display.cpp). Each keeps its
// state in its own file.
#pragma once

#include <cstdint>

#include "shell/platform.h"

WindowHandle openFullScreen(WindowProc windowProc, const char* title);
int32_t waitForFullScreenRefresh();
void presentFullScreen(const FrameBuffer& frame);
void closeFullScreen();
void pumpFullScreenEvents();
void hideFullScreenCursor();

// window is an X window id, or kRootWindow for the root window.
WindowHandle openHostedWindow(WindowProc windowProc, uint32_t window);
int32_t waitForHostedFrame();
void presentHosted(const FrameBuffer& frame);
void closeHostedWindow();
void pumpHostedEvents();
