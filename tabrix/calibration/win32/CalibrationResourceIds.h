#pragma once
// Dialog and control ids of the calibration area's Win32 views, shared by Calibration.rc
// and the views (and by a language module that brings its own templates).
// The ids other pen tools and older language modules know keep their numbers.
#define IDD_CALIB_SELECT 135
#define IDD_CALIB_HOTKEY 182
#define IDD_CALIB_AUTOSET 210
#define IDD_CHANGE_DISPLAY 214
// Ours: the keep-or-revert box and the list of kept calibrations.
#define IDD_KEEP_OR_REVERT 350
#define IDD_PREVIOUS_CALIBRATIONS 351

// The selection dialog.
#define IDC_KIND_SIMPLE 1003
#define IDC_KIND_ADVANCED 1004
#define IDC_OPTION_1 1005
#define IDC_OPTION_2 1006
#define IDC_PRESET_WIDE 1007
#define IDC_PRESET_NORMAL 1008
#define IDC_PRESET_DOT 1009
#define IDC_SIZE_GROUP 1015
#define IDC_OPTION_GROUP 1016
#define IDC_RESOLUTION 1033
#define IDC_SIMPLE_TEXT_1 1046
#define IDC_SIMPLE_TEXT_2 1047
#define IDC_SIMPLE_TEXT_3 1048
#define IDC_SELECT_KEY 1084
#define IDC_EASY_KEY 1085
#define IDC_RESOLUTION_GROUP 1086
#define IDC_HOT_KEY_GROUP 1087
#define IDC_CALIBRATION_LABEL 1088
#define IDC_EASY_CHANGE_LABEL 1089
#define IDC_PREVIOUS 1090
#define IDC_APPLY 3

// The hot key dialog.
#define IDC_KEY_PREFIX 1055
#define IDC_KEY_LIST 1056

// The auto-set label.
#define IDC_AUTOSET_TEXT 1116

// The resolution notice.
#define IDC_NOTICE_TEXT 1126
#define IDC_NOTICE_ICON 1127

// The keep-or-revert box.
#define IDC_KEEP_TEXT 1140

// The list of kept calibrations.
#define IDC_PREVIOUS_LIST 1150
#define IDC_PREVIOUS_EMPTY 1151
#define IDC_RESTORE 1152
