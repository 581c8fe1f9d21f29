#pragma once
// A caption under one position of a slider ("(Recommended)" under the default): the text
// sits centred under the handle as it stands at that value, kept inside the caption's row.
#include <QLabel>

class QSlider;

namespace kv {

class CSliderMark : public QLabel {
  Q_OBJECT
 public:
  CSliderMark(const QString& text, QSlider* slider, int value, QWidget* parent);
  // Where the text is drawn, in the caption's own coordinates.
  QRect TextRect() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QSlider* m_pSlider;
  int m_iValue;
};

}  // namespace kv
