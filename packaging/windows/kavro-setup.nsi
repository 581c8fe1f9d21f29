; The Windows setup program: installs, upgrades and removes the whole system in one run.
;   makensis -DVERSION=2.2.2.7 -DSTAGE=<folder with the files> -DOUTFILE=<setup.exe> kavro-setup.nsi
; Silent with /S. The uninstaller keeps the stored settings unless run with /PURGE (or,
; shown, the person says so). Any step that fails takes back what the run had done.
Unicode true
Target amd64-unicode
!ifndef VERSION | STAGE | OUTFILE
  !error "VERSION, STAGE and OUTFILE must be defined"
!endif

!include LogicLib.nsh
!include FileFunc.nsh

!define PRODUCT "Corvane"
!define PUBLISHER "KAVRO Corporation"
!define SERVICE "Pansvc"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\KAVRO Corvane"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"
!define MAKER_KEY "SOFTWARE\KAVRO"
!define SETTINGS_KEY "SOFTWARE\KAVRO\Corvane"
; ERROR_ELEVATION_REQUIRED: what a program started without the rights it needs reports.
!define EXIT_NOT_ADMIN 740

Name "${PRODUCT}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\KAVRO\${PRODUCT}"
RequestExecutionLevel admin
SetCompressor /SOLID lzma
ShowInstDetails show
VIProductVersion "${VERSION}"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} Setup"
VIAddVersionKey "LegalCopyright" "Copyright (C) 2026 ${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Var Upgrade            ; 1: a previous installation is being replaced
Var ServiceWasRunning  ; 1: the previous version's service ran before the copy
Var ServiceRegistered  ; 1: this run registered the service
Var HadSettings        ; 1: settings of an earlier installation are stored
Var FailAt             ; test hook: the step named here fails (KV_SETUP_FAIL_AT)

; Every step is said in the details and in %TEMP%\kavro-setup.log, which a silent run
; leaves behind to say what it did and where it stopped.
!macro Log text
  DetailPrint "${text}"
  Push "${text}"
  !ifdef __UNINSTALL__
    Call un.WriteLog
  !else
    Call WriteLog
  !endif
!macroend
!define Log "!insertmacro Log"
!macro LogFunction un
  Function ${un}WriteLog
    Exch $R0
    Push $R1
    FileOpen $R1 "$TEMP\kavro-setup.log" a
    ${If} $R1 != ""
      FileSeek $R1 0 END
      FileWrite $R1 "$R0$\r$\n"
      FileClose $R1
    ${EndIf}
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend
!insertmacro LogFunction ""
!insertmacro LogFunction "un."

!include "${__FILEDIR__}\service.nsh"
!include "${__FILEDIR__}\files.nsh"

!macro RefuseWithoutAdmin
  UserInfo::GetAccountType
  Pop $0
  ${If} $0 != "Admin"
    MessageBox MB_OK|MB_ICONSTOP "Administrator rights are needed to install or remove ${PRODUCT}.$\r$\nStart the setup program as an administrator." /SD IDOK
    SetErrorLevel ${EXIT_NOT_ADMIN}
    Quit
  ${EndIf}
!macroend

Function .onInit
  !insertmacro RefuseWithoutAdmin
  SetRegView 64
  StrCpy $Upgrade 0
  ReadRegStr $0 HKLM "${UNINST_KEY}" "InstallLocation"
  ${If} $0 != ""
  ${AndIf} ${FileExists} "$0\pansvc.exe"
    StrCpy $INSTDIR $0
    StrCpy $Upgrade 1
  ${EndIf}
  StrCpy $HadSettings 0
  EnumRegKey $0 HKLM "${SETTINGS_KEY}" 0
  ${If} $0 != ""
    StrCpy $HadSettings 1
  ${EndIf}
  ReadEnvStr $FailAt KV_SETUP_FAIL_AT
FunctionEnd

; Takes back this run and ends it: the previous version as it was, or nothing at all.
Function RollBack
  ${Log} "Setup failed: undoing the changes"
  ${If} ${FileExists} "$INSTDIR\tabrix.exe"
    ExecWait '"$INSTDIR\tabrix.exe" /Rollback'
  ${EndIf}
  Call StopService
  ${If} $Upgrade == 1
    Call RestorePrevious
    ExecWait '"$INSTDIR\pansvc.exe" -Install'
    ${If} $ServiceWasRunning == 1
      Call StartService
      Pop $0
    ${EndIf}
  ${Else}
    ${If} $ServiceRegistered == 1
      ExecWait '"$INSTDIR\pansvc.exe" -UnInstall'
      Call WaitServiceGone
    ${EndIf}
    Call RemoveProgramFiles
    DeleteRegValue HKLM "${RUN_KEY}" "Tabrix"
    DeleteRegKey HKLM "${UNINST_KEY}"
    ; The defaults and presets this run wrote, when nothing was stored before it.
    ${If} $HadSettings == 0
      DeleteRegKey HKLM "${SETTINGS_KEY}"
      DeleteRegKey /ifempty HKLM "${MAKER_KEY}"
    ${EndIf}
  ${EndIf}
  SetErrorLevel 2
  Abort "Setup failed; the system is as it was before."
FunctionEnd

Function CopyFiles
  ${Log} "Copying the files to $INSTDIR"
  ClearErrors
  !insertmacro InstallProgramFiles
  ${If} ${Errors}
  ${OrIf} $FailAt == "copy"
    ${Log} "Step failed: copy"
    Call RollBack
  ${EndIf}
FunctionEnd

Function RegisterService
  ${Log} "Registering the ${SERVICE} service"
  ExecWait '"$INSTDIR\pansvc.exe" -Install' $0
  ${If} $0 == 0
    StrCpy $ServiceRegistered 1
  ${EndIf}
  ${If} $0 != 0
  ${OrIf} $FailAt == "service"
    ${Log} "Step failed: service registration ($0)"
    Call RollBack
  ${EndIf}
FunctionEnd

; The installation defaults go in only on a first installation: over a previous version,
; or after a removal that kept the settings, the stored settings stay exactly as they are.
Function WriteDefaults
  ${If} $Upgrade == 1
  ${OrIf} $HadSettings == 1
    ${Log} "Keeping the stored settings"
    Return
  ${EndIf}
  ${Log} "Writing the installation defaults"
  ${If} ${FileExists} "$INSTDIR\tabrix-presets.exe"
    ExecWait '"$INSTDIR\tabrix-presets.exe" "$INSTDIR\presets.txt"' $0
    ${If} $0 != 0
    ${OrIf} $FailAt == "presets"
      ${Log} "Step failed: screen-size presets ($0)"
      Call RollBack
    ${EndIf}
  ${EndIf}
  ${If} ${FileExists} "$INSTDIR\tabrix.exe"
    ExecWait '"$INSTDIR\tabrix.exe" /Install' $0
  ${EndIf}
FunctionEnd

Function WriteKeys
  ${Log} "Writing the start and uninstall entries"
  ClearErrors
  WriteRegStr HKLM "${RUN_KEY}" "Tabrix" '"$INSTDIR\tabrix.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKLM "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINST_KEY}" "NoRepair" 1
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKLM "${UNINST_KEY}" "EstimatedSize" $0
  ${If} ${Errors}
  ${OrIf} $FailAt == "keys"
    ${Log} "Step failed: registry keys"
    Call RollBack
  ${EndIf}
FunctionEnd

Section "Install"
  ${Log} "${PRODUCT} ${VERSION} setup (upgrade: $Upgrade)"
  SetOutPath "$INSTDIR"
  StrCpy $ServiceRegistered 0
  StrCpy $ServiceWasRunning 0
  ; The running programs let go of their files first.
  ${If} ${FileExists} "$INSTDIR\tabrix.exe"
    ExecWait '"$INSTDIR\tabrix.exe" /Quit'
  ${EndIf}
  Call ServiceRunning
  Pop $ServiceWasRunning
  Call StopService
  ${If} $Upgrade == 1
    Call KeepPrevious
  ${EndIf}
  Call CopyFiles
  Call RegisterService
  Call WriteDefaults
  Call StartService
  Pop $0
  ${If} $0 != 1
  ${OrIf} $FailAt == "start"
    ${Log} "Step failed: service start"
    Call RollBack
  ${EndIf}
  Call WriteKeys
  ${If} ${FileExists} "$INSTDIR\tabrix.exe"
    ExecWait '"$INSTDIR\tabrix.exe" /Commit'
  ${EndIf}
  RMDir /r "$INSTDIR\previous"
  ${Log} "${PRODUCT} ${VERSION} installed"
SectionEnd

Function un.onInit
  !insertmacro RefuseWithoutAdmin
  SetRegView 64
FunctionEnd

Section "Uninstall"
  ${Log} "Removing ${PRODUCT} from $INSTDIR"
  ${If} ${FileExists} "$INSTDIR\tabrix.exe"
    ExecWait '"$INSTDIR\tabrix.exe" /Quit'
    ExecWait '"$INSTDIR\tabrix.exe" /Uninstall'
  ${EndIf}
  Call un.StopService
  ExecWait '"$INSTDIR\pansvc.exe" -UnInstall' $0
  Call un.WaitServiceGone
  Call un.RemoveProgramFiles
  DeleteRegValue HKLM "${RUN_KEY}" "Tabrix"
  DeleteRegKey HKLM "${UNINST_KEY}"
  ; The settings outlive the programs (a reinstallation finds them) unless asked.
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 "/PURGE" $1
  ${If} ${Errors}
    MessageBox MB_YESNO|MB_ICONQUESTION|MB_DEFBUTTON2 "Also remove the stored settings and calibrations of ${PRODUCT}?" /SD IDNO IDNO keep
  ${EndIf}
  DeleteRegKey HKLM "${SETTINGS_KEY}"
  DeleteRegKey HKCU "${SETTINGS_KEY}"
  DeleteRegKey /ifempty HKLM "${MAKER_KEY}"
  DeleteRegKey /ifempty HKCU "${MAKER_KEY}"
  ${Log} "Stored settings removed"
keep:
  ${Log} "${PRODUCT} removed"
SectionEnd
