#include "app/display_failure.h"

#include <QString>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#include "language/language.h"

namespace app {
namespace {

// A message with its context's fields (the context itself cannot be copied; its texts are
// static).
struct HeldMessage {
    QtMsgType type;
    const char* file;
    int line;
    const char* function;
    const char* category;
    QString text;
};

// One application object per process, so one report at a time.
QtMessageHandler previousHandler = nullptr;
std::vector<HeldMessage> heldMessages;
std::string failureMessage;

// Qt's own warnings on the way (which plugin it tried, which display it could not reach) are held:
// when the display cannot be opened, the one message below replaces them.
void HoldOrReport(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (type != QtFatalMsg) {
        heldMessages.push_back({type, context.file, context.line, context.function, context.category, text});
        return;
    }
    std::fputs(failureMessage.c_str(), stderr);
    std::fflush(stderr);
    // The application object is half made: nothing of it may run on the way out.
    std::_Exit(1);
}

std::string Environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// The value of Qt's option `name` (-name VALUE or --name VALUE), else "".
std::string QtOption(int argc, char* argv[], std::string_view name) {
    for (int i = 1; i + 1 < argc; ++i) {
        std::string_view argument = argv[i];
        if (argument.starts_with("--")) argument.remove_prefix(1);
        if (argument.size() == name.size() + 1 && argument[0] == '-' && argument.substr(1) == name)
            return argv[i + 1];
    }
    return "";
}

std::string ProgramName(const char* path) {
    const std::string_view whole = path ? path : "kelvane";
    const std::size_t slash = whole.rfind('/');
    return std::string(slash == std::string_view::npos ? whole : whole.substr(slash + 1));
}

// The message for a display that could not be opened: `display` is the X display asked for (the
// -display option, else $DISPLAY), `waylandDisplay` $WAYLAND_DISPLAY, `platform` the Qt platform
// asked for (the -platform option, else $QT_QPA_PLATFORM); "" where nothing was given.
std::string NoDisplayMessage(const std::string& display, const std::string& waylandDisplay,
                             const std::string& platform) {
    const auto message = [](const char* text, const std::string& part = {}) {
        const QString translated = language::TranslatedBeforeApplication("DisplayFailure", text);
        return (part.empty() ? translated : translated.arg(QString::fromStdString(part))).toStdString();
    };
    const std::string firstPlatform = platform.substr(0, platform.find(';'));
    if (!firstPlatform.empty() && firstPlatform != "xcb" && firstPlatform != "wayland")
        return message(
            QT_TRANSLATE_NOOP("DisplayFailure",
                              "表示先「%1」を開けません（QT_QPA_PLATFORM または -platform の値）。"),
            platform);
    if (!display.empty())
        return message(
            QT_TRANSLATE_NOOP("DisplayFailure",
                              "ディスプレイ「%1」に接続できません。X サーバーが動いているか、DISPLAY "
                              "の値を確かめてください。"),
            display);
    if (!waylandDisplay.empty())
        return message(QT_TRANSLATE_NOOP("DisplayFailure",
                                         "ディスプレイに接続できません（DISPLAY が設定されておらず、Wayland "
                                         "ディスプレイ「%1」も開けません）。"),
                       waylandDisplay);
    return message(
        QT_TRANSLATE_NOOP("DisplayFailure",
                          "ディスプレイがありません（DISPLAY も WAYLAND_DISPLAY "
                          "も設定されていません）。デスクトップのセッションの中で起動してください。"));
}

}  // namespace

DisplayFailureReport::DisplayFailureReport(int argc, char* argv[]) {
    std::string display = QtOption(argc, argv, "display");
    if (display.empty()) display = Environment("DISPLAY");
    std::string platform = QtOption(argc, argv, "platform");
    if (platform.empty()) platform = Environment("QT_QPA_PLATFORM");
    failureMessage = ProgramName(argc > 0 ? argv[0] : nullptr) + ": " +
                     NoDisplayMessage(display, Environment("WAYLAND_DISPLAY"), platform) + "\n";
    previousHandler = qInstallMessageHandler(HoldOrReport);
}

void DisplayFailureReport::End() {
    if (ended_) return;
    ended_ = true;
    qInstallMessageHandler(previousHandler);
    std::vector<HeldMessage> held = std::exchange(heldMessages, {});
    for (const HeldMessage& message : held) {
        const QMessageLogContext context(message.file, message.line, message.function, message.category);
        qt_message_output(message.type, context, message.text);
    }
}

}  // namespace app
