// What the shell needs from a platform, declared once: the saver's display
// (a window host with its presenters, and the shared pacer over the
// platform's clock), and the platform itself: the calendar, the settings
// file, the user's picture, a message box and the setup dialog's view. Each
// port (Win32 + DirectDraw, SDL2 + Xlib + GTK on Linux, the web page, and the
// scripted fake of the tests) implements them in its own files and keeps its
// state in its objects; main builds the ones it needs. Nothing of a
// platform's vocabulary crosses: input arrives as saver events.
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
  // them and placed (or not) as the input is told. Input goes to input from
  // now on, also while the display opens. False when nothing can be shown.
  virtual bool open(SaverInput& input) = 0;
  // The pacing of the frames, made by open for the display's refresh.
  virtual Pacer& pacer() = 0;
  // Puts the 512 x 384 frame on the screen: fitted on each window with its
  // shape kept and black bars around it, or at (0, 0) of the 512 x 384 mode.
  virtual void present(const FrameBuffer& frame) = 0;
  // Hands what the display has seen since the last call (input, a window
  // closed, a screen gone) to the input, without waiting.
  virtual void pumpEvents() = 0;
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

 protected:
  ~Platform() = default;
};
