#pragma once
// A window or control that takes window messages: each one goes to its
// message map and stops there, handled or not, so a message never reaches
// the Qt base class; every other event does.

#include <QEvent>

#include "tuner/platform/MessageMap.h"

namespace platform {

template <typename Base>
class MessageWindow : public Base {
 public:
  using Base::Base;

  MessageMap& Messages() { return messages_; }

 protected:
  bool event(QEvent* e) override {
    if (MessageEvent* m = MessageEvent::from(e)) {
      messages_.dispatch(*m);
      return true;
    }
    return Base::event(e);
  }

 private:
  MessageMap messages_;
};

}  // namespace platform
