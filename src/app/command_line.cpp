/*
 * Turns the program's arguments into one action and carries out those that need no window:
 * printing the usage or version, and switching autostart on or off. ParseCommandLine only decides;
 * RunCommandLine also acts, and returns an exit code (0 done, 1 autostart failed, 2 wrong usage)
 * or one of two values that tell the caller to start the program. Both hand a fresh Parser to
 * Parse, which first drops the toolkit's own options. The option texts are translated while the
 * Parser is constructed, so a translation has to be in place before that.
 */
#include "app/command_line.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QTranslator>
#include <iostream>
#include <optional>

#include "language/language.h"
#include "language/outside_messages.h"
#include "platform/session/autostart.h"
#include "platform/session/program_paths.h"

namespace app {
namespace {

const QString kAutostart = QStringLiteral("autostart");

// One parser for parsing and for the usage text, so that the two always agree.
struct Parser {
    // The options are kept as members beside the parser so that Parse can ask for them by object
    // instead of repeating their names.
    QCommandLineParser parser;
    // Our own help and version options: Qt's would add --help-all for Qt options that we refuse.
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QCoreApplication::translate("CommandLine", "この使い方を表示します。")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QCoreApplication::translate("CommandLine", "バージョンを表示します。")};
    QCommandLineOption autostart{
        kAutostart,
        QCoreApplication::translate("CommandLine",
                                    "ログイン時に自動起動するかどうかを設定します (on または off)。"),
        QStringLiteral("on|off")};
    // The number of seconds comes from the constant itself, so the usage text follows when the
    // wait is changed.
    QCommandLineOption inTray{
        QStringLiteral("in-tray"),
        QCoreApplication::translate("CommandLine",
                                    "ウィンドウを表示せず、通知領域のアイコンだけで起動します。\n"
                                    "%1 秒たっても通知領域が現れないときはウィンドウを表示します。")
            .arg(kNotificationAreaWait.count())};

    Parser() {
        parser.setApplicationDescription(QCoreApplication::translate(
            "CommandLine",
            "デスクトップの壁紙を取り替える常駐プログラム。引数なしで起動すると通知領域に常駐します。"));
        // The usage text lists the options in the order they are added.
        parser.addOption(help);
        parser.addOption(version);
        parser.addOption(autostart);
        parser.addOption(inTray);
    }
};

// QCommandLineParser's own words in the usage ("Usage: %1", "Options:", "[options]") in Japanese,
// like the rest of it: Qt's translations do not come with the program. In English they stay Qt's.
class UsageWords : public QTranslator {
public:
    // Installing and removing are tied to the object's lifetime, and both need a living
    // QCoreApplication. The translator installed last is asked first.
    UsageWords() { QCoreApplication::installTranslator(this); }
    ~UsageWords() override { QCoreApplication::removeTranslator(this); }
    UsageWords(const UsageWords&) = delete;
    UsageWords& operator=(const UsageWords&) = delete;

    // A null string means that this translator has no answer, and Qt goes on to the next one and
    // finally to the source text. Words of other contexts, and parser texts not listed here, pass
    // through that way.
    QString translate(const char* context, const char* source, const char*, int) const override {
        if (qstrcmp(context, "QCommandLineParser") != 0) return {};
        if (qstrcmp(source, "Usage: %1") == 0) return QStringLiteral("使い方: %1");
        if (qstrcmp(source, "Options:") == 0) return QStringLiteral("オプション:");
        if (qstrcmp(source, "[options]") == 0) return QStringLiteral("[オプション]");
        return {};
    }
    // The base class calls itself empty while no translation file is loaded. These words are in
    // the code, so it has to be told otherwise.
    bool isEmpty() const override { return false; }
};

QString Path(const std::string& path) { return QString::fromStdString(path); }

// "h" becomes "-h" and "autostart" becomes "--autostart", since the parser reports names without
// their dashes.
QString OptionName(const QString& name) { return (name.size() == 1 ? "-" : "--") + name; }

// The options that QGuiApplication and QApplication take themselves (written with one dash or
// two), with a value and without.
const QStringList kToolkitOptionsWithValue = {
    "-session", "-display", "-platform", "-platformtheme",   "-platformpluginpath", "-plugin",     "-style",
    "-name",    "-title",   "-geometry", "-qwindowgeometry", "-qwindowtitle",       "-qwindowicon"};
// Both lists hold the spelling with one dash, which is what the lookup below compares.
const QStringList kToolkitFlags = {"-reverse", "-nograb", "-dograb", "-sync"};

// The arguments without the toolkit's own options and their values.
QStringList WithoutToolkitOptions(const QStringList& arguments) {
    QStringList ours;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        // "--style" is looked up as "-style". The argument itself is kept as written, in case it
        // turns out to be ours.
        const QString option = argument.startsWith(QLatin1String("--")) ? argument.mid(1) : argument;
        // Index 0 is the program's name and always stays, whatever it is called.
        if (i > 0 && kToolkitFlags.contains(option)) continue;
        // The value goes with its option: kelvane -style fusion --in-tray leaves kelvane
        // --in-tray. As the last argument, without a value, such an option stays in the list and
        // goes on to the parser.
        if (i > 0 && kToolkitOptionsWithValue.contains(option) && i + 1 < arguments.size()) {
            ++i;
            continue;
        }
        ours << argument;
    }
    return ours;
}

// The parser comes in by reference because the caller prints its usage text afterwards. The first
// matching check decides, so the order of the checks is the order of precedence.
CommandLine Parse(Parser& p, const QStringList& allArguments) {
    auto error = [](const QString& text) { return CommandLine{CommandLineAction::UsageError, text}; };
    const QStringList arguments = WithoutToolkitOptions(allArguments);
    // Counted after the toolkit's options are gone, so kelvane -style fusion is still a plain
    // start.
    if (arguments.size() <= 1) return {CommandLineAction::Start, {}};
    // parse() reports failure by its result, where process() would print a message and exit by
    // itself.
    if (!p.parser.parse(arguments)) {
        const QStringList unknown = p.parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return error(QCoreApplication::translate("CommandLine", "不明なオプションです: %1")
                             .arg(OptionName(unknown.first())));
        // Otherwise a value was missing or one was given to an option that takes none.
        for (const QString& argument : arguments.mid(1)) {
            // The part before the first '=': "--help=1" gives "--help". An argument without '='
            // comes back whole and is passed over by the test below.
            const QString name = argument.section(QLatin1Char('='), 0, 0);
            if (argument.startsWith(QLatin1Char('-')) && argument.contains(QLatin1Char('=')) &&
                name != QLatin1String("--autostart"))
                return error(
                    QCoreApplication::translate("CommandLine", "このオプションには値を付けられません: %1")
                        .arg(name));
        }
        return error(
            QCoreApplication::translate("CommandLine", "--autostart には on か off を指定してください"));
    }
    // Checked before the options, so --help with a stray word is a usage error and prints no help
    // on the normal output.
    const QStringList extra = p.parser.positionalArguments();
    if (!extra.isEmpty())
        return error(QCoreApplication::translate("CommandLine", "余分な引数です: %1").arg(extra.first()));
    // Help wins over version, and both over the rest: --version --autostart on prints the version
    // and leaves autostart as it was.
    if (p.parser.isSet(p.help)) return {CommandLineAction::Help, {}};
    if (p.parser.isSet(p.version)) return {CommandLineAction::Version, {}};
    if (p.parser.isSet(p.autostart)) {
        // When the option is repeated the last value counts. The comparison is exact, so "On" is
        // refused.
        const QString value = p.parser.value(p.autostart);
        if (value == QLatin1String("on")) return {CommandLineAction::AutostartOn, {}};
        if (value == QLatin1String("off")) return {CommandLineAction::AutostartOff, {}};
        return error(
            QCoreApplication::translate("CommandLine", "--autostart には on か off を指定してください: %1")
                .arg(value));
    }
    if (p.parser.isSet(p.inTray)) return {CommandLineAction::StartInTray, {}};
    return error(QCoreApplication::translate("CommandLine", "引数が足りません"));  // e.g. a lone "--"
}

}  // namespace

CommandLine ParseCommandLine(const QStringList& arguments) {
    Parser p;
    return Parse(p, arguments);
}

int RunCommandLine(const QStringList& arguments, std::ostream& out, std::ostream& err) {
    // Declared before the Parser, whose constructor looks up the translated texts, and kept to the
    // end for the messages printed below.
    const language::Translation translation;
    // Optional because the object takes effect by existing: left empty, Qt's own English words
    // remain. It must still be alive when helpText() is called, as the parser looks its words up
    // then.
    std::optional<UsageWords> japaneseUsageWords;
    if (translation.Chosen() == language::Language::Japanese) japaneseUsageWords.emplace();
    Parser p;
    const CommandLine commandLine = Parse(p, arguments);
    const std::string program = QCoreApplication::applicationName().toStdString();
    try {
        switch (commandLine.action) {
            case CommandLineAction::Start:
                return kStartTheProgram;
            case CommandLineAction::StartInTray:
                return kStartInTray;
            case CommandLineAction::Help:
                out << p.parser.helpText().toStdString();
                return 0;
            case CommandLineAction::Version:
                out << "Kelvane " << KELVANE_VERSION << '\n';
                return 0;
            case CommandLineAction::AutostartOn:
                // The path's own bytes: Qt's decoded path of a folder whose name is no UTF-8 is empty.
                platform::EnableAutostart(platform::RunningExecutablePath());
                // Reached only if the change above did not throw, so success is never announced
                // for a failed one.
                out << QCoreApplication::translate("CommandLine", "ログイン時に自動起動します: %1")
                           .arg(Path(platform::AutostartEntryPath()))
                           .toStdString()
                    << '\n';
                return 0;
            case CommandLineAction::AutostartOff:
                platform::DisableAutostart();
                out << QCoreApplication::translate("CommandLine", "ログイン時に自動起動しません: %1")
                           .arg(Path(platform::AutostartEntryPath()))
                           .toStdString()
                    << '\n';
                return 0;
            case CommandLineAction::UsageError:
                // The only case that leaves the switch, for the error output at the end of the
                // function.
                break;
        }
    } catch (const platform::AutostartError& error) {
        err << program << ": " << language::ErrorMessage(error).toStdString() << '\n';
        return 1;
    }
    // The message, an empty line and the full usage go to the error stream, while usage that was
    // asked for goes to the normal one.
    err << program << ": " << commandLine.error.toStdString() << "\n\n" << p.parser.helpText().toStdString();
    return 2;
}

// A QCoreApplication needs no display, so these options also work without a desktop session. It
// leaves toolkit options such as -style in the arguments, which is why Parse removes them. It is
// gone on return, as only one application object may exist at a time.
int RunCommandLine(int argc, char* argv[]) {
    const QCoreApplication application(argc, argv);
    return RunCommandLine(QCoreApplication::arguments(), std::cout, std::cerr);
}

}  // namespace app
