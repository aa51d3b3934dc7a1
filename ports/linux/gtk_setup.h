// The setup's side of the Linux port on GTK 3: the invisible owner, the
// picture-choice dialog with the controls and ids of the Windows dialog, and
// the message boxes. GTK is started on first use, never for the saver.
#pragma once

#include <memory>

#include "ports/linux/linux_platform.h"
#include "ports/linux/saved_picture.h"

class GtkSetup {
 public:
  GtkSetup();
  ~GtkSetup();

  // Null when there is no display to show the setup on.
  WindowHandle createOwnerWindow(MessageHandler& owner);
  // Builds the dialog, tells its handler, and runs GTK until the dialog is
  // ended; false when it could not be shown.
  bool runDialog(MessageHandler& dialog);
  void endDialog();
  void setButtonCheck(int controlId, bool checked);
  // Blocks until GTK has handled at least one event; false when the dialog
  // is gone, so nothing could ever arrive.
  bool waitForEvents();
  void showMessageBox(WindowHandle owner, const char* text, const char* caption);
  // The user's own picture as saved when the setup began, with why it
  // cannot be used, if it cannot.
  const SavedPicture& savedPicture() const { return saved; }

  struct Dialog;

 private:
  bool startToolkit();

  bool toolkitReady = false;
  PlatformWindow ownerWindow = {};
  SavedPicture saved;
  std::unique_ptr<Dialog> dialog;
};
