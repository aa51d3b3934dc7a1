// A signal to end closes an open message box or file chooser, then the
// dialog as Cancel does. Below the Windows dialog's controls, this one has
// the user's own picture, which the Linux saver runs show: chosen in a file
// chooser, checked by the same limited decode as a run's, and saved beside
// kelvo.ini by OK.
#include "ports/linux/gtk/gtk_setup.h"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <string>
#include <vector>

#include "ports/files/settings_directory.h"
#include "ports/linux/files/saved_picture.h"
#include "ports/linux/process/ending_signals.h"
#include "ports/linux/process/error_line.h"
#include "ports/linux/user_picture/user_picture.h"
#include "shell/setup.h"

namespace {

// The radio buttons by id, 1003 to 1031.
constexpr int kFirstRadio = kIdKelvo;
constexpr int kRadioCount = kIdLastDot - kIdKelvo + 1;

}  // namespace

struct GtkSetup::Dialog {
  SetupModel* model;
  GtkWidget* window;
  GtkWidget* radios[kRadioCount];
  // A hidden member of the radio group: GTK always keeps one member checked,
  // and this one being it is how every visible button shows unchecked.
  GtkWidget* noneChecked;
  bool settingChecks;
  bool ended;
  GtkWidget* messageBox;  // the one running (or the file chooser), if any
  guint endingWatch;      // the source that waits for a signal to end
  GtkSetup* setup;
  // The user's own picture: the path OK saves (empty for none), and what
  // shows it.
  std::string picture;
  GtkWidget* pictureLabel;
  GtkWidget* pictureProblem;
  GtkWidget* clearPicture;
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

// The marks that the model shows on the picture buttons, set without
// counting as clicks.
void showMarks(Dialog& dialog) {
  PictureMarks marks = dialog.model->marks();
  if (!marks.shown) return;
  dialog.settingChecks = true;
  for (int i = 0; i < kBackgroundOptionCount; ++i) {
    GtkWidget* radio = dialog.radios[kIdKelvo + i - kFirstRadio];
    if (marks.checked[i]) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(radio), TRUE);
    } else if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(radio))) {
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(dialog.noneChecked), TRUE);
    }
  }
  dialog.settingChecks = false;
}

// A command to the model, and what it asks for done. The dialog goes only
// when the model closes it.
void sendCommand(Dialog& dialog, int id) {
  if (dialog.ended) return;
  switch (dialog.model->command(id, true)) {
    case SetupAction::nothing: break;
    case SetupAction::showMarks: showMarks(dialog); break;
    case SetupAction::showAbout: dialog.setup->showMessageBox(SetupModel::aboutText, "About", true); break;
    case SetupAction::close: dialog.ended = true; break;
  }
}

void onButtonClicked(GtkButton* button, gpointer dialog) {
  sendCommand(*static_cast<Dialog*>(dialog), controlId(button));
}

void onRadioClicked(GtkButton* button, gpointer data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  // GTK also reports the button that a click unchecks, and the changes the
  // dialog makes itself; a click is the button that ends up checked.
  if (dialog.settingChecks || !gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(button))) return;
  sendCommand(dialog, controlId(button));
}

gboolean onKeyPress(GtkWidget*, GdkEventKey* event, gpointer dialog) {
  if (event->keyval != GDK_KEY_Escape) return FALSE;
  sendCommand(*static_cast<Dialog*>(dialog), kIdCancel);
  return TRUE;
}

gboolean onDeleteEvent(GtkWidget*, GdkEvent*, gpointer dialog) {
  // The close box is Cancel.
  sendCommand(*static_cast<Dialog*>(dialog), kIdCancel);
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
  if (dialog.window != nullptr) sendCommand(dialog, kIdCancel);
  return G_SOURCE_REMOVE;
}

void releaseDialog(Dialog& dialog) {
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

// The path (or that there is none) and why it cannot be used, if it cannot.
void showPicture(Dialog& dialog, const std::string& problem) {
  gtk_label_set_text(GTK_LABEL(dialog.pictureLabel),
                     dialog.picture.empty() ? "None: the standard image above" : dialog.picture.c_str());
  gtk_widget_set_tooltip_text(dialog.pictureLabel, dialog.picture.empty() ? nullptr : dialog.picture.c_str());
  gtk_label_set_text(GTK_LABEL(dialog.pictureProblem), problem.c_str());
  gtk_widget_set_visible(dialog.pictureProblem, !problem.empty());
  gtk_widget_set_sensitive(dialog.clearPicture, !dialog.picture.empty());
}

// Why the picture at path would not be shown: the run's own decode, in a
// child with the same limits; empty when it would be.
std::string pictureProblem(const std::string& path, std::vector<Pixel>& picture) {
  std::string reason;
  if (loadUserPicture(path.c_str(), picture, reason, endingSignalDescriptor())) return {};
  return reason;
}

// The chooser's preview: the part of the picture that the saver shows, small.
void onUpdatePreview(GtkFileChooser* chooser, gpointer preview) {
  gchar* path = gtk_file_chooser_get_preview_filename(chooser);
  std::vector<Pixel> picture;
  bool shown = path != nullptr && !g_file_test(path, G_FILE_TEST_IS_DIR) && pictureProblem(path, picture).empty();
  g_free(path);
  if (shown) {
    GdkPixbuf* full = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, kWidth, kHeight);
    guchar* rows = gdk_pixbuf_get_pixels(full);
    int stride = gdk_pixbuf_get_rowstride(full);
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        Pixel pixel = picture[static_cast<size_t>(y) * kWidth + x];
        guchar* out = rows + y * stride + x * 3;
        out[0] = static_cast<guchar>(pixel >> 16);
        out[1] = static_cast<guchar>(pixel >> 8);
        out[2] = static_cast<guchar>(pixel);
      }
    GdkPixbuf* small = gdk_pixbuf_scale_simple(full, kWidth / 4, kHeight / 4, GDK_INTERP_BILINEAR);
    gtk_image_set_from_pixbuf(GTK_IMAGE(preview), small);
    g_object_unref(small);
    g_object_unref(full);
  }
  gtk_file_chooser_set_preview_widget_active(chooser, shown);
}

void onChoosePicture(GtkButton*, gpointer data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  GtkWidget* chooser =
      gtk_file_chooser_dialog_new("Your Own Picture", GTK_WINDOW(dialog.window), GTK_FILE_CHOOSER_ACTION_OPEN,
                                  "_Cancel", GTK_RESPONSE_CANCEL, "_Open", GTK_RESPONSE_ACCEPT, nullptr);
  GtkFileFilter* images = gtk_file_filter_new();
  gtk_file_filter_set_name(images, "Pictures (PNG, JPEG, GIF, BMP, WebP, TIFF)");
  for (const std::string& type : userPictureMediaTypes()) gtk_file_filter_add_mime_type(images, type.c_str());
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(chooser), images);
  if (!dialog.picture.empty()) gtk_file_chooser_set_filename(GTK_FILE_CHOOSER(chooser), dialog.picture.c_str());
  GtkWidget* preview = gtk_image_new();
  gtk_file_chooser_set_preview_widget(GTK_FILE_CHOOSER(chooser), preview);
  g_signal_connect(chooser, "update-preview", G_CALLBACK(onUpdatePreview), preview);
  dialog.messageBox = chooser;
  bool chosen = gtk_dialog_run(GTK_DIALOG(chooser)) == GTK_RESPONSE_ACCEPT;
  dialog.messageBox = nullptr;
  gchar* path = chosen ? gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(chooser)) : nullptr;
  gtk_widget_destroy(chooser);
  if (path == nullptr) return;
  dialog.picture = path;
  g_free(path);
  std::vector<Pixel> picture;
  showPicture(dialog, pictureProblem(dialog.picture, picture));
}

void onClearPicture(GtkButton*, gpointer data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  dialog.picture.clear();
  showPicture(dialog, {});
}

// OK saves the picture first: kelvo.ini, which the shell then saves, keeps
// the file's place found for both (the folder that holds kelvo.ini).
void onOkClicked(GtkButton*, gpointer data) {
  Dialog& dialog = *static_cast<Dialog*>(data);
  if (dialog.picture != dialog.setup->savedPicture().path && !saveSavedPicture(makeSettingsDirectory(), dialog.picture))
    dialog.setup->showMessageBox("could not write the file of your own picture", "ERROR", true);
}

void buildPictureChoice(Dialog& dialog, GtkWidget* groups) {
  GtkWidget* frame = gtk_frame_new("Your Own Picture");
  GtkWidget* rows = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
  gtk_container_set_border_width(GTK_CONTAINER(rows), 6);
  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  GtkWidget* choose = gtk_button_new_with_label("Your own picture\u2026");
  g_signal_connect(choose, "clicked", G_CALLBACK(onChoosePicture), &dialog);
  dialog.clearPicture = gtk_button_new_with_label("Clear");
  g_signal_connect(dialog.clearPicture, "clicked", G_CALLBACK(onClearPicture), &dialog);
  gtk_box_pack_start(GTK_BOX(buttons), choose, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(buttons), dialog.clearPicture, FALSE, FALSE, 0);
  dialog.pictureLabel = gtk_label_new(nullptr);
  // Neither a long path nor a long reason widens the dialog: the path is cut
  // in the middle, the reason wraps.
  gtk_label_set_ellipsize(GTK_LABEL(dialog.pictureLabel), PANGO_ELLIPSIZE_MIDDLE);
  gtk_label_set_max_width_chars(GTK_LABEL(dialog.pictureLabel), 1);
  gtk_label_set_xalign(GTK_LABEL(dialog.pictureLabel), 0);
  dialog.pictureProblem = gtk_label_new(nullptr);
  gtk_label_set_line_wrap(GTK_LABEL(dialog.pictureProblem), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(dialog.pictureProblem), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(dialog.pictureProblem), 1);
  gtk_label_set_xalign(GTK_LABEL(dialog.pictureProblem), 0);
  gtk_widget_set_no_show_all(dialog.pictureProblem, TRUE);
  gtk_box_pack_start(GTK_BOX(rows), buttons, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(rows), dialog.pictureLabel, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(rows), dialog.pictureProblem, FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(frame), rows);
  gtk_box_pack_start(GTK_BOX(groups), frame, FALSE, FALSE, 0);
  dialog.picture = dialog.setup->savedPicture().path;
  showPicture(dialog, dialog.setup->savedPicture().problem);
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
  for (int i = 0; i < kBackgroundOptionCount; ++i)
    gtk_box_pack_start(GTK_BOX(pictureRow), addRadio(dialog, group, kBackgroundOptions[i].label, kIdKelvo + i), FALSE,
                       FALSE, 0);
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
  buildPictureChoice(dialog, groups);

  GtkWidget* buttons = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_box_pack_start(GTK_BOX(columns), buttons, FALSE, FALSE, 0);
  GtkWidget* ok = gtk_button_new_with_label("OK");
  // Connected first, so that the picture is saved before the shell hears of OK.
  g_signal_connect(ok, "clicked", G_CALLBACK(onOkClicked), &dialog);
  g_object_set_data(G_OBJECT(ok), kControlId, GINT_TO_POINTER(kIdOk));
  g_signal_connect(ok, "clicked", G_CALLBACK(onButtonClicked), &dialog);
  gtk_box_pack_start(GTK_BOX(buttons), ok, FALSE, FALSE, 0);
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
  if (dialog != nullptr) releaseDialog(*dialog);
}

bool GtkSetup::startToolkit() {
  if (!toolkitReady) toolkitReady = gtk_init_check(nullptr, nullptr);
  return toolkitReady;
}

bool GtkSetup::run(SetupModel& model) {
  // Asked to end before anything is shown: the toolkit is not even started.
  if (endingSignalArrived()) return false;
  // The saved picture is checked before the toolkit starts its threads, as
  // the decode forks.
  saved = readSavedPicture(findSettingsDirectory());
  if (saved.problem.empty() && !saved.path.empty()) {
    std::vector<Pixel> picture;
    saved.problem = pictureProblem(saved.path, picture);
  }
  if (!startToolkit()) {
    printErrorLine("no display to show the setup on");
    return false;
  }
  // Asked to end meanwhile: the dialog is not shown at all.
  if (endingSignalArrived()) return false;
  if (dialog != nullptr) releaseDialog(*dialog);
  dialog = std::make_unique<Dialog>();
  dialog->model = &model;
  dialog->setup = this;
  buildDialog(*dialog);
  if (endingSignalDescriptor() >= 0)
    dialog->endingWatch = g_unix_fd_add(endingSignalDescriptor(), G_IO_IN, onEndingSignal, dialog.get());
  showMarks(*dialog);
  gtk_widget_show_all(dialog->window);
  // Asks for the keyboard focus: without a window manager to give it, Enter
  // and Escape would go nowhere.
  gtk_window_present(GTK_WINDOW(dialog->window));
  while (!dialog->ended) gtk_main_iteration();
  releaseDialog(*dialog);
  return true;
}

void GtkSetup::showMessageBox(const char* text, const char* caption, bool ownedByDialog) {
  if (!startToolkit()) {
    printErrorLine("%s: %s", caption, text);
    return;
  }
  GtkWindow* parent =
      ownedByDialog && dialog != nullptr && dialog->window != nullptr ? GTK_WINDOW(dialog->window) : nullptr;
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
