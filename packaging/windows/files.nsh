; The files of the program folder. The programs come from the cross build's stage folder;
; the ones a build does not make yet are left out. The three ini files are the
; administrator's to edit: an upgrade keeps the ones in place.
!macro OptionalFile name
  !if /FileExists "${STAGE}\${name}"
    File "${STAGE}\${name}"
  !endif
!macroend

!macro InstallProgramFiles
  !insertmacro WaitProgramsReleased
  SetOutPath "$INSTDIR"
  File "${STAGE}\pansvc.exe"
  !insertmacro OptionalFile "tabrix.exe"
  !insertmacro OptionalFile "tabrix-presets.exe"
  !insertmacro OptionalFile "presets.txt"
  File "${STAGE}\*.dll"
  SetOverwrite off
  File "${STAGE}\model.ini"
  File "${STAGE}\language.ini"
  File "${STAGE}\Tabrix.ini"
  SetOverwrite on
  !if /FileExists "${STAGE}\VT-R800A\Optrim.exe"
    SetOutPath "$INSTDIR\VT-R800A"
    File "${STAGE}\VT-R800A\Optrim.exe"
    SetOutPath "$INSTDIR"
  !endif
!macroend

; A program that was just told to end (the service reported stopped, tabrix /Quit) still
; holds its file until its process is gone, which on a busy machine takes a while: waits up
; to 60 s until the file can be written.
!macro WaitProgramReleased file
  StrCpy $R9 0
  ${Do}
    ${IfNot} ${FileExists} "${file}"
      ${Break}
    ${EndIf}
    ClearErrors
    FileOpen $R8 "${file}" a
    ${IfNot} ${Errors}
    ${AndIf} $R8 != ""
      FileClose $R8
      ${Break}
    ${EndIf}
    ${If} $R9 >= 240
      ${Log} "Still in use: ${file}"
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $R9 $R9 + 1
  ${Loop}
!macroend

!macro WaitProgramsReleased
  !insertmacro WaitProgramReleased "$INSTDIR\pansvc.exe"
  !insertmacro WaitProgramReleased "$INSTDIR\tabrix.exe"
  !insertmacro WaitProgramReleased "$INSTDIR\VT-R800A\Optrim.exe"
!macroend

!macro DeleteProgram file
  !insertmacro WaitProgramReleased "${file}"
  Delete "${file}"
!macroend

; The programs and modules this setup puts in place, and the ini files beside them.
!macro RemoveFiles
  !insertmacro DeleteProgram "$INSTDIR\pansvc.exe"
  !insertmacro DeleteProgram "$INSTDIR\tabrix.exe"
  Delete "$INSTDIR\tabrix-presets.exe"
  Delete "$INSTDIR\presets.txt"
  Delete "$INSTDIR\*.dll"
  Delete "$INSTDIR\model.ini"
  Delete "$INSTDIR\language.ini"
  Delete "$INSTDIR\Tabrix.ini"
  !insertmacro DeleteProgram "$INSTDIR\VT-R800A\Optrim.exe"
  RMDir "$INSTDIR\VT-R800A"
!macroend

; The emptied program folder, and the maker's folder if nothing else is in it. A folder
; that is a process's working directory cannot go: this one's, and that of a program just
; ended whose process has not quite gone yet (asked again for up to 10 s).
!macro RemoveFolder
  SetOutPath "$TEMP"
  StrCpy $R9 0
  ${Do}
    RMDir "$INSTDIR"
    ${IfNot} ${FileExists} "$INSTDIR\*.*"
    ${OrIf} $R9 >= 40
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $R9 $R9 + 1
  ${Loop}
  RMDir "$INSTDIR\.."
!macroend

Function RemoveProgramFiles
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro RemoveFolder
FunctionEnd

Function un.RemoveProgramFiles
  !insertmacro RemoveFiles
  Delete "$INSTDIR\uninstall.exe"
  !insertmacro RemoveFolder
FunctionEnd

; Before an upgrade's copy: the previous programs, to put back if a later step fails.
Function KeepPrevious
  RMDir /r "$INSTDIR\previous"
  CreateDirectory "$INSTDIR\previous\VT-R800A"
  CopyFiles /SILENT "$INSTDIR\*.exe" "$INSTDIR\previous"
  CopyFiles /SILENT "$INSTDIR\*.dll" "$INSTDIR\previous"
  CopyFiles /SILENT "$INSTDIR\VT-R800A\*.exe" "$INSTDIR\previous\VT-R800A"
FunctionEnd

Function RestorePrevious
  !insertmacro WaitProgramsReleased
  ${If} ${FileExists} "$INSTDIR\previous\pansvc.exe"
    CopyFiles /SILENT "$INSTDIR\previous\*.*" "$INSTDIR"
  ${EndIf}
  RMDir /r "$INSTDIR\previous"
FunctionEnd
