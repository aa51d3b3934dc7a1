// What the shell needs from a platform, declared once: the saver's display
// (windows over the screens, the frames put on them, the input returned as
// saver events, and the facts and waits that the loop's pacer needs), and
// the platform itself: the calendar, the settings file, the user's picture,
// a message box, the setup dialog's view and whether the process was asked
// to end. Each port (Win32 + DirectDraw, SDL2 + Xlib + Wayland + GTK on
// Linux, the web page, and the scripted fake of the tests) implements them
// in its own files and keeps its state in its objects; main builds the ones
// it needs. Nothing of a platform's vocabulary crosses, and no port keeps a
// pointer into the shell.
#pragma once

#include <cstdint>

#include "run/pacing.h"
#include "settings/settings.h"
#include "shell/saver_input.h"

struct FrameBuffer;
class SetupModel;

// The saver window's title wherever a window system shows one.
constexpr char kSaverTitle[] = "k.e.l.v.o";

// The full-screen display of the saver run: opened once, and closed once,
// also after a failed open.
class SaverDisplay {
 public:
  virtual ~SaverDisplay() = default;
  // Black windows over the screen, ready for frames, the pointer hidden over
  // them and placed (or not: a placed or rests event says which, with the
  // first pump). False when nothing can be shown.
  virtual bool open() = 0;

  // What the loop's pacer needs, once the display is open: the clock with
  // its waits, the rate the display refreshes at in Hz (0 when unknown),
  // asked again after every pump, how steps follow refreshes, and whether
  // present itself may wait for the refresh (a renderer with vsync).
  virtual FrameClock& clock() = 0;
  virtual int refreshRate() = 0;
  virtual StepPace stepPace() const { return StepPace::aboutSixtyASecond; }
  virtual bool presentationMayWait() const { return false; }

  // Puts the 512 x 384 frame on the screen: fitted on each window with its
  // shape kept and black bars around it, or at (0, 0) of the 512 x 384 mode.
  virtual void present(const FrameBuffer& frame) = 0;
  // Adds what the display has seen since the last call (input, a window
  // closed, every screen gone), in order, without waiting.
  virtual void pumpEvents(SaverEvents& events) = 0;
  virtual void close() = 0;
};

// The rest of what the shell asks of the platform.
class Platform {
 public:
  // The calendar time in whole seconds since 1970: a run's seed.
  virtual uint32_t calendarTime() = 0;
  // The first bytes of kelvo.ini where the platform keeps it; none when
  // there is no such place or no regular file there. Never blocks.
  virtual SettingsFileBytes readSettingsFile() = 0;
  // Puts bytes in kelvo.ini's place (made first where it may be missing) so
  // that a failed save keeps the earlier file. False when it could not be
  // written; the caller tells the user.
  virtual bool saveSettingsFile(const SettingsFileBytes& bytes) = 0;

  virtual void hideCursor() = 0;
  // The background that this process's command line names for the saver
  // run, laid over the settings file's.
  virtual BackgroundChoice backgroundForRun() = 0;
  // A picture of the user's for the saver run's background, 512 x 384 pixels
  // kept as long as the platform, or null for none; asked once, as the run
  // starts, so that nothing is read for the setup or a letter that ends at once.
  virtual const uint32_t* userPictureForRun() = 0;
  // Modal, owned by no window; returns once the user has dismissed it.
  virtual void showMessageBox(const char* text, const char* caption) = 0;

  // The setup dialog, modal, as a view of the model: it shows the model's
  // marks and hands it the user's commands until the model says to close.
  // False when it could not be shown at all.
  virtual bool runSetupDialog(SetupModel& model) = 0;

  // Whether the process has been asked to end (a saver daemon's signal):
  // before the display opens the run then shows nothing, and afterwards it
  // ends as when its window is closed.
  virtual bool endRequested() { return false; }

 protected:
  ~Platform() = default;
};
