/*
 * Puts the Japanese messages of the lower layers into the language of the translator installed at
 * the moment of the call. Errors take one of two routes. An imaging error still holds its phrases
 * and parts, so these are translated one by one and put together. Any other message is plain text:
 * it is tried against expressions built from the pattern table, its captured parts are translated
 * the same way, and the results fill the translated pattern. The expressions are built once, on
 * first use, and hold source texts, not translations. A message reworded in its layer needs the
 * same change in the table here, or it no longer matches and stays Japanese.
 */
#include "language/outside_messages.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <vector>

#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"

namespace language {
namespace {

// %1, %2 ... stand for the parts. A more specific pattern comes before a more general one that
// would also fit its messages.
constexpr const char* kPatterns[] = {
    // the desktop services
    QT_TRANSLATE_NOOP("OutsideMessage", "X ディスプレイ %1 に接続できません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "X ディスプレイ %1 に壁紙を表示できません"),
    QT_TRANSLATE_NOOP(
        "OutsideMessage",
        "デスクトップのプログラム「%1」が自分の背景で画面を覆っているため、壁紙を変更できません。%2"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "KELVANE_DESKTOP=%1 で起動すると、このデスクトップの壁紙を変更できます。"),
    QT_TRANSLATE_NOOP("OutsideMessage", "このデスクトップの壁紙は Kelvane からは変更できません。"),
    QT_TRANSLATE_NOOP("OutsideMessage", "(名前のないプログラム)"),
    QT_TRANSLATE_NOOP(
        "OutsideMessage",
        "このデスクトップはモニターごとの壁紙にも、全体にまたがる 1 枚の壁紙にも対応していません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "KELVANE_DESKTOP の値「%1」は使えません（%2 のいずれか）"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "このデスクトップでは壁紙を変更できません（X ディスプレイも、対応している Wayland "
                      "コンポジターも見つかりません）。画像の閲覧とプレビューは使えます。"),
    QT_TRANSLATE_NOOP("OutsideMessage", "GSettings のスキーマ %1 がありません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "XFCE の設定サービス (xfconf) に届くセッションバスがありません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "XFCE の設定サービス (xfconf) が応答しません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage", "XFCE のデスクトップ設定 %1 を書き込めません: %2"),
    QT_TRANSLATE_NOOP("OutsideMessage", "XFCE の壁紙を設定できません: 接続されたモニターが見つかりません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "XFCE の設定にモニター「%1」の名前は使えません"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "KDE Plasma のシェル (org.kde.plasmashell) がセッションバスにいません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "KDE Plasma のシェルが壁紙の変更を断りました: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage", "KDE Plasma のシェルにモニター「%1」のデスクトップがありません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "このディスプレイでは pcmanfm-qt のデスクトップが動いていません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "このディスプレイでは pcmanfm のデスクトップが動いていません"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "LXDE のデスクトップ (pcmanfm) は最初のモニターの壁紙しか外から変更できません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "%1 が壁紙「%2」を受け付けません: %3"),
    QT_TRANSLATE_NOOP("OutsideMessage", "%1 のデスクトップが壁紙「%2」を表示しません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "%1 が%2を受け付けません: %3"),
    QT_TRANSLATE_NOOP("OutsideMessage", "%1 のデスクトップが%2を行いません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "壁紙の取り外し"),
    QT_TRANSLATE_NOOP("OutsideMessage", "起動できません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "応答がありません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "終了コード %1"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "sway にも、swaybg で壁紙を表示できる Wayland コンポジターにも接続できません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "sway（%1）に接続できません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "sway の応答を読めません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage", "sway が壁紙の変更を受け付けません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage", "sway にモニター「%1」の出力がありません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "sway の出力「%1」の名前はコマンドに使えません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "swaybg を起動できません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "swaybg が壁紙「%1」を表示できません: %2"),
    QT_TRANSLATE_NOOP("OutsideMessage", "壁紙のファイル「%1」が見つかりません"),
    QT_TRANSLATE_NOOP(
        "OutsideMessage",
        "壁紙の受け渡し用フォルダー「%1」の名前に sway へ渡せない文字があります（英数字と / . _ - "
        "のみ使えます）"),
    QT_TRANSLATE_NOOP("OutsideMessage", "壁紙の受け渡し用リンク「%1」を作れません: %2"),
    // the tiled background's box (imaging/geometry/screen_fit.h)
    QT_TRANSLATE_NOOP("OutsideMessage", "入力側のビットマップが割り当てられていません"),
    // the settings file
    QT_TRANSLATE_NOOP("OutsideMessage", "%1 に書き込めません（改行を含む値は書けません: %2）"),
    QT_TRANSLATE_NOOP("OutsideMessage", "%1 に書き込めません"),
    // the start at login
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "プログラムのパスに制御文字が含まれているため、自動起動の設定に書けません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "プログラムのパスに % が含まれているため、自動起動の設定に書けません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage",
                      "プログラムのパスが UTF-8 ではないため、自動起動の設定に書けません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage", "プログラムのパスがわからないため、自動起動の設定に書けません"),
    QT_TRANSLATE_NOOP("OutsideMessage", "自動起動の設定ファイルを書き込めません: %1"),
    QT_TRANSLATE_NOOP("OutsideMessage", "自動起動の設定ファイルを削除できません: %1 (%2)"),
};

// The imaging library's phrases (imaging_messages.h), patterns and reasons alike; a test holds
// this list to the library's own.
constexpr const char* kImagingPhrases[] = {
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイル「%1」が見つかりません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "「%1」は通常のファイルではありません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイル「%1」は大きすぎます（上限 2 GiB）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイル「%1」を開けません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイル「%1」を読み込めません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイル「%1」を作成できません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイル「%1」に書き込めません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "空の画像は BMP ファイル「%1」に書き込めません"),
    QT_TRANSLATE_NOOP("ImagingMessage",
                      "ファイル「%1」は読み込める形式の画像ではありません（読み込める形式: "
                      "BMP、JPEG、PNG、WebP、GIF、TIFF、HEIF/HEIC、AVIF、JPEG XL）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "%2 ファイル「%1」を読み込めません: %3"),
    QT_TRANSLATE_NOOP("ImagingMessage", "%3"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画像"),
    QT_TRANSLATE_NOOP("ImagingMessage", "データが壊れています"),
    QT_TRANSLATE_NOOP("ImagingMessage", "データが途中で切れています"),
    QT_TRANSLATE_NOOP("ImagingMessage", "対応していない形式です"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ファイルの先頭がこの形式のものではありません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "メモリが足りません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画像のデータがありません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "色の表がありません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "対応していない色の形式です"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画像の大きさが不正です（%1 × %2）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画像が大きすぎます（%1 × %2、上限は %3 ピクセル）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画像の大きさ %1 × %2 は扱えません（上限は 268,435,456 ピクセル）"),
    QT_TRANSLATE_NOOP("ImagingMessage",
                      "SmoothStretch: 目標の大きさ %1 × %2 は不正です（幅と高さは 1 以上）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "空の画像は BMP にできません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "BMP 形式ではありません（先頭が BM ではありません）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ヘッダーが途中で切れています"),
    QT_TRANSLATE_NOOP("ImagingMessage", "対応していないヘッダーの大きさです（%1 バイト）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "幅または高さが不正です（%1 × %2）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "ビットマスクが途中で切れています"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画素データの位置が不正です（%1）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "対応していない色数です（%1 ビット）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "対応していない圧縮形式です（%1）"),
    QT_TRANSLATE_NOOP("ImagingMessage", "圧縮形式 %1 と %2 ビットの組み合わせは不正です"),
    QT_TRANSLATE_NOOP("ImagingMessage", "上から下へ並んだ RLE 画像は不正です"),
    QT_TRANSLATE_NOOP("ImagingMessage", "パレットがありません"),
    QT_TRANSLATE_NOOP("ImagingMessage", "画素データが途中で切れています"),
    QT_TRANSLATE_NOOP("ImagingMessage", "RLE のランが行の終わりを越えています"),
    QT_TRANSLATE_NOOP("ImagingMessage", "RLE の移動が画像の外を指しています"),
};

// A pattern as an anchored expression with one capture per part, in the order of the parts.
struct Matcher {
    // The source text itself, kept because the translation is looked up by exactly this text; it
    // points into the static table, so it stays valid.
    const char* pattern;
    QRegularExpression expression;
    std::vector<int> parts;  // the number of each capture's part (1 for %1)
};

// Compiles the pattern table into expressions in table order. Translated takes the first one that
// fits, so this order decides between overlapping patterns: "%1 が壁紙「%2」を受け付けません: %3" must be tried
// before "%1 が%2を受け付けません: %3", which would take 壁紙「...」 as a single part.
const std::vector<Matcher>& Matchers() {
    // Built by the first call and shared by later ones, so the expressions are not put together
    // again for each message; the returned reference stays valid until the program ends.
    static const std::vector<Matcher> matchers = [] {
        std::vector<Matcher> list;
        // A "%" without a digit from 1 to 9 after it is ordinary text, as in the pattern
        // "プログラムのパスに % が含まれているため...", where only the %1 at the end is a part.
        static const QRegularExpression marker(QStringLiteral("%([1-9])"));
        for (const char* pattern : kPatterns) {
            const QString text = QString::fromUtf8(pattern);
            Matcher matcher{pattern, {}, {}};
            // The anchors make a pattern fit whole messages only. Without them "起動できません", which
            // stands earlier in the table, would also fit "swaybg を起動できません", and the word swaybg
            // would be lost.
            QString expression = QStringLiteral("^");
            qsizetype from = 0;
            for (auto it = marker.globalMatch(text); it.hasNext();) {
                const QRegularExpressionMatch part = it.next();
                // The fixed text between two markers is escaped, since the patterns hold
                // characters such as "(" and "." that mean something else in an expression.
                expression += QRegularExpression::escape(text.mid(from, part.capturedStart() - from));
                // The capture may be empty, and it is greedy: where the fixed text after it occurs
                // more than once, the part reaches as far as the rest of the pattern allows.
                expression += QStringLiteral("(.*)");
                // Captures are numbered by position, parts by their marker, so the marker's number
                // is noted: a pattern with %2 ahead of %1 would give {2, 1}.
                matcher.parts.push_back(part.captured(1).toInt());
                from = part.capturedEnd();
            }
            // The text after the last marker; for a pattern without markers this is the whole text
            // and the list of parts stays empty.
            expression += QRegularExpression::escape(text.mid(from)) + QStringLiteral("$");
            matcher.expression.setPattern(expression);
            // By default "." stops at a line break, and a message whose part spans several lines
            // would fit no pattern.
            matcher.expression.setPatternOptions(QRegularExpression::DotMatchesEverythingOption);
            list.push_back(std::move(matcher));
        }
        return list;
    }();
    return matchers;
}

// `text` with each %1 ... %9 replaced by parts[0 ... 8] in one pass: a part that holds "%2" itself
// stays as it is.
QString Filled(const QString& text, const std::vector<QString>& parts) {
    QString filled;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // At the last character there is no next one; the null character stands in, so a "%" at
        // the end is copied as it is.
        const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
        // For a character that is no digit digitValue() is -1, and for "0" the result is -1 as
        // well after the subtraction; both wrap to a huge index that the size check below refuses.
        const auto index = static_cast<std::size_t>(next.digitValue() - 1);
        // The comparison with "1" and "9" keeps out other digits, such as the full-width １, which
        // also have a digit value. A marker with no part to fill it stays in the text: "%3" with
        // two parts remains "%3".
        if (text[i] == u'%' && next >= u'1' && next <= u'9' && index < parts.size()) {
            filled += parts[index];
            // Steps over the digit as well, so that it is not copied after the part.
            ++i;
        } else {
            filled += text[i];
        }
    }
    return filled;
}

// Works from the outside in: "pcmanfm が壁紙の取り外しを受け付けません: 終了コード 1" splits into three parts. At depth
// 1 "pcmanfm" fits nothing and stays, "壁紙の取り外し" is a pattern of its own, and "終了コード 1" splits
// again, leaving "1" for depth 2.
QString Translated(const QString& message, int depth) {
    if (depth > 3) return message;  // parts of parts of parts: nothing we write goes deeper
    for (const Matcher& matcher : Matchers()) {
        const QRegularExpressionMatch match = matcher.expression.match(message);
        if (!match.hasMatch()) continue;
        // Nine places, one for each possible marker, so that part n always lies at n - 1 whatever
        // the order of the captures; numbers the pattern does not use stay empty.
        std::vector<QString> parts(9);
        // Capture 0 is the whole message, so the parts begin at capture 1.
        for (std::size_t i = 0; i < matcher.parts.size(); ++i)
            parts[matcher.parts[i] - 1] = Translated(match.captured(static_cast<int>(i) + 1), depth + 1);
        // The translation may place the markers in another order, since they are filled by number.
        // With no translation found, translate() gives back the Japanese pattern and the parts
        // return to their places in it.
        return Filled(QCoreApplication::translate("OutsideMessage", matcher.pattern), parts);
    }
    return message;
}

}  // namespace

// The bytes are read as UTF-8; those that are not, for instance in a file name, show as
// replacement characters, so the result is for display and not for use as a path.
QString OutsideMessage(const std::string& message) { return Translated(QString::fromStdString(message), 0); }

// An imaging error never passes through the expressions, so a file name that looks like part of a
// message cannot mislead the matching.
QString ErrorMessage(const std::exception& error) {
    const auto* imagingError = dynamic_cast<const imaging::ImagingError*>(&error);
    if (imagingError == nullptr) return OutsideMessage(error.what());
    // The context must be the one the imaging phrases are marked with; under "OutsideMessage" they
    // would not be found.
    const auto phrase = [](const char* text) { return QCoreApplication::translate("ImagingMessage", text); };
    const imaging::Phrase& reason = imagingError->Reason();
    std::vector<QString> numbers;
    // The arguments go in as they are, untranslated: 640 and 0 turn "画像の大きさが不正です（%1 × %2）" into
    // "画像の大きさが不正です（640 × 0）" or its translation.
    for (const std::string& number : reason.arguments) numbers.push_back(QString::fromStdString(number));
    const std::string& format = imagingError->FormatName();
    // The order is fixed by the phrases: %1 the file, %2 the format, %3 the reason. The reason is
    // filled with its own arguments first, as its %1 and %2 mean something different from those of
    // the outer pattern. A format name other than the general one is kept untranslated.
    return Filled(phrase(imagingError->Pattern()), {QString::fromStdString(imagingError->File()),
                                                    format == imaging::messages::kPictureFormatName
                                                        ? phrase(imaging::messages::kPictureFormatName)
                                                        : QString::fromStdString(format),
                                                    Filled(phrase(reason.text), numbers)});
}

// A view of the static table, not a copy, so it may be kept for as long as the program runs.
std::span<const char* const> OutsidePatterns() { return kPatterns; }
std::span<const char* const> ImagingPhrases() { return kImagingPhrases; }

}  // namespace language
