#pragma once
// Every message box of the program goes through one MessageSink: the real one shows modal Qt
// boxes, the test one records them, so no test ever blocks on a dialog.

#include <string>

namespace platform {

enum class MessageKind { Error, Warning, Information };

class MessageSink {
public:
    virtual ~MessageSink() = default;
    // Shows a modal box with one OK button and returns when it is closed.
    virtual void Show(const std::string& caption, const std::string& text, MessageKind kind) = 0;
};

}  // namespace platform
