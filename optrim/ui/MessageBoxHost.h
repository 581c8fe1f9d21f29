#pragma once
// Message boxes as the windows' logic asks for them. The view answers with a real box;
// tests hand in a host that records the question and gives the next answer.
#include <cstdint>
#include <string>

namespace kv {

enum MsgIcon { MSG_ICON_INFORMATION, MSG_ICON_WARNING, MSG_ICON_ERROR, MSG_ICON_QUESTION };
enum MsgButtons { MSG_BUTTONS_OK, MSG_BUTTONS_YES_NO };
enum MsgAnswer { MSG_ANSWER_OK, MSG_ANSWER_YES, MSG_ANSWER_NO };

class MessageBoxHost {
 public:
  virtual ~MessageBoxHost() = default;
  // Blocks until answered (a modal box on the user-interface thread).
  virtual MsgAnswer Show(const std::string& caption, const std::string& text, MsgIcon icon,
                         MsgButtons buttons) = 0;
  // The same, owned by a window (the view's handle): a real box stays above its owner,
  // even an always-on-top one. Hosts without windows ignore the owner.
  virtual MsgAnswer ShowOwned(uintptr_t owner, const std::string& caption,
                              const std::string& text, MsgIcon icon, MsgButtons buttons) {
    (void)owner;
    return Show(caption, text, icon, buttons);
  }
};

// The boxes one window asks: every question goes to the shared host owned by that window.
class COwnedMessageBoxes final : public MessageBoxHost {
 public:
  COwnedMessageBoxes(MessageBoxHost& shared, uintptr_t owner) : m_shared(shared), m_owner(owner) {}
  MsgAnswer Show(const std::string& caption, const std::string& text, MsgIcon icon,
                 MsgButtons buttons) override {
    return m_shared.ShowOwned(m_owner, caption, text, icon, buttons);
  }

 private:
  MessageBoxHost& m_shared;
  uintptr_t m_owner;
};

}  // namespace kv
