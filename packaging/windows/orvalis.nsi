; The Windows setup program: Orvalis under Program Files, a Start-menu entry with the icon, and an
; uninstaller. The user's files (Orvalis.ini, Contas.inf, LogSMS.log) live in %APPDATA%\Orvalis and
; are neither written nor removed here, so an update or an uninstall keeps them.
; makensis -DVERSION=1.0.0 -DSTAGE=<folder made by scripts/windows-deploy.sh> -DOUTFILE=<setup.exe>
Unicode true
; The 64-bit stub: the programs are 64-bit, and the 32-bit stub needs a 32-bit Windows layer.
Target amd64-unicode
SetCompressor /SOLID lzma

!include "MUI2.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvalis"

Name "Orvalis ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Orvalis"
; An update goes where the last version went.
InstallDirRegKey HKLM "Software\Orvalis" "InstallDir"
RequestExecutionLevel admin
VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1046 "ProductName" "Orvalis"
VIAddVersionKey /LANG=1046 "FileDescription" "Instalador do Orvalis"
VIAddVersionKey /LANG=1046 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1046 "LegalCopyright" "Equipe Orvalis"

!define MUI_ICON "${STAGE}/orvalis.ico"
!define MUI_UNICON "${STAGE}/orvalis.ico"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "PortugueseBR"

Section "Orvalis"
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  ; An update replaces the whole folder, so no file of the old version stays behind.
  RMDir /r "$INSTDIR\plugins"
  File /r "${STAGE}/*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Orvalis.lnk" "$INSTDIR\orvalis.exe" "" "$INSTDIR\orvalis.ico" 0
  WriteRegStr HKLM "Software\Orvalis" "InstallDir" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Orvalis"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Equipe Orvalis"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvalis.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Orvalis.lnk"
  ; Only what setup put there: a folder of the user's choice that the program could write keeps
  ; the user's files, and then stays.
  RMDir /r "$INSTDIR\plugins"
  RMDir /r "$INSTDIR\translations"
  Delete "$INSTDIR\*.exe"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\qt.conf"
  Delete "$INSTDIR\orvalis.ico"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  DeleteRegKey HKLM "Software\Orvalis"
SectionEnd
