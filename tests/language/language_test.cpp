// The language follows the locale; the English translation has every text the sources mark for
// translation, each with the same parts; the Qt-free layers' messages come out in English whole.

#include "language/language.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "imaging/imaging_error.h"
#include "imaging/imaging_messages.h"
#include "language/outside_messages.h"
#include "support/core_application.h"
#include "support/japanese_text.h"

namespace {

using language::Language;
using testsupport::CoreApplication;
using testsupport::HasJapanese;

// The source folder comes from the build as a string literal, so the pieces join at compile time.
// The tests read this file in place but let lupdate write only to a copy.
const QString kTranslationSource = QStringLiteral(KELVANE_SOURCE_DIR "/src/language/kelvane_en.ts");

// The list is read in order of preference and entries in other languages are passed over: {"fr",
// "fr-Latn-FR", "en", "en-Latn-US"} gives English, {"de", "ja", "en"} gives Japanese. When neither
// language occurs, or the list is empty, the answer is Japanese.
TEST(Language, TheFirstJapaneseOrEnglishLanguageWantedWins) {
    const struct {
        const char* name;
        QStringList uiLanguages;
        Language expected;
    } cases[] = {
        {"English locale", {"en-US", "en-Latn-US", "en"}, Language::English},
        {"British English", {"en-GB", "en-Latn-GB"}, Language::English},
        {"Japanese locale", {"ja-JP", "ja-Jpan-JP", "ja"}, Language::Japanese},
        {"C locale", {"C"}, Language::Japanese},
        {"nothing set", {}, Language::Japanese},
        {"French locale", {"fr-FR", "fr-Latn-FR", "fr"}, Language::Japanese},
        {"LANGUAGE=fr:en", {"fr", "fr-Latn-FR", "en", "en-Latn-US"}, Language::English},
        {"LANGUAGE=de:ja:en", {"de", "ja", "en"}, Language::Japanese},
        {"LANGUAGE=ja on an English locale", {"ja", "ja-Jpan-JP", "en-US"}, Language::Japanese},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(language::ChooseLanguage(c.uiLanguages), c.expected);
    }
}

TEST(Language, TheTestsRunInJapaneseSoNothingIsInstalled) {
    CoreApplication();
    const language::Translation translation;
    EXPECT_EQ(translation.Chosen(), Language::Japanese);
    // translate() gives back the source text when no installed translator has an entry for it, so
    // equality shows that the Translation object above installed none.
    EXPECT_EQ(QCoreApplication::translate("CommandLine", "引数が足りません"),
              QStringLiteral("引数が足りません"));
}

// The place markers of a text, counted: "%1 と %1" has %1 twice.
std::multiset<QString> Markers(const QString& text) {
    // A multiset keeps the count of each marker but not its place, so the English may put %2
    // before %1, yet may neither drop nor repeat one.
    static const QRegularExpression marker(QStringLiteral("%[1-9]"));
    std::multiset<QString> found;
    for (auto it = marker.globalMatch(text); it.hasNext();) found.insert(it.next().captured());
    return found;
}

// One message element of a .ts file; a part that the file does not give stays empty.
struct Entry {
    QString source;
    QString translation;
    QString type;  // "unfinished", "vanished", "obsolete", or empty for a finished one
};

// A file that cannot be opened gives an empty list, and broken XML ends the loop with what was
// read so far. Callers therefore check the number of entries before they trust a loop over them.
std::vector<Entry> Entries(const QString& path) {
    QFile file(path);
    std::vector<Entry> entries;
    if (!file.open(QIODevice::ReadOnly)) return entries;
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement) continue;
        // The message element opens a new entry, and the source and translation elements that
        // follow fill the last one. Elements of those names before the first message are skipped.
        if (xml.name() == u"message") entries.emplace_back();
        if (xml.name() == u"source" && !entries.empty()) entries.back().source = xml.readElementText();
        if (xml.name() == u"translation" && !entries.empty()) {
            // The attributes must be taken before readElementText(), which moves the reader on to
            // the closing tag, where there are none. A finished translation has no type attribute
            // and so gets an empty type.
            entries.back().type = xml.attributes().value(QStringLiteral("type")).toString();
            entries.back().translation = xml.readElementText();
        }
    }
    return entries;
}

TEST(EnglishTranslation, EveryTextIsTranslatedWithTheSamePartsAndAccelerator) {
    const std::vector<Entry> entries = Entries(kTranslationSource);
    // Without a lower limit, a file that could not be read would give no entries and the loop
    // below would pass without checking a text.
    ASSERT_GT(entries.size(), 50u);
    static const QRegularExpression accelerator(QStringLiteral("&[^&]"));
    for (const Entry& entry : entries) {
        SCOPED_TRACE(entry.source.toStdString());
        EXPECT_EQ(entry.type, "");
        EXPECT_FALSE(entry.translation.isEmpty());
        EXPECT_FALSE(HasJapanese(entry.translation)) << entry.translation.toStdString();
        EXPECT_EQ(Markers(entry.translation), Markers(entry.source)) << entry.translation.toStdString();
        // Only the presence of an accelerator is compared, not its letter, because the English may
        // need another one.
        EXPECT_EQ(entry.source.contains(accelerator), entry.translation.contains(accelerator))
            << entry.translation.toStdString();
    }
}

// lupdate over the sources, the program's and kelvane-render's, finds no text the translation
// lacks: a text wrapped for translation without its English, or a message pattern added without
// one, fails here.
TEST(EnglishTranslation, TheSourcesMarkNoTextThatTheTranslationLacks) {
    // lupdate rewrites the file it is given, so it works on a copy in a folder that is removed at
    // the end, and the source tree stays as it is.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString copy = folder.filePath(QStringLiteral("kelvane_en.ts"));
    ASSERT_TRUE(QFile::copy(kTranslationSource, copy));
    QProcess lupdate;
    // lupdate adds each text it newly finds as "unfinished", and -no-obsolete drops the entries
    // whose text is no longer in the sources. A missing translation thus shows in the type, and a
    // left-over one in the number of entries.
    lupdate.start(QStringLiteral(KELVANE_LUPDATE),
                  {"-locations", "none", "-no-obsolete", "-source-language", "ja_JP", "-target-language",
                   "en_US", QStringLiteral(KELVANE_SOURCE_DIR "/src"),
                   QStringLiteral(KELVANE_SOURCE_DIR "/tools"), "-ts", copy});
    // This is false after two minutes, and also when the program could not be started, so the exit
    // code below belongs to a run that ended.
    ASSERT_TRUE(lupdate.waitForFinished(120000));
    ASSERT_EQ(lupdate.exitCode(), 0) << lupdate.readAllStandardError().toStdString();
    const std::vector<Entry> entries = Entries(copy);
    ASSERT_FALSE(entries.empty());
    for (const Entry& entry : entries) EXPECT_EQ(entry.type, "") << entry.source.toStdString();
    // Nothing of the translation went unseen: each of its texts is still marked somewhere.
    EXPECT_EQ(entries.size(), Entries(kTranslationSource).size());
}

// Puts the English translation on the shared application for the length of one test. The tests
// that expect Japanese use plain TEST, without this fixture, and so run with no translator from
// here.
class OutsideMessages : public ::testing::Test {
protected:
    void SetUp() override {
        CoreApplication();
        // A failure here ends SetUp before anything is installed, and the test body is then not
        // run.
        ASSERT_TRUE(english_.load(QStringLiteral(":/translations/kelvane_en.qm")));
        QCoreApplication::installTranslator(&english_);
    }
    // The application outlives each fixture and keeps only a pointer to the translator, so it is
    // taken out again before the member is destroyed and before a test that expects Japanese runs.
    void TearDown() override { QCoreApplication::removeTranslator(&english_); }

private:
    QTranslator english_;
};

TEST_F(OutsideMessages, EveryPatternHasItsEnglish) {
    for (const char* pattern : language::OutsidePatterns()) {
        SCOPED_TRACE(pattern);
        const QString english = QCoreApplication::translate("OutsideMessage", pattern);
        // An entry that is missing would come back as the pattern itself, so a difference shows
        // that the translation has one.
        EXPECT_NE(english, QString::fromUtf8(pattern));
        EXPECT_FALSE(HasJapanese(english)) << english.toStdString();
    }
}

// The message must be recognised by its fixed text and its variable parts carried over: in the
// first case ":7" is the part, and it stands at the end of the English sentence.
TEST_F(OutsideMessages, AMessageIsRebuiltFromItsParts) {
    const struct {
        const char* message;
        const char* english;
    } cases[] = {
        {"X ディスプレイ :7 に接続できません", "Cannot connect to the X display :7"},
        // the parts keep what they hold, Japanese file names too
        {"自動起動の設定ファイルを書き込めません: /home/花子/.config/autostart/k.desktop",
         "Cannot write the start-at-login entry: /home/花子/.config/autostart/k.desktop"},
        // a part that is a message of its own is translated in turn
        {"デスクトップのプログラム「xfdesktop」が自分の背景で画面を覆っているため、壁紙を変更できません。"
         "KELVANE_DESKTOP=xfce で起動すると、このデスクトップの壁紙を変更できます。",
         "The desktop program “xfdesktop” covers the screen with its own background, so the wallpaper cannot "
         "be "
         "changed. Start Kelvane with KELVANE_DESKTOP=xfce to change this desktop's wallpaper."},
        {"pcmanfm が壁紙の取り外しを受け付けません: 応答がありません",
         "pcmanfm does not accept the removal of the wallpaper: it does not answer"},
        // the more specific pattern first
        {"pcmanfm-qt が壁紙「/tmp/a.bmp」を受け付けません: 終了コード 3",
         "pcmanfm-qt does not accept the wallpaper “/tmp/a.bmp”: exit code 3"},
        // a part holding a place marker is put in as it is
        {"%2 に書き込めません", "Cannot write to %2"},
        {"/k/%1.ini に書き込めません（改行を含む値は書けません: Key）",
         "Cannot write to /k/%1.ini (a value with a line break cannot be written: Key)"},
        // a message that fits no pattern comes back unchanged
        {"something else entirely", "something else entirely"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(language::OutsideMessage(c.message).toStdString(), c.english);
    }
}

TEST_F(OutsideMessages, TheImagingPhrasesAreTheLibrarysOwn) {
    // The lambda is generic because the two phrase lists need not have the same type. Copying into
    // std::string compares the texts rather than the pointers; order and repeats do not count, but
    // a phrase on one side only fails.
    const auto strings = [](auto phrases) {
        std::set<std::string> set;
        for (const char* phrase : phrases) set.insert(phrase);
        return set;
    };
    EXPECT_EQ(strings(language::ImagingPhrases()), strings(imaging::messages::kAllPhrases));
}

// Imaging errors as the library throws them, and the English each gives.
std::vector<std::pair<imaging::ImagingError, std::string>> ImagingErrors() {
    using imaging::ImagingError;
    namespace m = imaging::messages;
    // Arguments that are phrases themselves, such as m::kDamaged, come out translated, while plain
    // ones such as "PNG" or a path stay as they are, even with "%2" inside. The limit is an
    // argument in kPictureTooLarge ("268435456"), but kBitmapTooLarge gets only width and height,
    // and its English holds "268,435,456" itself.
    return {
        {ImagingError(m::kFileMissing, "/p/花.jpg"), "Cannot find the file “/p/花.jpg”"},
        {ImagingError(m::kCannotDecode, "/p/a%2.png", "PNG",
                      {m::kPictureTooLarge, {"60000", "60000", "268435456"}}),
         "Cannot read the PNG file “/p/a%2.png”: the picture is too large (60000 × 60000, at most 268435456 "
         "pixels)"},
        {ImagingError(m::kCannotDecode, "/p/x.jpg", m::kPictureFormatName, m::kDamaged),
         "Cannot read the picture file “/p/x.jpg”: the data is damaged"},
        {ImagingError(m::kCannotDecode, "/p/b.bmp", "BMP", {m::kBadCompressionForBits, {"1", "24"}}),
         "Cannot read the BMP file “/p/b.bmp”: compression 1 with 24 bits is invalid"},
        {ImagingError(imaging::Phrase(m::kBitmapTooLarge, {"70000", "70000"})),
         "A picture of 70000 × 70000 cannot be handled (at most 268,435,456 pixels)"},
    };
}

TEST_F(OutsideMessages, AnImagingErrorIsRebuiltFromItsTranslatedPhrases) {
    for (const auto& [error, english] : ImagingErrors()) {
        SCOPED_TRACE(error.what());
        EXPECT_EQ(language::ErrorMessage(error).toStdString(), english);
    }
    // Any other error goes through the patterns.
    EXPECT_EQ(language::ErrorMessage(std::runtime_error("X ディスプレイ :7 に接続できません")).toStdString(),
              "Cannot connect to the X display :7");
}

// The same errors as in the English test, but with no translator installed: the text built from
// the phrases must then equal what() exactly.
TEST(OutsideMessagesInJapanese, AnImagingErrorStaysByteForByte) {
    CoreApplication();
    for (const auto& [error, english] : ImagingErrors()) {
        EXPECT_EQ(language::ErrorMessage(error).toStdString(), error.what());
    }
}

// Taking a message apart and putting it together again must not alter it when there is no
// translation, even where a part looks like a place marker, as "%2" does.
TEST(OutsideMessagesInJapanese, AMessageStaysByteForByte) {
    CoreApplication();
    for (const char* message :
         {"X ディスプレイ :7 に接続できません", "pcmanfm が壁紙の取り外しを受け付けません: 応答がありません",
          "%2 に書き込めません"}) {
        EXPECT_EQ(language::OutsideMessage(message).toStdString(), message);
    }
}

}  // namespace
