#include "language/language.h"

#include <QCoreApplication>
#include <QLocale>

// The translations are built into the library; a static library needs them registered by hand.
static void InitTranslations() { Q_INIT_RESOURCE(kelvane_translations); }

namespace language {

Language ChooseLanguage(const QStringList& uiLanguages) {
    for (const QString& name : uiLanguages) {
        const QLocale::Language wanted = QLocale(name).language();
        if (wanted == QLocale::Japanese) return Language::Japanese;
        if (wanted == QLocale::English) return Language::English;
    }
    return Language::Japanese;
}

QString TranslatedBeforeApplication(const char* context, const char* source) {
    static QTranslator english;
    static const bool loaded =
        ChooseLanguage(QLocale::system().uiLanguages()) == Language::English &&
        (InitTranslations(), english.load(QStringLiteral(":/translations/kelvane_en.qm")));
    const QString translated = loaded ? english.translate(context, source) : QString();
    return translated.isEmpty() ? QString::fromUtf8(source) : translated;
}

Translation::Translation() {
    if (ChooseLanguage(QLocale::system().uiLanguages()) != Language::English) return;
    InitTranslations();
    // A translation missing from the build leaves the program in Japanese rather than half-English.
    if (!english_.load(QStringLiteral(":/translations/kelvane_en.qm"))) return;
    QCoreApplication::installTranslator(&english_);
    language_ = Language::English;
}

Translation::~Translation() {
    if (language_ == Language::English) QCoreApplication::removeTranslator(&english_);
}

}  // namespace language
