; Dune's installer for 64-bit Windows, compiled on Linux by packaging/windows/make-installer.sh.
; Defines it passes: VERSION, PUBLISHER, WEBSITE, LICENSE_FILE, FILE_LISTS (the generated
; install and remove lists of the bundle), OUT_FILE, and STANDALONE (Dune.exe) when the
; Standalone was cross-built.
;
; What it installs: Dune.vst3 into the 64-bit Common Files VST3 folder, where every 64-bit VST3
; host looks; the uninstaller (and the Standalone) under the 64-bit Program Files; an
; "Apps & features" entry. The uninstaller removes the files the installer wrote, file by file,
; and folders only when they are left empty, so nothing else in the VST3 folder is touched.

Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin
ManifestDPIAware true

!include MUI2.nsh
!include LogicLib.nsh
!include FileFunc.nsh
!include x64.nsh
!include "${FILE_LISTS}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Dune"
!define VST3_FOLDER "$COMMONFILES64\VST3"

Name "Dune"
OutFile "${OUT_FILE}"
InstallDir "$PROGRAMFILES64\${PUBLISHER}\Dune"
BrandingText "Dune ${VERSION}"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "Dune"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileDescription" "Dune ${VERSION} installer"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "LegalCopyright" "GPL-3.0-or-later"

; The GPL asks for no acceptance: the licence page informs and goes on with Next.
!define MUI_LICENSEPAGE_TEXT_TOP "Dune is free software under the GNU General Public License, version 3 or later."
!define MUI_LICENSEPAGE_TEXT_BOTTOM "You may use Dune for any purpose. The licence sets conditions only for passing it on or changing it."
!define MUI_LICENSEPAGE_BUTTON "$(^NextBtn)"
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${LICENSE_FILE}"
!ifdef STANDALONE
!insertmacro MUI_PAGE_COMPONENTS
!endif
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES

!insertmacro MUI_LANGUAGE "English"

Function .onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

Function un.onInit
    SetRegView 64
    SetShellVarContext all
FunctionEnd

; An earlier install is replaced cleanly: its own uninstaller removes its files first (waiting
; for it in place with _?=), so a file that an older version had and this one lacks is gone too.
Function RemoveEarlierInstall
    ReadRegStr $0 HKLM "${UNINSTALL_KEY}" "InstallLocation"
    ${If} $0 != ""
    ${AndIf} ${FileExists} "$0\Uninstall.exe"
        ExecWait '"$0\Uninstall.exe" /S _?=$0'
        Delete "$0\Uninstall.exe"
        RMDir "$0"
    ${EndIf}
FunctionEnd

Section "Dune VST3 plug-in" SectionVst3
    SectionIn RO
    Call RemoveEarlierInstall

    !insertmacro InstallBundleFiles

    SetOutPath "$INSTDIR"
    WriteUninstaller "$INSTDIR\Uninstall.exe"
SectionEnd

!ifdef STANDALONE
Section "Dune Standalone (with a Start menu shortcut)" SectionStandalone
    SetOutPath "$INSTDIR"
    File "/oname=Dune.exe" "${STANDALONE}"
    CreateShortcut "$SMPROGRAMS\Dune.lnk" "$INSTDIR\Dune.exe"
SectionEnd
!endif

; Written last, so that the size counts every file installed.
Section "-Apps & features entry"
    ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
    ${GetSize} "${VST3_FOLDER}\Dune.vst3" "/S=0K" $3 $1 $2
    IntOp $0 $0 + $3

    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Dune"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "URLInfoAbout" "${WEBSITE}"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "HelpLink" "${WEBSITE}/support"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Uninstall.exe"
    WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
    WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "EstimatedSize" $0
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

!ifdef STANDALONE
!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionVst3} "Dune.vst3 in the common VST3 folder, for 64-bit VST3 hosts."
    !insertmacro MUI_DESCRIPTION_TEXT ${SectionStandalone} "Dune as an application of its own, without a host."
!insertmacro MUI_FUNCTION_DESCRIPTION_END
!endif

Section "Uninstall"
    !insertmacro RemoveBundleFiles

!ifdef STANDALONE
    Delete "$SMPROGRAMS\Dune.lnk"
    Delete "$INSTDIR\Dune.exe"
!endif

    DeleteRegKey HKLM "${UNINSTALL_KEY}"
    Delete "$INSTDIR\Uninstall.exe"
    ; Only when empty: the folders may hold files of the user's or of the maker's other products.
    RMDir "$INSTDIR"
    ${GetParent} "$INSTDIR" $0
    RMDir "$0"
SectionEnd
