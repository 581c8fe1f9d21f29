#pragma once
// Dialog and control ids of the service-mode dialogs and the screen-saver question
// (Firmware.rc). The service-mode controls carry the ids the program has always used;
// labels nothing else addresses take ids from 1400 up.

#define IDD_SERVICE_MODE 200
#define IDD_SERVICE_MODE2 260
#define IDD_ASK_RELEASE_PASSWORD 400

// Service mode (driver models).
#define IDC_SM_SELF_TEST 1110
#define IDC_SM_BOARDS 1111
#define IDC_SM_POINTS 1117
#define IDC_SM_VERSION 1123
#define IDC_SM_VERDICT 1124
#define IDC_SM_CHECKSUM 1125
#define IDC_SM_SERVICE_GROUP 1400
#define IDC_SM_LED 1401
#define IDC_SM_SENSOR 1402
#define IDC_SM_FIRMWARE_GROUP 1403
#define IDC_SM_VERSION_LABEL 1404
#define IDC_SM_CHECKSUM_LABEL 1405
#define IDC_SM_USE_MOUSE 1406

// Service mode (firmware-managed models).
#define IDC_SM2_USB 1146
#define IDC_SM2_VERSION 1147
#define IDC_SM2_VERDICT 1148
#define IDC_SM2_CHECKSUM 1149
#define IDC_SM2_GROUP 1410
#define IDC_SM2_USB_LABEL 1411
#define IDC_SM2_VERSION_LABEL 1412
#define IDC_SM2_CHECKSUM_LABEL 1413

// The screen-saver question.
#define IDC_ASK_ICON 1420
#define IDC_ASK_FIRST 1421
#define IDC_ASK_SECOND 1422
#define IDC_ASK_CHECK 1423
