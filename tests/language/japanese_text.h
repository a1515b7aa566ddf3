#pragma once
// For the language tests: whether a text holds Japanese (kana, kanji, CJK punctuation, full-width
// forms), and the one QCoreApplication of a test program without widgets.

#include <QCoreApplication>
#include <QRegularExpression>
#include <QString>

namespace languagetest {

inline bool HasJapanese(const QString& text) {
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

// Made on first use; lives until the end.
inline QCoreApplication& CoreApplication() {
    static int argc = 1;
    static char name[] = "language_tests";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);
    return *application;
}

}  // namespace languagetest
