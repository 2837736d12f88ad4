; The installer of Vastrel for Windows: a 64-bit Unicode program with
; Japanese pages, made by makensis (Debian's nsis) as CMakeLists.txt beside
; this file runs it, with the defines VERSION, OUTPUT (the installer's
; path), VASTREL_EXE, CONVERT_EXE (the programs), ICON and LICENSE.
;
; It installs vastrel.exe and vastrel-convert.exe into Program Files\Vastrel,
; a Start menu entry for the window, the .sim file type opening it
; ("vastrel.exe" "%1") and an uninstaller, listed in Add/Remove Programs,
; which removes all of these again and leaves each user's settings
; (%APPDATA%\Vastrel) as they are. /S installs and uninstalls silently.
Unicode true
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include MUI2.nsh

!define PROG_ID "Vastrel.SimaFile"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vastrel"

Name "Vastrel"
OutFile "${OUTPUT}"
InstallDir "$PROGRAMFILES64\Vastrel"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1041 "ProductName" "Vastrel"
VIAddVersionKey /LANG=1041 "FileDescription" "Vastrel のインストーラー"
VIAddVersionKey /LANG=1041 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1041 "LegalCopyright" "Copyright (c) 2026 The Vastrel developers"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_FINISHPAGE_RUN "$INSTDIR\vastrel.exe"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Japanese"

Section
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "/oname=vastrel.exe" "${VASTREL_EXE}"
  File "/oname=vastrel-convert.exe" "${CONVERT_EXE}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Vastrel.lnk" "$INSTDIR\vastrel.exe"

  WriteRegStr HKLM "Software\Classes\.sim" "" "${PROG_ID}"
  WriteRegStr HKLM "Software\Classes\.sim\OpenWithProgids" "${PROG_ID}" ""
  WriteRegStr HKLM "Software\Classes\${PROG_ID}" "" "SIMA ファイル"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\DefaultIcon" "" "$INSTDIR\vastrel.exe,0"
  WriteRegStr HKLM "Software\Classes\${PROG_ID}\shell\open\command" "" \
    '"$INSTDIR\vastrel.exe" "%1"'

  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Vastrel"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "The Vastrel developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vastrel.exe,0"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
  ; Explorer shows the new file type at once (SHCNE_ASSOCCHANGED).
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$INSTDIR\vastrel.exe"
  Delete "$INSTDIR\vastrel-convert.exe"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\Vastrel.lnk"

  ; .sim goes back to no program only while it still opens Vastrel.
  ReadRegStr $0 HKLM "Software\Classes\.sim" ""
  StrCmp $0 "${PROG_ID}" 0 +2
    DeleteRegValue HKLM "Software\Classes\.sim" ""
  DeleteRegValue HKLM "Software\Classes\.sim\OpenWithProgids" "${PROG_ID}"
  DeleteRegKey /ifempty HKLM "Software\Classes\.sim\OpenWithProgids"
  DeleteRegKey /ifempty HKLM "Software\Classes\.sim"
  DeleteRegKey HKLM "Software\Classes\${PROG_ID}"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
