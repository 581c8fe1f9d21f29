#pragma once
// Dialog and control ids of optrim.exe's windows, shared by Optrim.rc and the views.
// Plain #defines: windres reads this file too.

#define IDD_SENSOR_WINDOW 102
#define IDD_MAIN 104
#define IDD_SETTING_PANEL 150
#define IDD_CAL_SCREEN 151
#define IDD_TOUCH_POINT 152
#define IDD_INSTRUCTION_PANEL 162
#define IDD_FLASH_PROGRESS 510

// The sensor window.
#define IDC_EXIT 1004
#define IDC_LOG 1005
#define IDC_CLEAR 1006
#define IDC_DISCONNECT 1008
#define IDC_ADJUST 1010
#define IDC_CALIBRATION 1013
#define IDC_CONNECT 1015
#define IDC_AUTO_EXIT_OFF 1060
#define IDC_DEBUG_1155 1155

// The calibration panel.
#define IDC_PRECISE 1122
#define IDC_BASIC 1123
#define IDC_WRITE_FLASH 1145

// The instruction panel's buttons (Y, R, Esc) and the flash wait's bar.
#define IDC_PANEL_APPLY 1201
#define IDC_PANEL_RETRY 1202
#define IDC_PANEL_CANCEL 1203
#define IDC_FLASH_TEXT 1210
#define IDC_FLASH_BAR 1211

// The about entry of the sensor window's system menu (a multiple of 16, as the system
// menu wants).
#define IDM_ABOUT 0x0010
