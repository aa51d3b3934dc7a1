// The setup's side of the Linux port on GTK 3: the picture-choice dialog, a
// view of the shell's setup model with the controls and ids of the Windows
// dialog, and the message boxes. GTK is started on first use, never for the
// saver.
#pragma once

#include <memory>

#include "ports/linux/files/saved_picture.h"

class SetupModel;

class GtkSetup {
 public:
  GtkSetup();
  ~GtkSetup();

  // Builds the dialog on the model and runs GTK until the model closes it;
  // false when it could not be shown (no display, a signal to end).
  bool run(SetupModel& model);
  // Modal; over the dialog, while it is shown, when ownedByDialog.
  void showMessageBox(const char* text, const char* caption, bool ownedByDialog);
  // The user's own picture as saved when the setup began, with why it
  // cannot be used, if it cannot.
  const SavedPicture& savedPicture() const { return saved; }

  struct Dialog;

 private:
  bool startToolkit();

  bool toolkitReady = false;
  SavedPicture saved;
  std::unique_ptr<Dialog> dialog;
};
