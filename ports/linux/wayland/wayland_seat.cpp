// The seat: its pointer's and its keyboard's listeners, which queue its
// input for the run (what the input means is wayland_events.h's), and its
// capabilities, which bring and take them.
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <optional>

#include "ports/linux/process/error_line.h"
#include "ports/linux/wayland/wayland_connection.h"

// ---- input ----

namespace {

int screenOf(const Connection& device, const wl_surface* surface) {
  for (int i = 0; i < kMaxSaverWindows; ++i)
    if (surface != nullptr && device.screens[i].used && device.screens[i].surface == surface) return i;
  return -1;
}

void notePointerAt(Connection& device, wl_fixed_t x, wl_fixed_t y) {
  if (device.pointerScreen < 0) return;
  const ScreenRect& picture = device.screens[device.pointerScreen].presenter.picture();
  device.queued.add(
      pointerEventAt(device.buttons, picture, wl_fixed_to_double(x), wl_fixed_to_double(y), device.keys.heldFlags()));
}

void pointerEntered(void* data, wl_pointer* pointer, uint32_t serial, wl_surface* surface, wl_fixed_t x, wl_fixed_t y) {
  auto& device = *static_cast<Connection*>(data);
  // No cursor over the saver.
  wl_pointer_set_cursor(pointer, serial, nullptr, 0, 0);
  device.pointerScreen = screenOf(device, surface);
  notePointerAt(device, x, y);
}

void pointerLeft(void* data, wl_pointer*, uint32_t, wl_surface*) { static_cast<Connection*>(data)->pointerScreen = -1; }

void pointerMoved(void* data, wl_pointer*, uint32_t, wl_fixed_t x, wl_fixed_t y) {
  notePointerAt(*static_cast<Connection*>(data), x, y);
}

void pointerButtonChanged(void* data, wl_pointer*, uint32_t, uint32_t, uint32_t button, uint32_t state) {
  auto& device = *static_cast<Connection*>(data);
  std::optional<SaverEvent> event =
      pointerButton(device.buttons, button, state == WL_POINTER_BUTTON_STATE_PRESSED, device.keys.heldFlags());
  if (event && device.pointerScreen >= 0) device.queued.add(*event);
}

// Moves that follow each other are one to the run (shell/saver_input.h).
void pointerFrameEnded(void*, wl_pointer*) {}

// The wheel means nothing to the saver.
void pointerAxis(void*, wl_pointer*, uint32_t, uint32_t, wl_fixed_t) {}
void pointerAxisSource(void*, wl_pointer*, uint32_t) {}
void pointerAxisStop(void*, wl_pointer*, uint32_t, uint32_t) {}
void pointerAxisSteps(void*, wl_pointer*, uint32_t, int32_t) {}

const wl_pointer_listener kPointerListener = {
    pointerEntered,    pointerLeft,       pointerMoved,    pointerButtonChanged, pointerAxis,
    pointerFrameEnded, pointerAxisSource, pointerAxisStop, pointerAxisSteps,     pointerAxisSteps};

void keymapArrived(void* data, wl_keyboard*, uint32_t format, int32_t fd, uint32_t size) {
  auto& device = *static_cast<Connection*>(data);
  bool read = false;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    void* text = mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (text != MAP_FAILED) {
      read = device.keys.takeKeymap(static_cast<const char*>(text), size);
      munmap(text, size);
    }
  }
  ::close(fd);
  if (!read) printErrorLine("cannot read the compositor's keymap: keys are named by their place alone");
}

void keyboardEntered(void* data, wl_keyboard*, uint32_t, wl_surface*, wl_array* keys) {
  auto& device = *static_cast<Connection*>(data);
  device.keys.entered(static_cast<const uint32_t*>(keys->data), keys->size / sizeof(uint32_t), device.clock.now());
}

void keyboardLeft(void* data, wl_keyboard*, uint32_t, wl_surface*) { static_cast<Connection*>(data)->keys.left(); }

void keyChanged(void* data, wl_keyboard*, uint32_t, uint32_t, uint32_t key, uint32_t state) {
  auto& device = *static_cast<Connection*>(data);
  if (std::optional<SaverEvent> event = device.keys.key(key, state == WL_KEYBOARD_KEY_STATE_PRESSED))
    device.queued.add(*event);
}

void modifiersChanged(void* data, wl_keyboard*, uint32_t, uint32_t depressed, uint32_t latched, uint32_t locked,
                      uint32_t group) {
  static_cast<Connection*>(data)->keys.takeModifiers(depressed, latched, locked, group);
}

void repeatInfoArrived(void* data, wl_keyboard*, int32_t rate, int32_t delay) {
  static_cast<Connection*>(data)->keys.takeRepeatInfo(rate, delay);
}

const wl_keyboard_listener kKeyboardListener = {keymapArrived, keyboardEntered,  keyboardLeft,
                                                keyChanged,    modifiersChanged, repeatInfoArrived};

void seatCapabilities(void* data, wl_seat* seat, uint32_t capabilities) {
  auto& device = *static_cast<Connection*>(data);
  bool pointer = (capabilities & WL_SEAT_CAPABILITY_POINTER) != 0;
  bool keyboard = (capabilities & WL_SEAT_CAPABILITY_KEYBOARD) != 0;
  if (pointer && device.pointer == nullptr) {
    device.pointer = wl_seat_get_pointer(seat);
    wl_pointer_add_listener(device.pointer, &kPointerListener, &device);
  } else if (!pointer && device.pointer != nullptr) {
    if (device.seatVersion >= WL_POINTER_RELEASE_SINCE_VERSION) {
      wl_pointer_release(device.pointer);
    } else {
      wl_pointer_destroy(device.pointer);
    }
    device.pointer = nullptr;
    device.pointerScreen = -1;
  }
  if (keyboard && device.keyboard == nullptr) {
    device.keyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(device.keyboard, &kKeyboardListener, &device);
  } else if (!keyboard && device.keyboard != nullptr) {
    if (device.seatVersion >= WL_KEYBOARD_RELEASE_SINCE_VERSION) {
      wl_keyboard_release(device.keyboard);
    } else {
      wl_keyboard_destroy(device.keyboard);
    }
    device.keyboard = nullptr;
    device.keys.left();
  }
}

void seatNamed(void*, wl_seat*, const char*) {}

const wl_seat_listener kSeatListener = {seatCapabilities, seatNamed};

}  // namespace

void listenToSeat(Connection& device) { wl_seat_add_listener(device.seat, &kSeatListener, &device); }

void releaseSeat(Connection& device) {
  seatCapabilities(&device, device.seat, 0);
  if (device.seat == nullptr) return;
  if (device.seatVersion >= WL_SEAT_RELEASE_SINCE_VERSION) {
    wl_seat_release(device.seat);
  } else {
    wl_seat_destroy(device.seat);
  }
  device.seat = nullptr;
}
