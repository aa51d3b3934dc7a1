// kelvo-setup-driver: starts "PROGRAM /c" (with --no-argument, "PROGRAM"
// alone, as Explorer's Configure does), finds the setup dialog by its
// caption and works it as a user would, one action per argument:
//
//   checks          prints the check states of the four picture buttons and
//                   how many lettering dots are checked
//   click ID        clicks control ID and waits until the dialog has handled it
//   press ID        clicks control ID without waiting (for buttons that open a box)
//   command ID CODE sends the dialog a command from control ID with
//                   notification CODE
//   box CAPTION     waits for the message box CAPTION, prints its text, presses OK
//   close           the close box of the title bar
//
// Then it waits for the program to end and prints "exit N". Every wait has a
// time limit, so a dialog that misbehaves fails the run instead of hanging it.
//
// With --resources PROGRAM it prints what the program carries instead: the
// string that names it, the icon group, the version resource, the DPI
// awareness its manifest declares, and the setup dialog made from the
// program's template, control by control, in dialog units.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "shell/dialog_ids.h"

namespace {

// Each wait's limit, times $KELVO_SLOWNESS where programs run slowly (an
// emulated machine).
DWORD waitLimit() {
  const char* slowness = std::getenv("KELVO_SLOWNESS");
  int factor = slowness != nullptr ? std::atoi(slowness) : 1;
  return 15000 * static_cast<DWORD>(factor >= 1 && factor <= 100 ? factor : 1);
}
const char kDialogCaption[] = "Kelvo Setup";

PROCESS_INFORMATION saver;

[[noreturn]] void fail(const std::string& message) {
  std::printf("error: %s\n", message.c_str());
  std::fflush(stdout);
  if (saver.hProcess != nullptr) TerminateProcess(saver.hProcess, 99);
  std::exit(1);
}

struct WindowSearch {
  const char* caption;
  HWND found;
};

BOOL CALLBACK matchWindow(HWND window, LPARAM parameter) {
  auto* search = reinterpret_cast<WindowSearch*>(parameter);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  char caption[256] = {};
  GetWindowTextA(window, caption, sizeof caption);
  if (process == saver.dwProcessId && IsWindowVisible(window) && std::strcmp(caption, search->caption) == 0) {
    search->found = window;
    return FALSE;
  }
  return TRUE;
}

// A visible top-level window of the saver's process with this caption.
HWND waitForWindow(const char* caption) {
  for (DWORD waited = 0; waited < waitLimit(); waited += 50) {
    WindowSearch search{caption, nullptr};
    EnumWindows(matchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    if (WaitForSingleObject(saver.hProcess, 50) == WAIT_OBJECT_0) fail(std::string("ended before showing ") + caption);
  }
  fail(std::string("no window ") + caption);
}

HWND control(HWND dialog, const char* idText) {
  HWND item = GetDlgItem(dialog, std::atoi(idText));
  if (item == nullptr) fail(std::string("no control ") + idText);
  return item;
}

int checkState(HWND dialog, int id) { return static_cast<int>(SendDlgItemMessageA(dialog, id, BM_GETCHECK, 0, 0)); }

void printChecks(HWND dialog) {
  int dots = 0;
  for (int id = KELVO_ID_FIRST_DOT; id <= KELVO_ID_LAST_DOT; ++id) dots += checkState(dialog, id) == BST_CHECKED;
  std::printf("checks %d %d %d %d dots %d\n", checkState(dialog, KELVO_ID_KELVO), checkState(dialog, KELVO_ID_CHECKERS),
              checkState(dialog, KELVO_ID_NORVA_LOGO), checkState(dialog, KELVO_ID_CYCLE_IMAGES), dots);
}

BOOL CALLBACK printBoxText(HWND item, LPARAM) {
  char className[64] = {};
  char text[256] = {};
  GetClassNameA(item, className, sizeof className);
  SendMessageA(item, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  if (lstrcmpiA(className, "Static") == 0 && text[0] != '\0') std::printf("box \"%s\"\n", text);
  return TRUE;
}

// Waits until the box has gone, so that a later box of the same caption is
// not mistaken for this one.
void answerBox(HWND box) {
  EnumChildWindows(box, printBoxText, 0);
  PostMessageA(GetDlgItem(box, IDOK), BM_CLICK, 0, 0);
  for (DWORD waited = 0; IsWindow(box); waited += 50) {
    if (waited >= waitLimit()) fail("the box stayed open");
    Sleep(50);
  }
}

int runDialog(int argc, char** argv, bool withLetter) {
  std::string commandLine = std::string("\"") + argv[1] + (withLetter ? "\" /c" : "\"");
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  if (!CreateProcessA(nullptr, commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &saver))
    fail("cannot start " + commandLine);
  HWND dialog = waitForWindow(kDialogCaption);

  for (int i = 2; i < argc; ++i) {
    std::string action = argv[i];
    auto argument = [&]() -> const char* {
      if (i + 1 >= argc) fail(action + " needs an argument");
      return argv[++i];
    };
    if (action == "checks") {
      printChecks(dialog);
    } else if (action == "click") {
      // Sent, so it returns once the dialog has handled the click.
      SendMessageA(control(dialog, argument()), BM_CLICK, 0, 0);
    } else if (action == "press") {
      PostMessageA(control(dialog, argument()), BM_CLICK, 0, 0);
    } else if (action == "command") {
      HWND item = control(dialog, argument());
      WORD code = static_cast<WORD>(std::atoi(argument()));
      SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(item), code), reinterpret_cast<LPARAM>(item));
    } else if (action == "box") {
      answerBox(waitForWindow(argument()));
    } else if (action == "close") {
      PostMessageA(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else {
      fail("unknown action " + action);
    }
    std::fflush(stdout);
  }

  if (WaitForSingleObject(saver.hProcess, waitLimit()) != WAIT_OBJECT_0) fail("still running");
  DWORD exitCode = 0;
  GetExitCodeProcess(saver.hProcess, &exitCode);
  std::printf("exit %lu\n", static_cast<unsigned long>(exitCode));
  return 0;
}

// Pixels back to dialog units: the one value that the dialog's own mapping
// turns into exactly this many pixels.
int toDialogUnits(HWND dialog, int pixels, bool vertical) {
  RECT base = {0, 0, 4, 8};
  MapDialogRect(dialog, &base);
  int units = vertical ? MulDiv(pixels, 8, base.bottom) : MulDiv(pixels, 4, base.right);
  RECT check = {0, 0, units, units};
  MapDialogRect(dialog, &check);
  return (vertical ? check.bottom : check.right) == pixels ? units : -9999;
}

const char* buttonKind(LONG style) {
  switch (style & BS_TYPEMASK) {
    case BS_PUSHBUTTON: return "push";
    case BS_DEFPUSHBUTTON: return "default";
    case BS_GROUPBOX: return "groupbox";
    case BS_AUTORADIOBUTTON: return "autoradio";
    default: return "other";
  }
}

INT_PTR CALLBACK quietDialog(HWND, UINT, WPARAM, LPARAM) { return FALSE; }

const void* findResource(HMODULE module, LPCSTR type, WORD id) {
  HRSRC resource = FindResourceA(module, MAKEINTRESOURCEA(id), type);
  if (resource == nullptr) return nullptr;
  return LockResource(LoadResource(module, resource));
}

#pragma pack(push, 2)
struct IconGroupEntry {
  BYTE width, height, colourCount, reserved;
  WORD planes, bitCount;
  DWORD bytes;
  WORD id;
};
struct IconGroup {
  WORD reserved, type, count;
  IconGroupEntry entries[1];
};
#pragma pack(pop)

// The text of the first element of that name in an XML document, or
// "(none)".
std::string elementText(const std::string& xml, const std::string& element) {
  size_t start = xml.find("<" + element + " ");
  if (start == std::string::npos) start = xml.find("<" + element + ">");
  if (start == std::string::npos) return "(none)";
  size_t textStart = xml.find('>', start);
  size_t textEnd = xml.find('<', textStart);
  if (textStart == std::string::npos || textEnd == std::string::npos) return "(none)";
  return xml.substr(textStart + 1, textEnd - textStart - 1);
}

int printResources(const char* path) {
  HMODULE module = LoadLibraryExA(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (module == nullptr) fail(std::string("cannot load ") + path);

  char name[64] = {};
  LoadStringA(module, 1, name, sizeof name);
  std::printf("string 1 \"%s\"\n", name);

  auto* group = static_cast<const IconGroup*>(findResource(module, RT_GROUP_ICON, 103));
  if (group == nullptr) fail("no icon group 103");
  for (WORD i = 0; i < group->count; ++i) {
    const IconGroupEntry& entry = group->entries[i];
    std::printf("icon 103 image %dx%d colours %d bits %d\n", entry.width, entry.height, entry.colourCount,
                entry.bitCount);
  }

  // The version resource as Explorer's Properties read it.
  DWORD ignored = 0;
  std::string version(GetFileVersionInfoSizeA(path, &ignored), '\0');
  if (version.empty() || !GetFileVersionInfoA(path, 0, static_cast<DWORD>(version.size()), version.data()))
    fail("no version resource");
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (!VerQueryValueA(version.data(), "\\", reinterpret_cast<void**>(&fixed), &length) || fixed == nullptr)
    fail("no fixed version information");
  std::printf("version file %d.%d.%d.%d product %d.%d.%d.%d\n", HIWORD(fixed->dwFileVersionMS),
              LOWORD(fixed->dwFileVersionMS), HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS),
              HIWORD(fixed->dwProductVersionMS), LOWORD(fixed->dwProductVersionMS), HIWORD(fixed->dwProductVersionLS),
              LOWORD(fixed->dwProductVersionLS));
  for (const char* key : {"CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
                          "OriginalFilename", "ProductName", "ProductVersion"}) {
    char* value = nullptr;
    std::string query = std::string("\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueA(version.data(), query.c_str(), reinterpret_cast<void**>(&value), &length)) value = nullptr;
    std::printf("version %s \"%s\"\n", key, value != nullptr ? value : "(none)");
  }

  // The manifest as the loader finds it: resource 1 of type RT_MANIFEST, and
  // the DPI awareness it declares.
  HRSRC manifestResource = FindResourceA(module, MAKEINTRESOURCEA(1), MAKEINTRESOURCEA(24));
  if (manifestResource == nullptr) fail("no manifest resource 1");
  std::string manifest(static_cast<const char*>(LockResource(LoadResource(module, manifestResource))),
                       SizeofResource(module, manifestResource));
  for (const char* element : {"dpiAware", "dpiAwareness"})
    std::printf("manifest %s \"%s\"\n", element, elementText(manifest, element).c_str());

  // Made in this process from the program's template, so that dialog units
  // can be mapped; never shown.
  auto* dialogTemplate = static_cast<const DLGTEMPLATE*>(findResource(module, RT_DIALOG, 101));
  if (dialogTemplate == nullptr) fail("no dialog 101");
  HWND dialog = CreateDialogIndirectParamA(GetModuleHandleA(nullptr), dialogTemplate, nullptr, quietDialog, 0);
  if (dialog == nullptr) fail("cannot create dialog 101");
  char caption[64] = {};
  GetWindowTextA(dialog, caption, sizeof caption);
  RECT client;
  GetClientRect(dialog, &client);
  LONG style = GetWindowLongA(dialog, GWL_STYLE);
  LOGFONTA font{};
  GetObjectA(reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0)), sizeof font, &font);
  std::printf("dialog 101 \"%s\" %d %d%s%s%s%s font \"%s\"\n", caption, toDialogUnits(dialog, client.right, false),
              toDialogUnits(dialog, client.bottom, true), (style & WS_POPUP) ? " popup" : "",
              (style & WS_CAPTION) == WS_CAPTION ? " caption" : "", (style & WS_SYSMENU) ? " sysmenu" : "",
              (style & DS_MODALFRAME) ? " modalframe" : "", font.lfFaceName);

  for (HWND item = GetWindow(dialog, GW_CHILD); item != nullptr; item = GetWindow(item, GW_HWNDNEXT)) {
    char className[64] = {};
    char text[64] = {};
    GetClassNameA(item, className, sizeof className);
    GetWindowTextA(item, text, sizeof text);
    LONG itemStyle = GetWindowLongA(item, GWL_STYLE);
    RECT rect;
    GetWindowRect(item, &rect);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT*>(&rect), 2);
    std::printf("%d %s %s%s%s%s \"%s\" %d %d %d %d\n", static_cast<short>(GetDlgCtrlID(item)), className,
                buttonKind(itemStyle), (itemStyle & WS_TABSTOP) ? " tabstop" : "",
                (itemStyle & WS_GROUP) ? " group" : "", (itemStyle & WS_VISIBLE) ? "" : " hidden", text,
                toDialogUnits(dialog, rect.left, false), toDialogUnits(dialog, rect.top, true),
                toDialogUnits(dialog, rect.right - rect.left, false),
                toDialogUnits(dialog, rect.bottom - rect.top, true));
  }
  DestroyWindow(dialog);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 3 && std::strcmp(argv[1], "--resources") == 0) return printResources(argv[2]);
  bool withLetter = !(argc >= 2 && std::strcmp(argv[1], "--no-argument") == 0);
  if (!withLetter) {
    --argc;
    ++argv;
  }
  if (argc < 2) {
    std::printf(
        "usage: kelvo-setup-driver [--no-argument] PROGRAM [ACTION]...\n"
        "       kelvo-setup-driver --resources PROGRAM\n");
    return 2;
  }
  return runDialog(argc, argv, withLetter);
}
