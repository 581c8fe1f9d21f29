/*
 * Decode checks a report's pointer, length and id, then branches on byte 1: answer types store
 * their fields and set their valid flag, self-test records collect until the end marker, and pen
 * reports go to the touch handler, whose actions come back in the Result. The caller clears an
 * answer before its request and checks Valid after the worker signals it. m_bComplete tells the
 * worker whether the report ends a wait; touch-state reports and self-test records other than the
 * marker do not.
 */
#include "tabrix/firmware/FirmwareReportDecoder.h"

#include <algorithm>

#include "common/LittleEndian.h"
#include "common/PanelFirmwareCodes.h"

namespace kv {

CFirmwareReportDecoder::CFirmwareReportDecoder(CTouchReportHandler& touch) : m_touch(touch) {
  // The table is sized once, so records are copied into existing slots and Clear only resets the
  // count.
  m_checkData.resize(MAX_CHECK_RECORDS);
}

// Four 16-bit words read with ReadU16 at PANEL_AT_DATA plus 0, 2, 4 and 6.
std::array<uint16_t, 4> CFirmwareReportDecoder::Words(const uint8_t* r) {
  std::array<uint16_t, 4> w;
  for (size_t i = 0; i < w.size(); ++i) w[i] = ReadU16(r + PANEL_AT_DATA + 2 * i);
  return w;
}

// One record per report; only the end marker completes the answer. Records past what the
// table holds are counted, not kept, so that the end marker still ends the answer.
bool CFirmwareReportDecoder::CheckData(const uint8_t* r, bool checkDataRequest) {
  // Outside a self-test request these reports are neither stored nor complete.
  if (!checkDataRequest) return false;
  // The end marker is both leading data bytes equal to PANEL_CHECK_DATA_END; it is not stored.
  if (r[PANEL_AT_DATA] == PANEL_CHECK_DATA_END && r[PANEL_AT_DATA + 1] == PANEL_CHECK_DATA_END) {
    m_bCheckComplete = true;
    return true;
  }
  // With all 1280 slots filled, record 1281 and every later one only raises the unread count.
  if (m_uCheckCount >= MAX_CHECK_RECORDS) {
    ++m_uCheckUnread;
    return false;
  }
  std::copy(r, r + PANEL_ANSWER_BYTES, m_checkData[m_uCheckCount].begin());
  ++m_uCheckCount;
  return false;
}

CFirmwareReportDecoder::Result CFirmwareReportDecoder::Decode(
    const uint8_t* r, size_t length, bool checkDataRequest,
    const CTouchReportHandler::LinkState& link) {
  Result result;
  // A null, short or foreign report returns the default Result: not complete, no touch answer, no
  // actions.
  if (r == nullptr || length < PANEL_ANSWER_BYTES || r[0] != PANEL_REPORT_ID) return result;
  CTouchReportHandler::Report report;
  // The touch handler works on its own copy of the report's leading bytes.
  std::copy(r, r + report.size(), report.begin());
  result.m_bComplete = true;  // every answer type but two ends a wait
  switch (r[1]) {
    case PANEL_ANSWER_DIP_SW:
      m_uDip = r[PANEL_AT_DIP];
      m_bDipValid = true;
      break;
    case PANEL_ANSWER_CHECK_DATA:
      result.m_bComplete = CheckData(r, checkDataRequest);
      break;
    case PANEL_ANSWER_TOUCH_STATE:
      m_touch.TouchState(report, &result.m_actions);
      result.m_bComplete = false;
      break;
    case PANEL_ANSWER_TOUCH_POSITION:
      m_touch.TouchPosition(report, link, &result.m_actions);
      result.m_bTouchAnswered = true;
      break;
    case PANEL_ANSWER_CHECK_SUM:
      m_uCheckSum = ReadU16(r + PANEL_AT_CHECK_SUM);
      // The flag is 1 when the panel's flag byte is zero, and 0 for any other value.
      m_uCheckSumFlag = r[PANEL_AT_CHECK_SUM_FLAG] == 0 ? 1 : 0;
      // Three bytes, most significant first: 0x01, 0x02, 0x03 gives 65536 + 512 + 3 = 66051.
      m_uVersion = static_cast<uint32_t>(r[PANEL_AT_VERSION]) * 65536 +
                   static_cast<uint32_t>(r[PANEL_AT_VERSION + 1]) * 256 + r[PANEL_AT_VERSION + 2];
      m_bSumValid = true;
      break;
    case PANEL_ANSWER_TOUCH_PRESENCE:
      // A presence report counts as the touch answer only when the handler says so.
      result.m_bTouchAnswered = m_touch.TouchPresence(report, link, &result.m_actions);
      break;
    case PANEL_ANSWER_COMPATIBLE_MODE:
      m_bCompatValid = true;
      break;
    case PANEL_ANSWER_CALIBRATION:
      m_aCalib = Words(r);
      m_bCalibValid = true;
      break;
    case PANEL_ANSWER_BUTTON:
      m_touch.Button(report, &result.m_actions);
      break;
    case PANEL_ANSWER_DEVICE_POSITION:
      // For example, a first word of 0xFFFE becomes 0x0001, while 0x7FFE is kept as it is.
      m_aDevicePos = Words(r);
      // The panel sends the first and third word inverted when their top bit is set.
      for (size_t i : {0u, 2u})
        if ((m_aDevicePos[i] & 0x8000) != 0) m_aDevicePos[i] ^= 0xFFFF;
      m_bDevPosValid = true;
      break;
    case PANEL_ANSWER_SCREEN_POSITION:
      m_aScreenPos = Words(r);
      m_bScrPosValid = true;
      break;
    default:
      break;  // unknown answers still end a wait; the caller sees its own flag unset
  }
  return result;
}

// NONE is always valid, so a write-only command never waits on an answer; CHECK turns valid only
// at the end marker.
bool CFirmwareReportDecoder::Valid(Answer a) const {
  switch (a) {
    case Answer::DIP: return m_bDipValid;
    case Answer::CHECK: return m_bCheckComplete;
    case Answer::SUM: return m_bSumValid;
    case Answer::COMPAT: return m_bCompatValid;
    case Answer::CALIB: return m_bCalibValid;
    case Answer::DEVPOS: return m_bDevPosValid;
    case Answer::SCRPOS: return m_bScrPosValid;
    case Answer::NONE: return true;
  }
  return true;
}

void CFirmwareReportDecoder::Clear(Answer a) {
  switch (a) {
    case Answer::DIP: m_bDipValid = false; return;
    // Resetting both counters makes the next self-test fill the table from slot 0.
    case Answer::CHECK:
      m_bCheckComplete = false;
      m_uCheckCount = 0;
      m_uCheckUnread = 0;
      return;
    case Answer::SUM: m_bSumValid = false; return;
    case Answer::COMPAT: m_bCompatValid = false; return;
    case Answer::CALIB: m_bCalibValid = false; return;
    case Answer::DEVPOS: m_bDevPosValid = false; return;
    case Answer::SCRPOS: m_bScrPosValid = false; return;
    case Answer::NONE: return;
  }
}

}  // namespace kv
