; The Windows installer of Rankdesk (NSIS 3, 64-bit Unicode). Made by scripts/build-windows:
;   makensis -DVERSION=1.0.0 -DDIST=build-windows/dist -DOUTFILE=... rankdesk.nsi
; Installs per user, without administrator rights, into the user's programs folder (or the
; folder /D= names; /S installs silently), with a Start-menu entry and an uninstaller.
Unicode true
Target amd64-unicode
RequestExecutionLevel user
SetCompressor /SOLID lzma

!include "MUI2.nsh"

Name "Rankdesk ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Rankdesk"
InstallDirRegKey HKCU "Software\Rankdesk" "InstallDir"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Rankdesk"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Spanish"
!insertmacro MUI_LANGUAGE "English"

Section "Rankdesk"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File /r "${DIST}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateDirectory "$SMPROGRAMS\Rankdesk"
  ; The viewer starts in the sample list's folder, where its rankdesk.ini lies.
  SetOutPath "$INSTDIR\sample"
  CreateShortcut "$SMPROGRAMS\Rankdesk\Rankdesk.lnk" "$INSTDIR\rankdesk.exe"
  CreateShortcut "$SMPROGRAMS\Rankdesk\Uninstall Rankdesk.lnk" "$INSTDIR\uninstall.exe"
  WriteRegStr HKCU "Software\Rankdesk" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Rankdesk"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Rankdesk\Rankdesk.lnk"
  Delete "$SMPROGRAMS\Rankdesk\Uninstall Rankdesk.lnk"
  RMDir "$SMPROGRAMS\Rankdesk"
  ; Only what the installer put there: a list the user keeps in the folder stays.
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\LICENSE.txt"
  RMDir /r "$INSTDIR\platforms"
  RMDir /r "$INSTDIR\styles"
  RMDir /r "$INSTDIR\i18n"
  RMDir /r "$INSTDIR\translations"
  RMDir /r "$INSTDIR\sample"
  Delete "$INSTDIR\ErrorLog.htm"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Rankdesk"
SectionEnd
