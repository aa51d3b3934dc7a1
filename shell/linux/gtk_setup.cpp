// The setup's side of the Linux port on GTK 3: the invisible owner, the
// picture-choice dialog with the controls and ids of the Windows dialog, and
// the message boxes. A signal to end closes an open message box, then the
// dialog as Cancel does.
#include <glib-unix.h>
#include <gtk/gtk.h>

#include "shell/linux/ending_signals.h"
#include "shell/linux/error_line.h"
#include "shell/linux/linux_platform.h"
#include "shell/shell.h"

namespace {

bool toolkitReady;

PlatformWindow ownerWindow;

// The radio buttons by id, 1003 to 1031.
constexpr int kFirstRadio = kIdKelvo;
constexpr int kRadioCount = kIdLastDot - kIdKelvo + 1;

struct SetupDialog {
  PlatformWindow handle;
  GtkWidget* window;
  GtkWidget* radios[kRadioCount];
  // A hidden member of the radio group: GTK always keeps one member checked,
  // and this one being it is how every visible button shows unchecked.
  GtkWidget* noneChecked;
  bool settingChecks;
  bool ended;
  GtkWidget* messageBox;  // the one running, if any
  guint endingWatch;      // the source that waits for a signal to end
};

SetupDialog dialog;

// The NORVA lettering: where each dot stands, in pixels from the top left
// of the lettering, ids rising from N to A. Dots are about 15 pixels across
// and stand at least 21 apart.
struct DotPosition {
  int x, y;
};

constexpr DotPosition kDots[kIdLastDot - kIdFirstDot + 1] = {
    {0, 0},   {0, 48},   {14, 16},  {30, 32},  {44, 0},   {44, 48},  // N
    {96, 0},  {78, 24},  {114, 24}, {96, 48},                        // O
    {148, 0}, {148, 24}, {148, 48}, {170, 11}, {174, 48},            // R
    {208, 0}, {255, 0},  {220, 24}, {243, 24}, {231, 48},            // V
    {312, 0}, {300, 24}, {324, 24}, {289, 48}, {335, 48},            // A
};

bool startToolkit() {
  if (!toolkitReady) toolkitReady = gtk_init_check(nullptr, nullptr);
  return toolkitReady;
}

void sendCommand(int id, int notification) {
  MessageParam wParam = static_cast<MessageParam>(id) | (static_cast<MessageParam>(notification) << 16);
  dialog.handle.proc(&dialog.handle, kWmCommand, wParam, 0);
}

void onButtonClicked(GtkButton*, gpointer id) { sendCommand(GPOINTER_TO_INT(id), 0); }

void onRadioClicked(GtkButton* button, gpointer id) {
  // GTK also reports the button that a click unchecks, and the changes the
  // dialog makes itself; a click is the button that ends up checked.
  if (dialog.settingChecks || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
  sendCommand(GPOINTER_TO_INT(id), 0);
}

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  sendCommand(kIdCancel, 0);
  return TRUE;
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer) {
  // The close box is Cancel; the dialog goes only when the procedure ends it.
  sendCommand(kIdCancel, 0);
  return TRUE;
}

// The signal pipe is never drained, so this comes again after a message
// box has closed, until the dialog is gone.
gboolean onEndingSignal(gint, GIOCondition, gpointer) {
  if (dialog.messageBox != nullptr) {
    gtk_dialog_response(GTK_DIALOG(dialog.messageBox), GTK_RESPONSE_CLOSE);
    return G_SOURCE_CONTINUE;
  }
  dialog.endingWatch = 0;
  if (dialog.window != nullptr && !dialog.ended) sendCommand(kIdCancel, 0);
  return G_SOURCE_REMOVE;
}

void releaseDialog(PlatformWindow*) {
  if (dialog.endingWatch != 0) g_source_remove(dialog.endingWatch);
  dialog.endingWatch = 0;
  if (dialog.window != nullptr) gtk_widget_destroy(dialog.window);
  dialog.window = nullptr;
  dialog.noneChecked = nullptr;
  for (GtkWidget*& radio : dialog.radios) radio = nullptr;
}

GtkWidget* addRadio(GSList*& group, const char* label, int id) {
  GtkWidget* radio = label != nullptr ? gtk_radio_button_new_with_label(group, label) : gtk_radio_button_new(group);
  group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
  // As in the Windows dialog only the push buttons take the focus by Tab.
  gtk_widget_set_can_focus(radio, FALSE);
  g_signal_connect(radio, "clicked", G_CALLBACK(onRadioClicked), GINT_TO_POINTER(id));
  dialog.radios[id - kFirstRadio] = radio;
  return radio;
}

GtkWidget* addPushButton(GtkWidget* box, const char* label, int id) {
  GtkWidget* button = gtk_button_new_with_label(label);
  g_signal_connect(button, "clicked", G_CALLBACK(onButtonClicked), GINT_TO_POINTER(id));
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  return button;
}

void buildDialog() {
  dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(dialog.window);
  gtk_window_set_title(window, "Kelvo Setup");
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_move(window, 0, 0);
  gtk_container_set_border_width(GTK_CONTAINER(window), 10);
  g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(onKeyPress), nullptr);
  g_signal_connect(dialog.window, "delete-event", G_CALLBACK(onDeleteEvent), nullptr);

  GtkWidget* columns = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_container_add(GTK_CONTAINER(window), columns);
  GtkWidget* groups = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(columns), groups, TRUE, TRUE, 0);

  GSList* group = nullptr;
  dialog.noneChecked = gtk_radio_button_new(group);
  group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(dialog.noneChecked));

  GtkWidget* pictures = gtk_frame_new("Standard Image");
  GtkWidget* pictureRow = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 18);
  gtk_container_set_border_width(GTK_CONTAINER(pictureRow), 6);
  const char* labels[] = {"Kelvo", "Checkers", "Norva Logo", "Cycle Images"};
  for (int i = 0; i < 4; ++i)
    gtk_box_pack_start(GTK_BOX(pictureRow), addRadio(group, labels[i], kIdKelvo + i), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(pictures), pictureRow);
  gtk_box_pack_start(GTK_BOX(groups), pictures, FALSE, FALSE, 0);

  GtkWidget* lettering = gtk_frame_new(nullptr);
  GtkWidget* dots = gtk_fixed_new();
  gtk_widget_set_halign(dots, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(dots, 6);
  gtk_widget_set_margin_bottom(dots, 6);
  for (int i = 0; i <= kIdLastDot - kIdFirstDot; ++i) {
    GtkWidget* dot = addRadio(group, nullptr, kIdFirstDot + i);
    gtk_fixed_put(GTK_FIXED(dots), dot, kDots[i].x, kDots[i].y);
  }
  gtk_container_add(GTK_CONTAINER(lettering), dots);
  gtk_box_pack_start(GTK_BOX(groups), lettering, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(columns), buttons, FALSE, FALSE, 0);
  GtkWidget* ok = addPushButton(buttons, "OK", kIdOk);
  addPushButton(buttons, "Cancel", kIdCancel);
  addPushButton(buttons, "About", kIdAbout);
  // Enter presses OK unless another push button has the focus.
  gtk_widget_set_can_default(ok, TRUE);
  gtk_window_set_default(window, ok);
  gtk_widget_grab_focus(ok);
}

}  // namespace

WindowHandle createSetupOwnerWindow(InstanceHandle, WindowProc ownerProc) {
  // Asked to end before anything is shown: the toolkit is not even started.
  if (endingSignalArrived()) return nullptr;
  if (!startToolkit()) {
    printErrorLine("no display to show the setup on");
    return nullptr;
  }
  ownerWindow = PlatformWindow{ownerProc, nullptr};
  return &ownerWindow;
}

bool runSetupDialog(InstanceHandle, WindowHandle, WindowProc dialogProc) {
  // Asked to end meanwhile: the dialog is not shown at all.
  if (endingSignalArrived() || !startToolkit()) return false;
  dialog.handle = PlatformWindow{dialogProc, releaseDialog};
  dialog.ended = false;
  buildDialog();
  if (endingSignalDescriptor() >= 0)
    dialog.endingWatch = g_unix_fd_add(endingSignalDescriptor(), G_IO_IN, onEndingSignal, nullptr);
  dialogProc(&dialog.handle, kWmInitDialog, 0, 0);
  if (dialog.ended) return true;
  gtk_widget_show_all(dialog.window);
  // Asks for the keyboard focus: without a window manager to give it, Enter
  // and Escape would go nowhere.
  gtk_window_present(GTK_WINDOW(dialog.window));
  while (!dialog.ended) gtk_main_iteration();
  return true;
}

void endDialog(WindowHandle, MessageLong) { dialog.ended = true; }

void setButtonCheck(WindowHandle, int controlId, bool checked) {
  if (controlId < kFirstRadio || controlId >= kFirstRadio + kRadioCount) return;
  GtkWidget* radio = dialog.radios[controlId - kFirstRadio];
  if (radio == nullptr) return;
  dialog.settingChecks = true;
  if (checked) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
  } else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio))) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.noneChecked), TRUE);
  }
  dialog.settingChecks = false;
}

bool waitForSetupEvents() {
  if (dialog.window == nullptr) return false;
  gtk_main_iteration();
  return true;
}

void showMessageBox(WindowHandle owner, const char* text, const char* caption) {
  if (!startToolkit()) {
    printErrorLine("%s: %s", caption, text);
    return;
  }
  GtkWindow* parent = owner == &dialog.handle && dialog.window != nullptr ? GTK_WINDOW(dialog.window) : nullptr;
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_present(GTK_WINDOW(box));
  dialog.messageBox = box;
  gtk_dialog_run(GTK_DIALOG(box));
  dialog.messageBox = nullptr;
  gtk_widget_destroy(box);
}
