/*
 * Keeps the edit text and the slider of the range page in step. The edit text is what the preview
 * and OK use, and the slider follows its clamped value. Initialise loads the policy lock and the
 * stored range into both.
 */
#include "tabrix/ui/DblClickSetPage.h"

#include "tabrix/settings/MachinePolicy.h"

namespace kv {

// Example: "123" reads as 123, and "1234" stays at 123. The largest result is 649, so the value
// never overflows.
int32_t CDblClickSetPage::EditValue(const std::string& text) {
  int32_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return 0;
    // Past the range the exact number no longer matters; it must not overflow.
    if (value <= MAX_PIXELS) value = value * 10 + (c - '0');
  }
  return value;
}

int32_t CDblClickSetPage::Clamp(int32_t value) {
  if (value < MIN_PIXELS) return MIN_PIXELS;
  if (value > MAX_PIXELS) return MAX_PIXELS;
  return value;
}

void CDblClickSetPage::Initialise() {
  m_bLocked = CMachinePolicy::Load(m_settings.Hives()).IsLocked("DblClick");
  const uint32_t stored = m_settings.GetDblClick();
  // A stored value above 64 becomes 64 before the cast, so a huge unsigned value cannot turn
  // negative.
  const int32_t value = stored > static_cast<uint32_t>(MAX_PIXELS)
                            ? MAX_PIXELS
                            : Clamp(static_cast<int32_t>(stored));
  m_sEdit = std::to_string(value);
  m_iSlider = value;
}

bool CDblClickSetPage::OnEditChanged(const std::string& text) {
  m_sEdit = text;
  const int32_t value = EditValue(text);
  m_iSlider = Clamp(value);
  // Example: "70" moves the slider to 64, rewrites the box as "64" and returns true. "5" moves the
  // slider to 8 and leaves "5" in the box.
  if (value <= MAX_PIXELS) return false;
  m_sEdit = std::to_string(MAX_PIXELS);
  return true;
}

// Example: "5" or an empty box becomes "8".
void CDblClickSetPage::OnEditKillFocus() { m_sEdit = std::to_string(PreviewDiameter()); }

void CDblClickSetPage::OnSlider(int32_t position) {
  m_iSlider = Clamp(position);
  m_sEdit = std::to_string(m_iSlider);
}

void CDblClickSetPage::OnDefault() { OnSlider(DEFAULT_PIXELS); }

void CDblClickSetPage::OnOk() {
  if (!m_bSingleTouch || m_bLocked) return;
  m_settings.SetDblClick(static_cast<uint32_t>(PreviewDiameter()));
}

}  // namespace kv
