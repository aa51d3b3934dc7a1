; KelvoSetup-VERSION.exe: installs kelvo.scr where Screen Saver Settings
; lists it, can make it the current screen saver, and registers an
; uninstaller in Apps / Programs and Features. Made by scripts/release.sh:
;
;   makensis -DVERSION=1.0.0 -DSAVER=kelvo.scr -DREADME=README.txt
;            -DLICENSE=LICENSE.txt -DICON=kelvo.ico -DOUTFILE=KelvoSetup.exe kelvo.nsi
;
; The installer is a 32-bit program, so it runs on every Windows, and it
; installs the 32-bit saver on every Windows: Screen Saver Settings lists
; the savers of the system folder, and on 64-bit Windows also those of
; SysWOW64, the system folder of 32-bit programs. A 32-bit saver keeps its
; choice in kelvo.ini in the Windows folder even for a user who may not
; write there: Windows then keeps the file in the user's VirtualStore, which
; it does for 32-bit programs only.
;
; Every place is named outright ($WINDIR\SysWOW64, the registry's 32-bit
; view, the Program Files folder of 32-bit programs), so that the same
; script built for x86-64 (makensis -X"Target amd64-unicode") does exactly
; what the 32-bit installer does.
; /S installs silently, with Kelvo made the current saver. The uninstaller's
; /S removes it silently, but NSIS's uninstaller first starts a copy of
; itself in the temporary folder and ends at once, before anything is
; removed; run as "COPY /S _?=FOLDER" it does the work itself and ends when
; done. The registered QuietUninstallString does that for a caller who waits
; (see there).

Unicode true
!macro Require name
  !ifndef ${name}
    !error "${name} not given: makensis -DVERSION=... -DSAVER=... -DREADME=... -DLICENSE=... -DICON=... -DOUTFILE=... kelvo.nsi"
  !endif
!macroend
!insertmacro Require VERSION
!insertmacro Require SAVER
!insertmacro Require README
!insertmacro Require LICENSE
!insertmacro Require ICON
!insertmacro Require OUTFILE

!include MUI2.nsh
!include LogicLib.nsh
!include WinMessages.nsh
!include x64.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Kelvo"
!define DESKTOP_KEY "Control Panel\Desktop"
; What the installer changed for the user, for the uninstaller to give back:
; ScreenSaverSet 1 once it made Kelvo the current saver, and
; PreviousScreenSaveActive the user's ScreenSaveActive before, if there was
; one.
!define KELVO_KEY "Software\Kelvo"
!define PUBLISHER "the Kelvo developers"
; SystemParametersInfo's action and flags: the screen saver turned on, the
; user's profile updated and every window told.
!define SPI_SETSCREENSAVEACTIVE 17
!define SPIF_UPDATEINIFILE_SENDCHANGE 3

Name "Kelvo"
Caption "Kelvo ${VERSION} Setup"
OutFile "${OUTFILE}"
; Both folders the saver goes into belong to the system.
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
ShowUninstDetails show

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Kelvo"
VIAddVersionKey /LANG=1033 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1033 "FileDescription" "Kelvo screen saver setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_COMPONENTSPAGE_NODESC
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The folder whose savers Screen Saver Settings lists, for a 32-bit saver.
Var saverFolder

!macro FindSaverFolder
  ${If} ${RunningX64}
    StrCpy $saverFolder "$WINDIR\SysWOW64"
  ${Else}
    StrCpy $saverFolder "$WINDIR\System32"
  ${EndIf}
  ; The uninstall entry goes where a 32-bit program's goes.
  SetRegView 32
!macroend

Function .onInit
  !insertmacro FindSaverFolder
  ; The Program Files folder of 32-bit programs, which 64-bit Windows names
  ; in ProgramFiles(x86) for programs of either kind ($PROGRAMFILES32 would
  ; be the 64-bit one in the build for x86-64); /D=FOLDER chooses another.
  ${If} $INSTDIR == ""
    StrCpy $0 ""
    ${If} ${RunningX64}
      ReadEnvStr $0 "ProgramFiles(x86)"
    ${EndIf}
    ${If} $0 == ""
      StrCpy $0 "$PROGRAMFILES32"
    ${EndIf}
    StrCpy $INSTDIR "$0\Kelvo"
  ${EndIf}
FunctionEnd

Function un.onInit
  !insertmacro FindSaverFolder
FunctionEnd

; KelvoIsCurrent VAR: 1 in VAR when the user's current saver is the
; installed kelvo.scr, else 0; the setting may hold the folder's short
; name. Uses $0 and $1.
!macro KelvoIsCurrent result
  ReadRegStr $0 HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
  GetFullPathName /SHORT $1 "$saverFolder\kelvo.scr"
  StrCpy ${result} 0
  ${If} $0 != ""
    ${If} $0 == "$saverFolder\kelvo.scr"
    ${OrIf} $0 == $1
      StrCpy ${result} 1
    ${EndIf}
  ${EndIf}
!macroend

Section "Kelvo screen saver" sectionSaver
  SectionIn RO
  SetOutPath "$saverFolder"
  File "/oname=kelvo.scr" "${SAVER}"
  SetOutPath "$INSTDIR"
  File "/oname=README.txt" "${README}"
  File "/oname=LICENSE.txt" "${LICENSE}"
  WriteUninstaller "$INSTDIR\Uninstall.exe"

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Kelvo screen saver"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$saverFolder\kelvo.scr,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  ; For a caller who waits for it (a script, a package manager): the
  ; uninstaller copied to the temporary folder and run there in place of the
  ; copy that NSIS would start and not wait for, then the copy deleted, which
  ; no running program can do to itself. cmd /c would not wait for a
  ; windowed program by itself: start /wait does, and leaves its exit code,
  ; which del does not change (the failed copy's where that failed). _?=
  ; takes the rest of the command, so nothing may stand between it and "&".
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" \
    '"$SYSDIR\cmd.exe" /d /c copy /y "$INSTDIR\Uninstall.exe" "%TEMP%\KelvoUninstall.exe" >nul && start "" /wait "%TEMP%\KelvoUninstall.exe" /S _?=$INSTDIR& del "%TEMP%\KelvoUninstall.exe"'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize ${sectionSaver} $0
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

Section "Make Kelvo the current screen saver" sectionCurrent
  ; The user's ScreenSaveActive before, or that there was none. Where Kelvo
  ; is already the current saver of an earlier install, the value now set
  ; is that install's own, and its record of the user's stays.
  !insertmacro KelvoIsCurrent $2
  ReadRegDWORD $3 HKCU "${KELVO_KEY}" "ScreenSaverSet"
  ${IfNot} $2 == 1
  ${OrIfNot} $3 == 1
    DeleteRegValue HKCU "${KELVO_KEY}" "PreviousScreenSaveActive"
    ClearErrors
    ReadRegStr $4 HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
    ${IfNot} ${Errors}
      WriteRegStr HKCU "${KELVO_KEY}" "PreviousScreenSaveActive" $4
    ${EndIf}
    WriteRegDWORD HKCU "${KELVO_KEY}" "ScreenSaverSet" 1
  ${EndIf}
  WriteRegStr HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE" "$saverFolder\kelvo.scr"
  System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i 1, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
SectionEnd

Section "Uninstall"
  ; Kelvo stops being the current saver only if it is the current one, and
  ; then ScreenSaveActive is given back as it was before the installer made
  ; Kelvo current (the value deleted where there was none). Where another
  ; saver is current, both are the user's own choice and stay.
  !insertmacro KelvoIsCurrent $2
  ${If} $2 == 1
    DeleteRegValue HKCU "${DESKTOP_KEY}" "SCRNSAVE.EXE"
    ReadRegDWORD $3 HKCU "${KELVO_KEY}" "ScreenSaverSet"
    ${If} $3 == 1
      ClearErrors
      ReadRegStr $4 HKCU "${KELVO_KEY}" "PreviousScreenSaveActive"
      ${If} ${Errors}
        DeleteRegValue HKCU "${DESKTOP_KEY}" "ScreenSaveActive"
      ${Else}
        System::Call 'user32::SystemParametersInfo(i ${SPI_SETSCREENSAVEACTIVE}, i $4, p 0, i ${SPIF_UPDATEINIFILE_SENDCHANGE})'
      ${EndIf}
    ${EndIf}
    ; Every window told, none waited for long (SMTO_ABORTIFHUNG).
    System::Call 'user32::SendMessageTimeout(p 0xffff, i ${WM_SETTINGCHANGE}, p 0, t "${DESKTOP_KEY}", i 2, i 1000, *p .r2)'
  ${EndIf}
  DeleteRegKey HKCU "${KELVO_KEY}"

  ; A saver still running is removed at the next start of Windows.
  Delete /REBOOTOK "$saverFolder\kelvo.scr"
  ; The choice made in the saver's setup dialog, and the copy that Windows
  ; keeps for this user when it would not let the saver write the Windows
  ; folder.
  Delete "$WINDIR\kelvo.ini"
  Delete "$LOCALAPPDATA\VirtualStore\Windows\kelvo.ini"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
