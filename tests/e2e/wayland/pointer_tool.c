/* A pointer for the end-to-end tests on a compositor without input
 * devices: a virtual pointer (wlroots' protocol) that stays while standard
 * input is open, so that clients see a pointer on the seat, and moves and
 * clicks as its lines say:
 *   move X Y W H    to (X, Y) of a layout of W x H
 *   by DX DY        by (DX, DY)
 *   press CODE      a button down (BTN_LEFT is 272), release CODE up
 *   wheel STEPS     the wheel turned
 * Each line is sent and answered before the next is read; "ok" is printed
 * after each, for the test to wait on. */
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-client-protocol.h"

struct globals {
  struct wl_seat* seat;
  struct zwlr_virtual_pointer_manager_v1* manager;
};

static void global_added(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                         uint32_t version) {
  struct globals* found = data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && found->seat == NULL)
    found->seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0)
    found->manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
}

static void global_removed(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data, (void)registry, (void)name;
}

static const struct wl_registry_listener registry_listener = {global_added, global_removed};

static uint32_t milliseconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

int main(void) {
  struct wl_display* display = wl_display_connect(NULL);
  if (display == NULL) {
    fprintf(stderr, "pointer_tool: no compositor\n");
    return 1;
  }
  struct globals found = {NULL, NULL};
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &registry_listener, &found);
  wl_display_roundtrip(display);
  if (found.manager == NULL) {
    fprintf(stderr, "pointer_tool: the compositor has no virtual pointers\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(found.manager, found.seat);
  wl_display_roundtrip(display);
  printf("ok\n");
  fflush(stdout);
  char line[256];
  while (fgets(line, sizeof line, stdin) != NULL) {
    unsigned x, y, width, height, code;
    double dx, dy;
    int steps;
    if (sscanf(line, "move %u %u %u %u", &x, &y, &width, &height) == 4) {
      zwlr_virtual_pointer_v1_motion_absolute(pointer, milliseconds(), x, y, width, height);
    } else if (sscanf(line, "by %lf %lf", &dx, &dy) == 2) {
      zwlr_virtual_pointer_v1_motion(pointer, milliseconds(), wl_fixed_from_double(dx), wl_fixed_from_double(dy));
    } else if (sscanf(line, "press %u", &code) == 1) {
      zwlr_virtual_pointer_v1_button(pointer, milliseconds(), code, WL_POINTER_BUTTON_STATE_PRESSED);
    } else if (sscanf(line, "release %u", &code) == 1) {
      zwlr_virtual_pointer_v1_button(pointer, milliseconds(), code, WL_POINTER_BUTTON_STATE_RELEASED);
    } else if (sscanf(line, "wheel %d", &steps) == 1) {
      zwlr_virtual_pointer_v1_axis_discrete(pointer, milliseconds(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                            wl_fixed_from_int(10 * steps), steps);
    } else {
      fprintf(stderr, "pointer_tool: cannot read '%s'\n", line);
      continue;
    }
    zwlr_virtual_pointer_v1_frame(pointer);
    if (wl_display_roundtrip(display) < 0) return 1;
    printf("ok\n");
    fflush(stdout);
  }
  zwlr_virtual_pointer_v1_destroy(pointer);
  wl_display_roundtrip(display);
  wl_display_disconnect(display);
  return 0;
}
