// The setup dialog on Win32, a view of the shell's model: the dialog
// procedure shows the model's marks and hands it each WM_COMMAND; the model
// says what to do. Closing ends the dialog and destroys it and its owner,
// whose destruction posts the quit that ends the setup's message loop.
#include "ports/win32/win32_platform.h"
#include "shell/dialog_ids.h"
#include "shell/setup.h"

namespace {

// What the dialog and its owner's procedures work on. Win32 calls them with
// nothing of ours, so the entries below, which have its calling
// convention, find it here.
struct SetupView {
  SetupModel* model;
  HWND owner;
};
SetupView setupView;

void showMarks(HWND dialog, const SetupModel& model) {
  PictureMarks marks = model.marks();
  if (!marks.shown) return;
  for (int i = 0; i < kBackgroundOptionCount; ++i)
    SendDlgItemMessageA(dialog, KELVO_ID_KELVO + i, BM_SETCHECK, marks.checked[i] ? BST_CHECKED : BST_UNCHECKED, 0);
}

LRESULT CALLBACK ownerEntry(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcA(window, message, wParam, lParam);
}

INT_PTR CALLBACK dialogEntry(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
  SetupModel& model = *setupView.model;
  if (message == WM_INITDIALOG) {
    showMarks(dialog, model);
    return 0;
  }
  if (message != WM_COMMAND) return 0;
  switch (model.command(LOWORD(wParam), HIWORD(wParam) == BN_CLICKED)) {
    case SetupAction::nothing: break;
    case SetupAction::showMarks: showMarks(dialog, model); break;
    case SetupAction::showAbout: MessageBoxA(dialog, SetupModel::aboutText, "About", MB_OK); break;
    case SetupAction::close:
      EndDialog(dialog, 0);
      DestroyWindow(dialog);
      DestroyWindow(setupView.owner);
      break;
  }
  return 0;
}

}  // namespace

bool runSetupDialog(HINSTANCE instance, SetupModel& model) {
  HICON icon = LoadIconA(nullptr, IDI_WINLOGO);
  HCURSOR cursor = LoadCursorA(nullptr, IDC_ARROW);
  HBRUSH brush = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  // Never shown: it only owns the dialog, and its destruction ends the run.
  // Registering copies the class record.
  WNDCLASSA ownerClass{};
  HWND owner =
      registerAndCreateWindow(ownerClass, "config", "", nullptr, 0, 0, 0, brush, cursor, icon, WS_OVERLAPPEDWINDOW, 0,
                              0, 10, 10, nullptr, nullptr, instance, ownerEntry, nullptr);
  if (owner == nullptr) return false;
  setupView = {&model, owner};
  bool shown = DialogBoxParamA(instance, MAKEINTRESOURCEA(KELVO_SETUP_DIALOG), owner, dialogEntry, 0) != -1;
  // The run ends through the owner's destruction; a dialog that never
  // opened must not leave the loop below waiting for ever.
  if (!shown) DestroyWindow(owner);
  MSG message;
  // -1 (an error) ends the loop as the quit message does, rather than spinning.
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return shown;
}
