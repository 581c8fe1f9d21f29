#pragma once
// The flash write's wait as a progress window above its owner. Between steps it lets the
// window system repaint, but takes no user input: nothing can start a second write.
#include <QPointer>
#include <QProgressDialog>
#include <QWidget>

#include "optrim/ui/FlashWriter.h"
#include "resources/StringTable.h"

namespace kv {

class CQtFlashProgress final : public FlashProgress {
 public:
  CQtFlashProgress(QWidget* owner, const CStringTable& strings);
  ~CQtFlashProgress() override;

  void Show(uint32_t doneMs, uint32_t totalMs) override;
  void Hide() override;

 private:
  QPointer<QWidget> m_pOwner;
  QString m_sText;
  QString m_sTitle;
  QProgressDialog* m_pDialog = nullptr;
};

}  // namespace kv
