; SPDX-License-Identifier: GPL-3.0-or-later
; The Windows installer of Sylmor. The build runs makensis with
;   -DVERSION=1.2.3.4 -DSTAGE=folder -DOUTFILE=setup.exe -DEXAMPLES=name
;   -DHOMEPAGE=url [-DICON=sylmor.ico]
; where the folder holds sylmor.exe, LICENSE.txt and the example programmes and sequences,
; listed in folder.install.nsh and folder.uninstall.nsh.
;
; It installs for all users: the program, a Start-menu entry, the .syl, .rng
; and .sylseq file types opening in the program with its icon, and an entry in "Add
; or remove programs" whose uninstaller takes all of it away again. /S runs
; either without a window.

Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "FileFunc.nsh"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Sylmor"
!define PROGRAMME_CLASS "Sylmor.Programme"
!define RANGES_CLASS "Sylmor.Ranges"
!define SEQUENCE_CLASS "Sylmor.Sequence"

Name "Sylmor"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES\Sylmor"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Sylmor ${VERSION}"

!ifdef ICON
    !define MUI_ICON "${ICON}"
    !define MUI_UNICON "${ICON}"
!endif
!define MUI_FINISHPAGE_RUN "$INSTDIR\sylmor.exe"
!insertmacro MUI_PAGE_LICENSE "${STAGE}/LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Polish"

VIProductVersion "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "ProductName" "Sylmor"
VIAddVersionKey /LANG=${LANG_POLISH} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_POLISH} "FileDescription" "Instalator programu Sylmor"
VIAddVersionKey /LANG=${LANG_POLISH} "LegalCopyright" "GPL-3.0-or-later"

; A file type: extension, class, its name, and the program opening it.
!macro FileType EXTENSION CLASS DESCRIPTION
    WriteRegStr HKLM "Software\Classes\${EXTENSION}" "" "${CLASS}"
    WriteRegStr HKLM "Software\Classes\${CLASS}" "" "${DESCRIPTION}"
    WriteRegStr HKLM "Software\Classes\${CLASS}\DefaultIcon" "" '"$INSTDIR\sylmor.exe",0'
    WriteRegStr HKLM "Software\Classes\${CLASS}\shell\open\command" "" '"$INSTDIR\sylmor.exe" "%1"'
!macroend

; Takes the extension along only while it still names this program's class.
!macro un.FileType EXTENSION CLASS
    ReadRegStr $0 HKLM "Software\Classes\${EXTENSION}" ""
    StrCmp $0 "${CLASS}" 0 +2
        DeleteRegKey HKLM "Software\Classes\${EXTENSION}"
    DeleteRegKey HKLM "Software\Classes\${CLASS}"
!macroend

Section "Sylmor"
    SetShellVarContext all
    SetOutPath "$INSTDIR"
    File "${STAGE}/sylmor.exe"
    File "${STAGE}/LICENSE.txt"
    SetOutPath "$INSTDIR\${EXAMPLES}"
    !include "${STAGE}.install.nsh"
    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortcut "$SMPROGRAMS\Sylmor.lnk" "$INSTDIR\sylmor.exe" "" "$INSTDIR\sylmor.exe" 0

    !insertmacro FileType ".syl" "${PROGRAMME_CLASS}" "Plik Sylmor"
    !insertmacro FileType ".rng" "${RANGES_CLASS}" "Zakresy suwaków Sylmor"
    !insertmacro FileType ".sylseq" "${SEQUENCE_CLASS}" "Sekwencja Sylmor"

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Sylmor"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Sylmor developers"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${HOMEPAGE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" '"$INSTDIR\sylmor.exe",0'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" "$0"

    ; Explorer shows the new types and icons at once.
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    Delete "$INSTDIR\sylmor.exe"
    Delete "$INSTDIR\LICENSE.txt"
    !include "${STAGE}.uninstall.nsh"
    RMDir "$INSTDIR\${EXAMPLES}"
    Delete "$INSTDIR\uninstall.exe"
    ; Left in place only if the user has put files of their own there.
    RMDir "$INSTDIR"
    Delete "$SMPROGRAMS\Sylmor.lnk"

    !insertmacro un.FileType ".syl" "${PROGRAMME_CLASS}"
    !insertmacro un.FileType ".rng" "${RANGES_CLASS}"
    !insertmacro un.FileType ".sylseq" "${SEQUENCE_CLASS}"
    DeleteRegKey HKLM "${UNINSTALL_KEY}"

    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
