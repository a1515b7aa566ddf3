#include "mainwindow/error_report.h"

#include "language/outside_messages.h"
#include "platform/session/message_sink.h"

namespace mainwindow {

std::string WithFullStop(const std::string& message) {
    // Byte order: the last byte of a multibyte character (0x80 and above) sorts above ".".
    if (message.empty() || static_cast<unsigned char>(message.back()) <= static_cast<unsigned char>('.'))
        return message;
    return message + ".";
}

std::string ApplicationTitle(const std::string& executableName) {
    std::string title = executableName.substr(0, executableName.find('.'));
    // ASCII letters only: a byte of a multibyte character is never changed.
    for (std::size_t i = 0; i < title.size(); ++i) {
        char& c = title[i];
        if (i == 0 && c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        if (i > 0 && c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return title;
}

namespace {

void ShowTranslated(platform::MessageSink& messages, const std::string& executableName,
                    const QString& message) {
    messages.Show(ApplicationTitle(executableName), WithFullStop(message.toStdString()),
                  platform::MessageKind::Error);
}

}  // namespace

// The Qt-free layers write Japanese: their messages are translated here, on their way to the box.
void ShowErrorReport(platform::MessageSink& messages, const std::string& executableName,
                     const std::string& message) {
    ShowTranslated(messages, executableName, language::OutsideMessage(message));
}

void ShowErrorReport(platform::MessageSink& messages, const std::string& executableName,
                     const std::exception& error) {
    ShowTranslated(messages, executableName, language::ErrorMessage(error));
}

}  // namespace mainwindow
