/*
 * Gives the ids that the panel, flash writer and sensor window pass to CStringTable::Get. The
 * trailing comments name the printf-style arguments a text takes, in order.
 */
#pragma once
// String-table ids of the sensor tool's windows (resources/optrim.strings).
#include <cstdint>

namespace kv::optrim_str {

inline constexpr uint32_t ABOUT_ENTRY = 101;
inline constexpr uint32_t UNDEFINED_ERROR = 102;
inline constexpr uint32_t SENSOR_INITIALIZING = 107;
inline constexpr uint32_t SENSOR_NOT_FOUND = 108;
inline constexpr uint32_t DISCONNECTED = 111;
inline constexpr uint32_t CONNECT_FAILED = 126;
inline constexpr uint32_t AXIS_NOT_READY = 127;
inline constexpr uint32_t TITLE_BASIC = 160;
// Open fills this in with (preciseNx + 1) * (preciseNy + 1).
inline constexpr uint32_t TITLE_PRECISE = 161;  // %d: the number of points
inline constexpr uint32_t TOUCH_AND_ENTER = 162;
inline constexpr uint32_t CHECK_COORDINATES = 163;
inline constexpr uint32_t COORDINATE_VALUE = 165;
inline constexpr uint32_t RANGE_TITLE = 168;
inline constexpr uint32_t RANGE_QUESTION = 169;
inline constexpr uint32_t ESC_CANCELS = 170;
inline constexpr uint32_t DELETE_CANCELS = 171;
inline constexpr uint32_t R_RECALIBRATES = 175;
inline constexpr uint32_t POINT_CHECK_ERROR = 176;
inline constexpr uint32_t POINTS_TOO_FAR = 177;
inline constexpr uint32_t TOUCH_CLOSER = 178;
inline constexpr uint32_t CALCULATION_ERROR = 179;
inline constexpr uint32_t ACCEPTED_RELEASE = 182;
inline constexpr uint32_t BUTTON_APPLY = 183;
inline constexpr uint32_t BUTTON_RETRY = 184;
inline constexpr uint32_t BUTTON_CANCEL = 185;
// Used as the caption of every flash and restore box.
inline constexpr uint32_t APP_CAPTION = 186;
inline constexpr uint32_t WRITING_COMPLETE = 902;
// Shared by UPLOAD_FAILED, NOT_WRITTEN and a restore after a mismatch that does not end WRITTEN.
inline constexpr uint32_t WRITING_FAILED = 903;
inline constexpr uint32_t ALREADY_RUNS = 3001;
// Connect logs this when the held device's type has no message in the sensor window's table.
inline constexpr uint32_t UNDEFINED_SENSOR = 3002;
// Asked with a warning icon and Yes/No buttons; any answer but Yes cancels the write.
inline constexpr uint32_t FLASH_QUESTION = 3003;
inline constexpr uint32_t COORDINATES = 3004;        // %5d, %5d
inline constexpr uint32_t AUTO_CONFIRM = 3005;       // %.1f
inline constexpr uint32_t BUTTON_CONNECT = 3010;
inline constexpr uint32_t BUTTON_DISCONNECT = 3011;
inline constexpr uint32_t BUTTON_CALIBRATION = 3012;
inline constexpr uint32_t BUTTON_ADJUST = 3013;
inline constexpr uint32_t BUTTON_CLEAR = 3014;
inline constexpr uint32_t BUTTON_EXIT = 3015;
inline constexpr uint32_t AUTO_EXIT_OFF = 3016;
inline constexpr uint32_t BUTTON_PRECISE = 3017;
inline constexpr uint32_t BUTTON_BASIC = 3018;
inline constexpr uint32_t BUTTON_FLASH = 3019;
inline constexpr uint32_t PROGRAM_NAME = 3020;
inline constexpr uint32_t ABOUT_VERSION = 3021;  // %s: the version
inline constexpr uint32_t SCREEN_TITLE = 3022;
inline constexpr uint32_t SENSOR_WINDOW_TITLE = 3023;
inline constexpr uint32_t PANEL_TITLE = 3024;
// Shown for NO_BACKUP with the folder, since no file was made.
inline constexpr uint32_t BACKUP_FAILED = 3030;      // %s: the backup folder
inline constexpr uint32_t READBACK_FAILED = 3031;    // %s: the backup file
// This box alone is asked with Yes/No buttons, and Yes restores the backup named in it.
inline constexpr uint32_t READBACK_MISMATCH = 3032;  // %s: the backup file
inline constexpr uint32_t RESTORE_DONE = 3033;
inline constexpr uint32_t FLASH_PROGRESS = 3034;
// RestoreBackup passes the path first and one of the BACKUP_ reasons below second.
inline constexpr uint32_t RESTORE_REFUSED = 3035;    // %s: the file, then the reason
inline constexpr uint32_t BACKUP_TRUNCATED = 3036;
inline constexpr uint32_t BACKUP_NOT_A_BACKUP = 3037;
inline constexpr uint32_t BACKUP_WRONG_MODEL = 3038;
// Also the reason for BAD_VERSION, BAD_SIZE and BAD_CHECKSUM, which have no id of their own.
inline constexpr uint32_t BACKUP_DAMAGED = 3039;
inline constexpr uint32_t BACKUP_UNREADABLE = 3040;
inline constexpr uint32_t ACCURACY_TITLE = 3041;
inline constexpr uint32_t ACCURACY_LEGEND = 3042;    // %.1f before, %.1f after (worst, pixels)
inline constexpr uint32_t ACCURACY_SAVE_KEY = 3043;
inline constexpr uint32_t ACCURACY_SAVED = 3044;     // %s: the picture file
inline constexpr uint32_t ACCURACY_NOT_SAVED = 3045; // %s: the folder

}  // namespace kv::optrim_str
