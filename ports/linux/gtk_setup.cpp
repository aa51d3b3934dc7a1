// A signal to end closes an open message box, then the dialog as Cancel
// does.
#include "ports/linux/gtk_setup.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include "ports/linux/ending_signals.h"
#include "ports/linux/error_line.h"
#include "shell/shell.h"

namespace {

// The radio buttons by id, 1003 to 1031.
constexpr int kFirstRadio = kIdKelvo;
constexpr int kRadioCount = kIdLastDot - kIdKelvo + 1;

}  // namespace

struct GtkSetup::Dialog {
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

namespace {

using Dialog = GtkSetup::Dialog;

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

// Each control carries its id; the callbacks get the dialog.
constexpr const char* kControlId = "kelvo-control-id";

int controlId(gpointer control) { return GPOINTER_TO_INT(g_object_get_data(G_OBJECT(control), kControlId)); }

void sendCommand(Dialog& dialog, int id, int notification) {
  MessageParam wParam = static_cast<MessageParam>(id) | (static_cast<MessageParam>(notification) << 16);
  dialog.handle.handler->handleMessage(&dialog.handle, kWmCommand, wParam, 0);
}

void onButtonClicked(GtkButton* button, gpointer dialog) {
  sendCommand(*static_cast<Dialog*>(dialog), controlId(button), 0);
}

void onRadioClicked(GtkButton* button, gpointer data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  // GTK also reports the button that a click unchecks, and the changes the
  // dialog makes itself; a click is the button that ends up checked.
  if (dialog.settingChecks || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
  sendCommand(dialog, controlId(button), 0);
}

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer dialog) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  sendCommand(*static_cast<Dialog*>(dialog), kIdCancel, 0);
  return TRUE;
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer dialog) {
  // The close box is Cancel; the dialog goes only when the procedure ends it.
  sendCommand(*static_cast<Dialog*>(dialog), kIdCancel, 0);
  return TRUE;
}

// The signal pipe is never drained, so this comes again after a message
// box has closed, until the dialog is gone.
gboolean onEndingSignal(gint, GIOCondition, gpointer data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  if (dialog.messageBox != nullptr) {
    gtk_dialog_response(GTK_DIALOG(dialog.messageBox), GTK_RESPONSE_CLOSE);
    return G_SOURCE_CONTINUE;
  }
  dialog.endingWatch = 0;
  if (dialog.window != nullptr && !dialog.ended) sendCommand(dialog, kIdCancel, 0);
  return G_SOURCE_REMOVE;
}

void releaseDialog(void* data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  if (dialog.endingWatch != 0) g_source_remove(dialog.endingWatch);
  dialog.endingWatch = 0;
  if (dialog.window != nullptr) gtk_widget_destroy(dialog.window);
  dialog.window = nullptr;
  dialog.noneChecked = nullptr;
  for (GtkWidget*& radio : dialog.radios) radio = nullptr;
}

GtkWidget* addRadio(Dialog& dialog, GSList*& group, const char* label, int id) {
  GtkWidget* radio = label != nullptr ? gtk_radio_button_new_with_label(group, label) : gtk_radio_button_new(group);
  group = gtk_radio_button_get_group(GTK_RADIO_BUTTON(radio));
  // As in the Windows dialog only the push buttons take the focus by Tab.
  gtk_widget_set_can_focus(radio, FALSE);
  g_object_set_data(G_OBJECT(radio), kControlId, GINT_TO_POINTER(id));
  g_signal_connect(radio, "clicked", G_CALLBACK(onRadioClicked), &dialog);
  dialog.radios[id - kFirstRadio] = radio;
  return radio;
}

GtkWidget* addPushButton(Dialog& dialog, GtkWidget* box, const char* label, int id) {
  GtkWidget* button = gtk_button_new_with_label(label);
  g_object_set_data(G_OBJECT(button), kControlId, GINT_TO_POINTER(id));
  g_signal_connect(button, "clicked", G_CALLBACK(onButtonClicked), &dialog);
  gtk_box_pack_start(GTK_BOX(box), button, FALSE, FALSE, 0);
  return button;
}

void buildDialog(Dialog& dialog) {
  dialog.window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(dialog.window);
  gtk_window_set_title(window, "Kelvo Setup");
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_move(window, 0, 0);
  gtk_container_set_border_width(GTK_CONTAINER(window), 10);
  g_signal_connect(dialog.window, "key-press-event", G_CALLBACK(onKeyPress), &dialog);
  g_signal_connect(dialog.window, "delete-event", G_CALLBACK(onDeleteEvent), &dialog);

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
    gtk_box_pack_start(GTK_BOX(pictureRow), addRadio(dialog, group, labels[i], kIdKelvo + i), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(pictures), pictureRow);
  gtk_box_pack_start(GTK_BOX(groups), pictures, FALSE, FALSE, 0);

  GtkWidget* lettering = gtk_frame_new(nullptr);
  GtkWidget* dots = gtk_fixed_new();
  gtk_widget_set_halign(dots, GTK_ALIGN_CENTER);
  gtk_widget_set_margin_top(dots, 6);
  gtk_widget_set_margin_bottom(dots, 6);
  for (int i = 0; i <= kIdLastDot - kIdFirstDot; ++i) {
    GtkWidget* dot = addRadio(dialog, group, nullptr, kIdFirstDot + i);
    gtk_fixed_put(GTK_FIXED(dots), dot, kDots[i].x, kDots[i].y);
  }
  gtk_container_add(GTK_CONTAINER(lettering), dots);
  gtk_box_pack_start(GTK_BOX(groups), lettering, FALSE, FALSE, 0);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(columns), buttons, FALSE, FALSE, 0);
  GtkWidget* ok = addPushButton(dialog, buttons, "OK", kIdOk);
  addPushButton(dialog, buttons, "Cancel", kIdCancel);
  addPushButton(dialog, buttons, "About", kIdAbout);
  // Enter presses OK unless another push button has the focus.
  gtk_widget_set_can_default(ok, TRUE);
  gtk_window_set_default(window, ok);
  gtk_widget_grab_focus(ok);
}

}  // namespace

GtkSetup::GtkSetup() = default;

GtkSetup::~GtkSetup() {
  if (dialog != nullptr) releaseDialog(dialog.get());
}

bool GtkSetup::startToolkit() {
  if (!toolkitReady) toolkitReady = gtk_init_check(nullptr, nullptr);
  return toolkitReady;
}

WindowHandle GtkSetup::createOwnerWindow(MessageHandler& owner) {
  // Asked to end before anything is shown: the toolkit is not even started.
  if (endingSignalArrived()) return nullptr;
  if (!startToolkit()) {
    printErrorLine("no display to show the setup on");
    return nullptr;
  }
  ownerWindow = PlatformWindow{&owner, nullptr, nullptr};
  return &ownerWindow;
}

bool GtkSetup::runDialog(MessageHandler& handler) {
  // Asked to end meanwhile: the dialog is not shown at all.
  if (endingSignalArrived() || !startToolkit()) return false;
  if (dialog != nullptr) releaseDialog(dialog.get());
  dialog = std::make_unique<Dialog>();
  dialog->handle = PlatformWindow{&handler, releaseDialog, dialog.get()};
  buildDialog(*dialog);
  if (endingSignalDescriptor() >= 0)
    dialog->endingWatch = g_unix_fd_add(endingSignalDescriptor(), G_IO_IN, onEndingSignal, dialog.get());
  handler.handleMessage(&dialog->handle, kWmInitDialog, 0, 0);
  if (dialog->ended) return true;
  gtk_widget_show_all(dialog->window);
  // Asks for the keyboard focus: without a window manager to give it, Enter
  // and Escape would go nowhere.
  gtk_window_present(GTK_WINDOW(dialog->window));
  while (!dialog->ended) gtk_main_iteration();
  return true;
}

void GtkSetup::endDialog() {
  if (dialog != nullptr) dialog->ended = true;
}

void GtkSetup::setButtonCheck(int controlId, bool checked) {
  if (dialog == nullptr || controlId < kFirstRadio || controlId >= kFirstRadio + kRadioCount) return;
  GtkWidget* radio = dialog->radios[controlId - kFirstRadio];
  if (radio == nullptr) return;
  dialog->settingChecks = true;
  if (checked) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
  } else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio))) {
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog->noneChecked), TRUE);
  }
  dialog->settingChecks = false;
}

bool GtkSetup::waitForEvents() {
  if (dialog == nullptr || dialog->window == nullptr) return false;
  gtk_main_iteration();
  return true;
}

void GtkSetup::showMessageBox(WindowHandle owner, const char* text, const char* caption) {
  if (!startToolkit()) {
    printErrorLine("%s: %s", caption, text);
    return;
  }
  bool ownedByDialog = dialog != nullptr && owner == &dialog->handle && dialog->window != nullptr;
  GtkWindow* parent = ownedByDialog ? GTK_WINDOW(dialog->window) : nullptr;
  GtkWidget* box = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, GTK_MESSAGE_OTHER, GTK_BUTTONS_OK, "%s", text);
  gtk_window_set_title(GTK_WINDOW(box), caption);
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(box), GTK_WIN_POS_CENTER);
  gtk_window_present(GTK_WINDOW(box));
  // Where a signal to end finds it, while the dialog waits for one.
  if (dialog != nullptr) dialog->messageBox = box;
  gtk_dialog_run(GTK_DIALOG(box));
  if (dialog != nullptr) dialog->messageBox = nullptr;
  gtk_widget_destroy(box);
}
