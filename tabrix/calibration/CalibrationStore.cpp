/*
 * Keeps the pen calibration of the current screen resolution and the machine-wide screen-size
 * presets, and moves them between the registry, the driver and the panel firmware. LoadPresetTable
 * fills m_presets from the preset key, and FindPresetValues, HasPreset and PublishPresets then
 * look up records whose width and height equal the primary screen's. LoadCalibration fills
 * m_current from a preset or from the user's stored texts, and ApplyCalibration hands m_current to
 * the driver or the firmware and may save it. Snapshot and Restore record and put back both the
 * stored texts and the values in force. The model type picks the path: most methods return early
 * for type 4, and type 3 goes to the firmware only.
 */
#include "tabrix/calibration/CalibrationStore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>

#include "tabrix/driverlink/DriverLink.h"
#include "tabrix/driverlink/ModelEntry.h"

namespace kv {
namespace {

// Subkey names this long or longer are skipped by LoadPresetTable.
constexpr size_t NAME_MAX_CHARS = 260;

// trunc() into 32 bits; values read from the registry may be anything atof accepts, so
// NaN gives 0 and out-of-range values stop at the limits instead of being undefined.
int32_t Trunc32(double v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  if (v <= -2147483648.0) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(std::trunc(v));
}

// 32-bit arithmetic, carried out in 64 bits so that absurd stored values wrap like the
// panel's words instead of overflowing.
int32_t Words32(int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); }

// The order matters: indexes 0 to 3 line up with the defaults in LoadCalibration, the v[] arrays
// here and the value slots of CalibrationSnapshot::m_stored.
const char* const kValueNames[4] = {CCalibrationStore::RATIO_X, CCalibrationStore::RATIO_Y,
                                    CCalibrationStore::OFFSET_X, CCalibrationStore::OFFSET_Y};

}  // namespace

CCalibrationStore::CCalibrationStore(Registry& registry, CalibrationSettings& settings, Display& display,
                                     const DriverLinkContext& link,
                                     FirmwareCalibrationPort* firmware)
    : m_registry(registry), m_settings(settings), m_display(display), m_link(link),
      m_pFirmware(firmware) {}

// Zero when no model is selected, which matches neither firmware type, so such a store takes the
// driver path.
uint32_t CCalibrationStore::ModelType() const {
  const ModelEntry* model = m_link.m_pCurrentModel;
  return model ? model->m_uModelType : 0;
}

// Sizes that do not fit a signed 32-bit int become 0, and FirmwareWords refuses a 0 size.
void CCalibrationStore::ScreenSize(int32_t* width, int32_t* height) {
  uint32_t w = 0, h = 0;
  m_display.PrimaryScreenSize(&w, &h);
  *width = w > 0x7FFFFFFFu ? 0 : static_cast<int32_t>(w);
  *height = h > 0x7FFFFFFFu ? 0 : static_cast<int32_t>(h);
}

std::string CCalibrationStore::PresetKey() const {
  std::string key = CalibrationSettings::PRESET_KEY;
  if (m_link.m_pCurrentModel) key += m_settings.ModelSubkey();
  return key;
}

// For example, 1920 x 1080 gives ModelKey() + "\1920_1080", the same "W_H" form as a preset subkey
// name.
std::string CCalibrationStore::ResolutionKey(int32_t width, int32_t height) const {
  return m_settings.ModelKey() + "\\" + std::to_string(width) + "_" + std::to_string(height);
}

// All four texts must exist and be non-empty in the machine hive, or false comes back and the
// block is left untouched. Each text is cut at its first NUL before the check, and atof turns
// unreadable text into 0.
bool CCalibrationStore::ReadPresetBlock(const std::string& key, CalibrationBlock* block) {
  double v[4];
  for (int i = 0; i < 4; ++i) {
    std::string text;
    if (m_registry.QueryString(RegistryHive::LOCAL_MACHINE, key, kValueNames[i], &text) != 0)
      return false;
    text = text.substr(0, text.find('\0'));
    if (text.empty()) return false;
    v[i] = std::atof(text.c_str());
  }
  block->m_uValid = 1;
  block->m_dRatioX = v[0];
  block->m_dRatioY = v[1];
  block->m_dOffsetX = v[2];
  block->m_dOffsetY = v[3];
  return true;
}

// Rebuilds m_presets from scratch by enumerating the preset key's subkeys by index until
// enumeration fails. Each "W_H" name becomes a record with one block per preset, read from the
// subkey that PresetKeyName gives. Blocks that fail to read stay zeroed and invalid, and a record
// with no valid block is dropped.
void CCalibrationStore::LoadPresetTable() {
  m_presets.Clear();
  const std::string presetKey = PresetKey();
  for (uint32_t index = 0;; ++index) {
    std::string name;
    if (m_registry.EnumSubkey(RegistryHive::LOCAL_MACHINE, presetKey, index, &name) != 0) break;
    if (name.size() >= NAME_MAX_CHARS) continue;  // would not fit the enumeration buffer
    auto record = std::make_unique<PresetRecord>();
    for (CalibrationBlock& b : record->m_aBlock) b = CalibrationBlock{0, 0.0, 0.0, 0.0, 0.0};
    // Without "_" the whole name is the height text after an empty width: it never
    // matches a real screen.
    const size_t sep = name.find('_');
    // For example, "1366_768" gives width 1366 and height 768; atoi yields 0 for text without
    // leading digits.
    record->m_iWidth = sep == std::string::npos ? 0 : std::atoi(name.substr(0, sep).c_str());
    record->m_iHeight = std::atoi(sep == std::string::npos ? name.c_str() : name.c_str() + sep + 1);
    for (int p = 0; p < PRESET_COUNT; ++p) {
      CalibrationBlock block;
      if (ReadPresetBlock(presetKey + "\\" + name + "\\" + PresetKeyName(p), &block))
        record->m_aBlock[p] = block;
    }
    if (record->AnyValid()) m_presets.Append(std::move(record));
  }
}

// Takes the first record, in table order, that has the current screen size and a valid block for
// the preset. When none matches, or the preset is out of range, the result is a
// default-constructed CalibrationValues. The result also goes to m_lastPreset, and values may be
// null.
bool CCalibrationStore::FindPresetValues(ScreenSizePreset preset, CalibrationValues* values) {
  CalibrationValues result;
  if (preset == PRESET_NONE) preset = PRESET_WIDE;
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  if (preset >= 0 && preset < PRESET_COUNT) {
    for (size_t i = 0; i < m_presets.Size(); ++i) {
      const PresetRecord& r = m_presets.At(i);
      if (r.m_iWidth != w || r.m_iHeight != h || r.m_aBlock[preset].m_uValid != 1) continue;
      const CalibrationBlock& b = r.m_aBlock[preset];
      result = {b.m_dRatioX, b.m_dRatioY, b.m_dOffsetX, b.m_dOffsetY};
      break;
    }
  }
  if (values) *values = result;
  m_lastPreset = result;
  return true;
}

// Type 4 never has presets; each HasPreset call reads the screen size again.
bool CCalibrationStore::HasAnyPreset() {
  if (ModelType() == MODEL_TYPE_FIRMWARE_4) return false;
  for (int p = 0; p < PRESET_COUNT; ++p)
    if (HasPreset(p)) return true;
  return false;
}

bool CCalibrationStore::HasPreset(ScreenSizePreset preset) {
  if (ModelType() == MODEL_TYPE_FIRMWARE_4 || preset < 0 || preset >= PRESET_COUNT) return false;
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  for (size_t i = 0; i < m_presets.Size(); ++i) {
    const PresetRecord& r = m_presets.At(i);
    if (r.m_iWidth == w && r.m_iHeight == h && r.m_aBlock[preset].m_uValid == 1) return true;
  }
  return false;
}

// The lowest-numbered preset available for this screen, or PRESET_NONE.
ScreenSizePreset CCalibrationStore::BestPreset() {
  for (int p = 0; p < PRESET_COUNT; ++p)
    if (HasPreset(p)) return p;
  return PRESET_NONE;
}

// Type 4 leaves m_current untouched, and type 3 always uses the preset values whatever usePreset
// says. Otherwise each of the four user texts under the resolution key falls back on its own
// default when empty, so a partly stored calibration mixes stored and default values.
void CCalibrationStore::LoadCalibration(ScreenSizePreset preset, bool usePreset) {
  const uint32_t type = ModelType();
  if (type == MODEL_TYPE_FIRMWARE_4) return;
  if (type == MODEL_TYPE_FIRMWARE_3 || usePreset) {
    FindPresetValues(preset, &m_current);
    return;
  }
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  const std::string key = ResolutionKey(w, h);
  const double defaults[4] = {1.0, 1.0, 0.0, 0.0};
  double v[4];
  for (int i = 0; i < 4; ++i) {
    std::string text = m_settings.ReadString(key, kValueNames[i], "");
    v[i] = text.empty() ? defaults[i] : std::atof(text.c_str());
  }
  m_current = {v[0], v[1], v[2], v[3]};
}

std::string CCalibrationStore::FormatValue(double value) {
  char text[64];
  // Rounding to float first keeps only single precision: 1.23456789 is stored as "1.234568".
  std::snprintf(text, sizeof text, "%f", static_cast<double>(static_cast<float>(value)));
  return text;
}

// Writes m_current for the current screen size whatever the model type, and always reports
// success.
bool CCalibrationStore::SaveCalibration() {
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  const std::string key = ResolutionKey(w, h);
  const double v[4] = {m_current.m_dRatioX, m_current.m_dRatioY, m_current.m_dOffsetX,
                       m_current.m_dOffsetY};
  for (int i = 0; i < 4; ++i) m_settings.WriteString(key, kValueNames[i], FormatValue(v[i]));
  return true;
}

namespace {

constexpr RegistryHive kSnapshotHives[CalibrationSnapshot::HIVES] = {RegistryHive::LOCAL_MACHINE,
                                                                     RegistryHive::CURRENT_USER};

}  // namespace

// Reads every value as it is now, DWORD ones included. A value that cannot be read leaves its slot
// empty, which Restore takes as absent and deletes.
CalibrationSnapshot CCalibrationStore::Snapshot() {
  CalibrationSnapshot s;
  s.m_values = m_current;
  s.m_iScreenSizeMode = m_iScreenSizeMode;
  s.m_iOsdMode = ReadOsdMode();
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  s.m_sKey = ResolutionKey(w, h);
  for (size_t hive = 0; hive < CalibrationSnapshot::HIVES; ++hive) {
    for (size_t i = 0; i < CalibrationSnapshot::VALUES; ++i) {
      RegistryValue value;
      if (m_registry.QueryValue(kSnapshotHives[hive], s.m_sKey, kValueNames[i], &value) == 0)
        s.m_stored[hive][i] = value;
    }
  }
  return s;
}

// Puts back the registry first, then the values in force, then hands them to the driver or the
// firmware. ApplyCalibration(false) is used so that the texts just put back are not overwritten by
// a save.
bool CCalibrationStore::Restore(const CalibrationSnapshot& before) {
  for (size_t hive = 0; hive < CalibrationSnapshot::HIVES; ++hive) {
    for (size_t i = 0; i < CalibrationSnapshot::VALUES; ++i) {
      const auto& value = before.m_stored[hive][i];
      const RegistryHive h = kSnapshotHives[hive];
      if (!value)
        m_registry.DeleteValue(h, before.m_sKey, kValueNames[i]);
      else if (value->m_uType == REG_TYPE_DWORD)
        m_registry.SetDword(h, before.m_sKey, kValueNames[i], value->m_uDword);
      else
        m_registry.SetString(h, before.m_sKey, kValueNames[i], value->m_sText);
    }
  }
  // The OSD mode is written back only when it differs.
  if (ReadOsdMode() != before.m_iOsdMode) WriteOsdMode(before.m_iOsdMode);
  m_current = before.m_values;
  m_iScreenSizeMode = before.m_iScreenSizeMode;
  // The sensor model saves whatever it applies: the store holds the old texts already.
  if (ModelType() == MODEL_TYPE_FIRMWARE_3) {
    const CalibrationValues& c = m_current;
    return WriteFirmwareCalibration(c.m_dRatioX, c.m_dRatioY, c.m_dOffsetX, c.m_dOffsetY);
  }
  return ApplyCalibration(false);
}

// Every preset slot in the shared data is cleared first, so presets of another screen size never
// linger. Then the valid blocks of each record matching the size are copied, a later matching
// record overwriting an earlier one slot by slot. Nothing happens while the shared data is not
// mapped.
void CCalibrationStore::PublishPresets(int32_t width, int32_t height) {
  DriverSharedData& shared = m_link.m_sharedData;
  if (!shared.IsMapped()) return;
  CalibrationBlock cleared;
  cleared.m_uValid = 0;
  cleared.m_dRatioX = cleared.m_dRatioY = cleared.m_dOffsetX = cleared.m_dOffsetY = 0.0;
  for (int p = 0; p < PRESET_COUNT; ++p) shared.SetPresetBlock(p, cleared);
  for (size_t i = 0; i < m_presets.Size(); ++i) {
    const PresetRecord& r = m_presets.At(i);
    if (r.m_iWidth != width || r.m_iHeight != height) continue;
    for (int p = 0; p < PRESET_COUNT; ++p)
      if (r.m_aBlock[p].m_uValid == 1) shared.SetPresetBlock(p, r.m_aBlock[p]);
  }
}

// Type 4 has nothing to do and reports success. Type 3 ignores the firmware write's result and
// returns SaveCalibration's, which is always true. Other models must reach the driver and have it
// accept the values, or false comes back with nothing saved and no presets published. On Windows 7
// or later the firmware also gets the values, with its result ignored.
bool CCalibrationStore::ApplyCalibration(bool save) {
  const uint32_t type = ModelType();
  if (type == MODEL_TYPE_FIRMWARE_4) return true;
  const CalibrationValues c = m_current;
  if (type == MODEL_TYPE_FIRMWARE_3) {
    WriteFirmwareCalibration(c.m_dRatioX, c.m_dRatioY, c.m_dOffsetX, c.m_dOffsetY);
    return SaveCalibration();
  }
  DriverLink link(m_link);
  if (!link.Open() || !link.Ok()) return false;
  if (!link.SetCalibration(c.m_dRatioX, c.m_dRatioY, c.m_dOffsetX, c.m_dOffsetY)) return false;
  if (m_link.m_iOsType >= OS_TYPE_WIN7)
    WriteFirmwareCalibration(c.m_dRatioX, c.m_dRatioY, c.m_dOffsetX, c.m_dOffsetY);
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  PublishPresets(w, h);
  return save ? SaveCalibration() : true;
}

// Loads the preset values into m_current and applies them with a save.
int CCalibrationStore::ApplyScreenSizePreset(ScreenSizePreset preset) {
  if (ModelType() == MODEL_TYPE_FIRMWARE_4) return 1;
  LoadCalibration(preset, true);
  return ApplyCalibration(true) ? 0 : -1;
}

// The detail resolution stored in the settings for the current screen size.
void CCalibrationStore::ReadDetailResolution(uint32_t* width, uint32_t* height) {
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  auto r = m_settings.GetResolution(static_cast<uint32_t>(w), static_cast<uint32_t>(h));
  *width = r.first;
  *height = r.second;
}

// Types 3 and 4 have no driver calibration mode.
void CCalibrationStore::SetCalibrationMode(bool calibrating) {
  const uint32_t type = ModelType();
  if (type == MODEL_TYPE_FIRMWARE_3 || type == MODEL_TYPE_FIRMWARE_4) return;
  DriverLink link(m_link);
  // The link records the mode in the driver state only when the driver took it.
  if (link.Open() && link.Ok()) link.SetCalibrationMode(calibrating);
}

// Ratios are scaled by 1000 and offsets truncated to whole pixels, then each offset is turned into
// a 0..32767 share of a screen side. Unrotated, ratioX 1.0 and offsetX 10 on a 1920-wide screen
// give A = 1000 and C = 10*32767/1920 = 170 by integer division. At 180 degrees the offset is
// taken from the far edge: 1000*1920/1000 - 1920 - 10 = -10, so C = -170. At 90 and 270 the ratios
// swap and the offsets change places.
bool CCalibrationStore::FirmwareWords(double ratioX, double ratioY, double offsetX, double offsetY,
                                      int32_t W, int32_t H, int32_t rotation, int32_t words[4]) {
  if (W <= 0 || H <= 0) return false;
  // Trunc32 keeps NaN and huge ratios from making the conversion undefined.
  const int64_t rx = Trunc32(ratioX * 1000.0), ry = Trunc32(ratioY * 1000.0);
  const int64_t ox = Trunc32(offsetX), oy = Trunc32(offsetY);
  int64_t a, b, c, d;
  switch (rotation) {
    case 90:
      a = ry;
      b = rx;
      // Each product wraps to 32 bits before the division, as Words32 describes.
      c = Words32(oy * 32767) / H;
      d = Words32(Words32(b * W / 1000 - W - ox) * int64_t{32767}) / W;
      break;
    case 180:
      a = rx;
      b = ry;
      c = Words32(Words32(a * W / 1000 - W - ox) * int64_t{32767}) / W;
      d = Words32(Words32(b * H / 1000 - H - oy) * int64_t{32767}) / H;
      break;
    case 270:
      a = ry;
      b = rx;
      c = Words32(Words32(a * H / 1000 - H - oy) * int64_t{32767}) / H;
      d = Words32(ox * 32767) / W;
      break;
    default:
      a = rx;
      b = ry;
      c = Words32(ox * 32767) / W;
      d = Words32(oy * 32767) / H;
      break;
  }
  // The words go out in the order A, C, B, D.
  words[0] = Words32(a);
  words[1] = Words32(c);
  words[2] = Words32(b);
  words[3] = Words32(d);
  return true;
}

// For type 3 with a screen-size mode set, values are made relative to the base preset that
// EstimatePanelPreset finds: ratios are divided by the base ratios, and offsets lose the base
// offset times the new ratio. For example, ratio 1.2 over base 1.0 stays 1.2, and offset 50 with
// base offset 20 becomes 50 - 24 = 26. The words are then sent and read back up to
// FIRMWARE_ATTEMPTS times, comparing only the low 16 bits of each.
bool CCalibrationStore::WriteFirmwareCalibration(double ratioX, double ratioY, double offsetX,
                                                 double offsetY) {
  const uint32_t type = ModelType();
  if (type == MODEL_TYPE_FIRMWARE_4) return true;
  if (!m_pFirmware) return false;
  if (type == MODEL_TYPE_FIRMWARE_3) {
    // Fills m_aDevice and m_aScreen, which EstimatePanelPreset reads next.
    m_pFirmware->GetDevicePosition(m_aDevice);
    m_pFirmware->GetScreenPosition(m_aScreen);
    EstimatePanelPreset();
    if (m_iScreenSizeMode != PRESET_NONE) {
      ratioX = ratioX / m_base.m_dRatioX;
      ratioY = ratioY / m_base.m_dRatioY;
      offsetX = offsetX - m_base.m_dOffsetX * ratioX;
      offsetY = offsetY - m_base.m_dOffsetY * ratioY;
    }
  }
  int32_t w = 0, h = 0;
  ScreenSize(&w, &h);
  int32_t words[4];
  if (!FirmwareWords(ratioX, ratioY, offsetX, offsetY, w, h, m_display.RotationDegrees(), words))
    return false;
  for (int attempt = 0; attempt < FIRMWARE_ATTEMPTS; ++attempt) {
    if (!m_pFirmware->SetCalibrationData(words[0], words[1], words[2], words[3])) continue;
    int32_t back[4] = {};
    if (!m_pFirmware->GetCalibrationData(&back[0], &back[1], &back[2], &back[3])) continue;
    bool same = true;
    for (int i = 0; i < 4; ++i)
      same = same && static_cast<uint16_t>(back[i]) == static_cast<uint16_t>(words[i]);
    if (same) return true;
  }
  return false;
}

// Only for type 3: picks the preset whose mapping best explains the panel's current screen
// positions and keeps its values in m_base. Device edges come from d[0..3]: left = (16384 - d0)*2
// and top = d1*16/9*2, so d1 = 900 gives 3200. Without a record for the detail resolution, only
// the base ratios are set, as screen span over device span, and only when both spans are positive.
void CCalibrationStore::EstimatePanelPreset() {
  if (ModelType() != MODEL_TYPE_FIRMWARE_3) return;
  m_iEstimatedPreset = -1;
  m_base = CalibrationValues{};
  uint32_t dwU = 0, dhU = 0;
  ReadDetailResolution(&dwU, &dhU);
  const int64_t dw = dwU, dh = dhU;
  int32_t W = 0, H = 0;
  ScreenSize(&W, &H);
  int64_t d[8];
  for (int i = 0; i < 4; ++i) {
    d[i] = m_aDevice[i];
    d[i + 4] = m_aScreen[i];
  }
  const int64_t left = (16384 - d[0]) * 2, top = (d[1] * 16) / 9 * 2;
  const int64_t right = d[2] * 2 + 32768, bottom = (d[3] * 16) / 9 * 2;
  const PresetRecord* record = nullptr;
  if (dw <= 0x7FFFFFFF && dh <= 0x7FFFFFFF)
    record = m_presets.Find(static_cast<int32_t>(dw), static_cast<int32_t>(dh));
  if (!record) {
    if (right - left < 1 || bottom - top < 1) return;
    m_base.m_dRatioX = static_cast<double>(d[6] - d[4]) / static_cast<double>(right - left);
    m_base.m_dRatioY = static_cast<double>(d[7] - d[5]) / static_cast<double>(bottom - top);
    return;
  }
  double bestDistance = 0.0;
  for (int p = 0; p < PRESET_COUNT; ++p) {
    const CalibrationBlock& b = record->m_aBlock[p];
    if (b.m_uValid != 1) continue;
    // Offsets move to the 0..65535 scale of the detail resolution. Each screen edge is mapped back
    // through the preset and compared with the device edge, and the distance is the sum of the
    // top-left and bottom-right corner gaps.
    const double tx = b.m_dOffsetX * 65535.0 / static_cast<double>(dw);
    const double ty = b.m_dOffsetY * 65535.0 / static_cast<double>(dh);
    const int64_t lp = Trunc32((d[4] + tx) / b.m_dRatioX), rp = Trunc32((d[6] + tx) / b.m_dRatioX);
    const int64_t tp = Trunc32((d[5] + ty) / b.m_dRatioY), bp = Trunc32((d[7] + ty) / b.m_dRatioY);
    const double dl = static_cast<double>(lp - left), dt = static_cast<double>(tp - top);
    const double dr = static_cast<double>(rp - right), db = static_cast<double>(bp - bottom);
    const double distance = std::sqrt(dl * dl + dt * dt) + std::sqrt(dr * dr + db * db);
    if (std::isnan(distance)) continue;
    // The smallest distance wins; on a tie the earlier preset stays.
    if (m_iEstimatedPreset < 0 || distance < bestDistance) {
      m_iEstimatedPreset = p;
      bestDistance = distance;
    }
  }
  // When no preset gives a valid, non-NaN distance, m_base stays default and the estimate stays
  // -1.
  if (m_iEstimatedPreset < 0) return;
  const CalibrationBlock& b = record->m_aBlock[m_iEstimatedPreset];
  m_base = {b.m_dRatioX, b.m_dRatioY, b.m_dOffsetX, b.m_dOffsetY};
  // Offsets are rescaled from the detail resolution to the screen: 10 at 1920 becomes 10*1280/1920
  // = 6.67 on a 1280-wide screen.
  if (W != dw && dw != 0) m_base.m_dOffsetX = m_base.m_dOffsetX * W / static_cast<double>(dw);
  if (H != dh && dh != 0) m_base.m_dOffsetY = m_base.m_dOffsetY * H / static_cast<double>(dh);
}

}  // namespace kv
