#pragma once
// Dialog and control ids of the tray program's own windows (the about box).
#define IDD_TABRIX_ABOUT 300
#define IDC_ABOUT_ICON 301
#define IDC_ABOUT_COPYRIGHT 1113
#define IDC_ABOUT_VERSION 1114
