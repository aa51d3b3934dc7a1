// Win32 helpers shared by the saver window and the setup's owner window.
#pragma once

#include <windows.h>

// Fills windowClass, registers it and creates one window of it. Null when
// the class cannot be registered (for example, a name already taken) or the
// window cannot be created.
HWND registerAndCreateWindow(WNDCLASSA& windowClass, const char* className, const char* title, const char* menuName,
                             int classExtraBytes, int windowExtraBytes, UINT classStyle, HBRUSH background,
                             HCURSOR cursor, HICON icon, DWORD windowStyle, int x, int y, int width, int height,
                             HWND parent, HMENU menu, HINSTANCE instance, WNDPROC windowProc, void* creationParameter);

// Resource numbers of kelvo.rc.
constexpr WORD kSetupDialogResource = 101;
constexpr WORD kIconResource = 103;
