; The service around the copy: asked through the service control manager's own tools, so
; that setup waits for the state the manager reports rather than for a fixed time.
!include WordFunc.nsh

!define SERVICE_WAIT_STEPS 120   ; 120 x 250 ms: a stop or start that takes longer failed

!macro ServiceFunctions un
  ; Pushes 1 when "sc query" reports the service in the given state, else 0.
  Function ${un}ServiceIn
    Exch $R0
    Push $R1
    Push $R2
    nsExec::ExecToStack '"$SYSDIR\sc.exe" query ${SERVICE}'
    Pop $R1
    Pop $R2
    ${If} $R1 != 0
      StrCpy $R0 0
    ${Else}
      ClearErrors
      ${${un}WordFind} "$R2" "$R0" "E#" $R1
      ${If} ${Errors}
        StrCpy $R0 0
      ${Else}
        StrCpy $R0 1
      ${EndIf}
    ${EndIf}
    Pop $R2
    Pop $R1
    Exch $R0
  FunctionEnd

  Function ${un}ServiceRunning
    Push "RUNNING"
    Call ${un}ServiceIn
  FunctionEnd

  ; Stops the service when it runs and waits until the manager reports it stopped.
  Function ${un}StopService
    Push $R0
    Push $R1
    Call ${un}ServiceRunning
    Pop $R0
    ${If} $R0 == 1
      ${Log} "Stopping the ${SERVICE} service"
      nsExec::ExecToLog '"$SYSDIR\net.exe" stop ${SERVICE}'
      Pop $R0
      StrCpy $R1 0
      ${Do}
        Push "STOPPED"
        Call ${un}ServiceIn
        Pop $R0
        ${If} $R0 == 1
          ${Break}
        ${EndIf}
        Call ${un}ServiceExists
        Pop $R0
        ${If} $R0 == 0
        ${OrIf} $R1 >= ${SERVICE_WAIT_STEPS}
          ${Break}
        ${EndIf}
        Sleep 250
        IntOp $R1 $R1 + 1
      ${Loop}
    ${EndIf}
    Pop $R1
    Pop $R0
  FunctionEnd

  ; Pushes 1 while the manager knows the service, 0 once it is gone.
  Function ${un}ServiceExists
    Push $R0
    Push $R1
    nsExec::ExecToStack '"$SYSDIR\sc.exe" query ${SERVICE}'
    Pop $R0
    Pop $R1
    ${If} $R0 == 0
      StrCpy $R0 1
    ${Else}
      StrCpy $R0 0
    ${EndIf}
    Pop $R1
    Exch $R0
  FunctionEnd
!macroend
!insertmacro ServiceFunctions ""
!insertmacro ServiceFunctions "un."

; Starts the service and pushes 1 once the manager reports it running, else 0. A manager
; still busy with the services of its own start refuses a start for a while: asked again
; every 2 s until the wait is over.
Function StartService
  Push $R0
  Push $R1
  ${Log} "Starting the ${SERVICE} service"
  StrCpy $R1 0
  ${Do}
    IntOp $R0 $R1 % 8
    ${If} $R0 == 0
      nsExec::ExecToLog '"$SYSDIR\net.exe" start ${SERVICE}'
      Pop $R0
    ${EndIf}
    Call ServiceRunning
    Pop $R0
    ${If} $R0 == 1
    ${OrIf} $R1 >= ${SERVICE_WAIT_STEPS}
      ${Break}
    ${EndIf}
    Sleep 250
    IntOp $R1 $R1 + 1
  ${Loop}
  Pop $R1
  Exch $R0
FunctionEnd

!macro WaitServiceGone un
  ; Waits until the removed service is gone from the manager's list.
  Function ${un}WaitServiceGone
    Push $R0
    Push $R1
    StrCpy $R1 0
    ${Do}
      Call ${un}ServiceExists
      Pop $R0
      ${If} $R0 == 0
      ${OrIf} $R1 >= ${SERVICE_WAIT_STEPS}
        ${Break}
      ${EndIf}
      Sleep 250
      IntOp $R1 $R1 + 1
    ${Loop}
    Pop $R1
    Pop $R0
  FunctionEnd
!macroend
!insertmacro WaitServiceGone ""
!insertmacro WaitServiceGone "un."
