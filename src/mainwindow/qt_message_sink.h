#pragma once
// The real MessageSink: a modal Qt message box with one OK button, its text selectable.

#include "platform/session/message_sink.h"

namespace mainwindow {

class QtMessageSink : public platform::MessageSink {
public:
    void Show(const std::string& caption, const std::string& text, platform::MessageKind kind) override;
};

}  // namespace mainwindow
