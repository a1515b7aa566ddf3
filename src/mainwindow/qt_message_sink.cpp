#include "mainwindow/qt_message_sink.h"

#include <QMessageBox>

namespace mainwindow {

void QtMessageSink::Show(const std::string& caption, const std::string& text, platform::MessageKind kind) {
    QMessageBox::Icon icon = QMessageBox::Information;
    if (kind == platform::MessageKind::Error) icon = QMessageBox::Critical;
    if (kind == platform::MessageKind::Warning) icon = QMessageBox::Warning;
    QMessageBox box(icon, QString::fromStdString(caption), QString::fromStdString(text), QMessageBox::Ok);
    // The text can be selected and copied (a click on it, Ctrl+A, Ctrl+C): an error names a file
    // whose path the user may want to paste elsewhere.
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.exec();
}

}  // namespace mainwindow
