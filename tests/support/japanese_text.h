#pragma once
// Whether a text holds Japanese (kana, kanji, CJK punctuation, full-width forms): the language
// tests and the window's tests under each locale ask it of every text they see.

#include <QRegularExpression>
#include <QString>

namespace testsupport {

inline bool HasJapanese(const QString& text) {
    static const QRegularExpression japanese(
        QStringLiteral("[\\x{3000}-\\x{30ff}\\x{4e00}-\\x{9fff}\\x{ff00}-\\x{ffef}]"));
    return text.contains(japanese);
}

}  // namespace testsupport
