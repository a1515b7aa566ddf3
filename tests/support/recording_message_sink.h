#pragma once
// A MessageSink for tests: records every box instead of showing it, so no test blocks on a dialog.

#include <string>
#include <vector>

#include "platform/session/message_sink.h"

namespace testsupport {

class RecordingMessageSink : public platform::MessageSink {
public:
    struct Message {
        std::string caption;
        std::string text;
        platform::MessageKind kind;
    };

    void Show(const std::string& caption, const std::string& text, platform::MessageKind kind) override {
        messages.push_back({caption, text, kind});
    }

    int Count() const { return static_cast<int>(messages.size()); }
    const Message& Last() const { return messages.back(); }
    void Clear() { messages.clear(); }

    std::vector<Message> messages;
};

}  // namespace testsupport
