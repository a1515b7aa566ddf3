#pragma once
// The language of the user interface. Every visible text is written in Japanese in the code and
// goes through Qt's translation; kelvane_en.ts holds the English. A person whose locale asks for
// English reads English, everyone else Japanese, the program's own language.

#include <QStringList>
#include <QTranslator>

namespace language {

enum class Language { Japanese, English };

// The language for the languages a person reads, most wanted first (BCP 47 names as
// QLocale::uiLanguages() gives them from LANGUAGE, LC_ALL, LC_MESSAGES and LANG): the first
// Japanese or English one; Japanese when neither is listed.
Language ChooseLanguage(const QStringList& uiLanguages);

// Installs the translation for the system locale in the running QCoreApplication for as long as
// it lives; nothing is installed for Japanese.
class Translation {
public:
    Translation();
    ~Translation();
    Translation(const Translation&) = delete;
    Translation& operator=(const Translation&) = delete;

    Language Chosen() const { return language_; }

private:
    Language language_ = Language::Japanese;
    QTranslator english_;
};

// One text in the locale's language before the application object exists (Qt's translation
// needs one): `source`, marked with QT_TRANSLATE_NOOP(context, ...), or its English.
QString TranslatedBeforeApplication(const char* context, const char* source);

}  // namespace language
