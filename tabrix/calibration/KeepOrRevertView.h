#pragma once
// What the keep-or-revert question asks of its window: a small always-on-top box with the
// countdown text, Keep and Revert; the view ticks the logic while it shows. The Qt view
// implements it; tests record the calls.
#include <string>

namespace kv {

class KeepOrRevertView {
 public:
  virtual ~KeepOrRevertView() = default;
  virtual void Show(const std::string& text) = 0;
  virtual void SetText(const std::string& text) = 0;
  virtual void Close() = 0;
};

}  // namespace kv
