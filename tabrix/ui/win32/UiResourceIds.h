#pragma once
// Dialog and control ids of the settings screens' templates (Screens.rc). The pages' and
// the test display's own control ids are the ones the program has always used; labels
// that nothing else addresses take ids from 1300 up.

// Dialogs.
#define IDD_DBLCLICK_RANGE 133
#define IDD_STATUS_DISP 134
#define IDD_OPERATION 137
#define IDD_DBLCLICK_SPEED 138

// Shared by the pages.
#define IDC_DEFAULT 1030
#define IDC_SLIDER 1028

// Double-click range page.
#define IDC_RANGE_EDIT 1001
#define IDC_RANGE_PREVIEW 1002
#define IDC_RANGE_TITLE 1300
#define IDC_RANGE_SMALL 1301
#define IDC_RANGE_LARGE 1302
#define IDC_RANGE_PIXELS 1303
#define IDC_RANGE_PREVIEW_TITLE 1304

// Double-click speed page.
#define IDC_SPEED_AUTO 1039
#define IDC_SPEED_TEST 1040
#define IDC_SPEED_AUTO_TITLE 1310
#define IDC_SPEED_AUTO_HELP 1311
#define IDC_SPEED_TITLE 1312
#define IDC_SPEED_SLOW 1313
#define IDC_SPEED_FAST 1314
#define IDC_SPEED_TEST_TITLE 1315
#define IDC_SPEED_TEST_HELP 1316

// Operation page: the lists carry their ids, each label the list's id + 200.
#define IDC_OP_INPUT 1121
#define IDC_OP_BUTTON1 1122
#define IDC_OP_BUTTON2 1123
#define IDC_OP_REGION 1124
#define IDC_OP_CALIB_DISP 1125
#define IDC_OP_HTML 1126
#define IDC_OP_TOUCH 1127
#define IDC_OP_LABEL_OFFSET 200
#define IDC_OP_DESCRIPTION 1145
#define IDC_OP_CLICK_SLIDER 1077
#define IDC_OP_NARROW 1078
#define IDC_OP_WIDE 1079
#define IDC_OP_RECOMMENDED 1080

// Test information display.
#define IDC_STATUS_SERVICE 1112
#define IDC_STATUS_SET 1045
#define IDC_STATUS_DEBUG 1058
#define IDC_STATUS_DRIVER_GROUP 1320
#define IDC_STATUS_LABEL_FIRST 1321  /* Model ... Function Button 2: 1321-1326 */
#define IDC_STATUS_FIELD_FIRST 1330  /* value fields in the view's field order: 1330-1342 */
#define IDC_STATUS_BUTTON_STATE 1350
#define IDC_STATUS_L 1351            /* L, B1, B2: 1351-1353 */
#define IDC_STATUS_MOUSE 1354
#define IDC_STATUS_ROTATION 1355
#define IDC_STATUS_SYSTEM_GROUP 1356
#define IDC_STATUS_IP 1357
#define IDC_STATUS_NAME 1358
#define IDC_STATUS_ADDRESSES 1359
#define IDC_STATUS_NAMES 1360
#define IDC_STATUS_DBL_D 1361
#define IDC_STATUS_DBL_T 1362
#define IDC_STATUS_MANUAL 1363
#define IDC_STATUS_MANUAL_LABEL 1364 /* X-Pos, X-Start, Y-Pos, Y-Start: 1364-1367 */
#define IDC_STATUS_MANUAL_EDIT 1368  /* their fields: 1368-1371 */
