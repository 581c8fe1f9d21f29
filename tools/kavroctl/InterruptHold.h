#pragma once
// Holds back Ctrl+C and termination requests while kavroctl has the tray program's panel
// port on loan: ended in between, it would leave the release request set and the tray
// program without its panel until it restarts. What arrived meanwhile takes effect once
// the hold ends (the loan given back). One source per OS.
namespace kv {

class CInterruptHold {
 public:
  CInterruptHold();
  ~CInterruptHold();
  CInterruptHold(const CInterruptHold&) = delete;
  CInterruptHold& operator=(const CInterruptHold&) = delete;

 private:
  bool m_bHeld = false;
};

}  // namespace kv
