#pragma once
// Message boxes of the sensor tool as modal QMessageBox dialogs, each owned by the window
// that asks (transient for it and kept above it, also above an always-on-top screen).
#include <QMessageBox>
#include <QWidget>
#include <functional>
#include <string>

#include "optrim/ui/MessageBoxHost.h"

namespace kv {

class CQtMessageBoxHost final : public MessageBoxHost {
 public:
  using Trace = std::function<void(const std::string&)>;
  explicit CQtMessageBoxHost(QWidget* parent = nullptr, Trace trace = {})
      : m_pParent(parent), m_trace(std::move(trace)) {}
  MsgAnswer Show(const std::string& caption, const std::string& text, MsgIcon icon,
                 MsgButtons buttons) override;
  MsgAnswer ShowOwned(uintptr_t owner, const std::string& caption, const std::string& text,
                      MsgIcon icon, MsgButtons buttons) override;
  static uintptr_t Handle(QWidget* window) { return reinterpret_cast<uintptr_t>(window); }

 private:
  MsgAnswer ShowOver(QWidget* owner, const std::string& caption, const std::string& text,
                     MsgIcon icon, MsgButtons buttons);
  void TraceButtons(const QMessageBox& box) const;

  QWidget* m_pParent;
  Trace m_trace;
};

}  // namespace kv
