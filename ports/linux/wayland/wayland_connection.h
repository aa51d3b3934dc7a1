// The Wayland host's own parts, shared by its files and included by them
// alone: the connection with its screens, its input queued for the next
// pump and the clock on it, and what one of the files calls in another.
// wayland_connection.cpp reads the connection, binds its globals and waits
// on it; wayland_seat.cpp queues the seat's input; wayland_outputs.cpp
// keeps a surface on every output and asks for their refreshes;
// wayland_host.cpp is the host itself.
#pragma once

#include <wayland-client.h>

#include <cstdint>

#include "ports/linux/process/steady_clock.h"
#include "ports/linux/wayland/wayland_events.h"
#include "ports/linux/wayland/wayland_presenter.h"
#include "screen/window_plan.h"
#include "shell/platform.h"

struct wp_presentation;
struct wp_presentation_feedback;
struct wp_viewporter;
struct xdg_surface;
struct xdg_toplevel;
struct xdg_wm_base;

struct WaylandConnection;
using Connection = WaylandConnection;

// The clock of the loop's pacer: the monotonic clock, and waits that read
// and act on what the compositor sends meanwhile, and end early once
// something is queued for the run (input, a screen gone), the connection is
// lost or closed, or a signal to end has come.
class WaylandClock final : public FrameClock {
 public:
  explicit WaylandClock(Connection& connection) : connection(connection) {}
  Nanoseconds now() override { return steady.now(); }
  void sleepUntil(Nanoseconds time) override;
  // The refreshes are the frame callbacks of the pacing surface.
  bool canWaitForRefresh() const override { return true; }
  void waitForRefresh() override;

 private:
  Connection& connection;
  SteadyClock steady;
};

// The connection and everything on it, from open to close. Listeners get
// the connection or one of its screens as their data.
struct WaylandConnection {
  // The saver's surface on one output. Within the connection, so that the
  // name is the Wayland host's alone: Xlib has a Screen of its own.
  struct Screen {
    Connection* connection;
    bool used;
    bool gone;  // its output went away: closed at the next arrangement
    uint32_t globalName;
    wl_output* output;
    uint32_t outputVersion;
    // What the output said of itself: its current mode (refresh in mHz) and
    // its scale.
    int32_t modeWidth, modeHeight, modeRefresh, scale;
    wl_surface* surface;
    xdg_surface* xdgSurface;
    xdg_toplevel* toplevel;
    WaylandPresenter presenter;
    bool configured;        // it has had its first size
    bool configurePending;  // the compositor asked for a size not yet taken
    bool sizeStale;         // the output's scale changed under the size
    uint32_t configureSerial;
    int32_t configuredWidth, configuredHeight;
    wl_callback* frameCallback;  // the refresh asked for, not yet come
    Nanoseconds refreshAskedAt;  // when it was asked for
  };

  WaylandConnection() : clock(*this) {}

  WaylandClock clock;
  // What the run is to see at the next pump: input, where the pointer
  // rests, every screen gone.
  SaverEvents queued;
  const char* name = nullptr;    // WAYLAND_DISPLAY, for messages
  const char* hidden = nullptr;  // KELVO_WAYLAND_HIDE: globals taken as missing

  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_compositor* compositor = nullptr;
  uint32_t compositorVersion = 0;
  wl_subcompositor* subcompositor = nullptr;
  wl_shm* shm = nullptr;
  xdg_wm_base* wmBase = nullptr;
  wp_viewporter* viewporter = nullptr;
  wp_presentation* presentation = nullptr;
  wl_seat* seat = nullptr;
  uint32_t seatName = 0, seatVersion = 0;
  wl_keyboard* keyboard = nullptr;
  wl_pointer* pointer = nullptr;

  ShmBuffers blackPixel;
  ShmBuffers frames;  // where the compositor scales: the frame, shared by every output
  WaylandDrawing drawing = {};

  Screen screens[kMaxSaverWindows] = {};
  int pacing = -1;      // the screen whose refreshes pace the run
  int refreshRate = 0;  // the pacing screen's output's, in Hz; 0 while unknown
  bool refreshArrived = false;
  // The output's refresh as wp_presentation tells it, asked a few times.
  struct wp_presentation_feedback* feedback = nullptr;
  int feedbackTries = 0;
  bool rateFromPresentation = false;

  WaylandKeyboard keys;
  WaylandPointer buttons;
  int pointerScreen = -1;  // the screen the pointer is over

  bool opened = false;          // open succeeded: a screen gone for good ends the run
  bool screensChanged = false;  // an output came or went, or asked for a size
  bool closeAsked = false;      // the compositor asked a toplevel to close
  bool lost = false;            // the connection broke
};

using Screen = WaylandConnection::Screen;

// ---- wayland_connection.cpp ----

// Reads and dispatches what the compositor sent, waiting until deadline at the latest; false once the connection broke.
bool readEvents(Connection& device, Nanoseconds deadline);
// Until the compositor has answered everything asked so far; false when the connection broke or a signal to end came.
bool roundTrip(Connection& device);
// Listens to the registry: the globals as they come and go.
void listenToRegistry(Connection& device);
// Reads what comes until deadline at the latest, and acts on it.
void readAndTake(Connection& device, Nanoseconds deadline);

// ---- wayland_seat.cpp ----

// Listens to the seat's capabilities, which bring its pointer and its keyboard.
void listenToSeat(Connection& device);
// Lets go of the seat with its pointer and its keyboard.
void releaseSeat(Connection& device);

// ---- wayland_outputs.cpp ----

// The output's refresh in whole Hz, from its mode; 0 while unknown.
int refreshRateOf(const Screen& screen);
// Listens to what the screen's output says of itself.
void listenToOutput(Screen& screen);
// The next refresh of the screen's surface, asked with its next commit.
void askForRefresh(Screen& screen);
// How the pacing screen's next commit is presented, asked until one tells the output's refresh.
void askForPresentation(Connection& device, Screen& screen);
// The presentation feedback asked for, let go of.
void feedbackDone(Connection& device);
// The screen's surface closed and its output let go of; its slot is free again.
void closeScreen(Connection& device, int index);
// The surfaces brought in line with the outputs and with what the compositor asked of them.
void arrange(Connection& device);
