/*
 * Tests the command line at two levels: the parser and RunCommandLine called in this process, and
 * the built program (KELVANE_PROGRAM) run as a child. RunProgram starts the child without a
 * display and with a temporary folder for its configuration and runtime files, then hands back the
 * exit status and both output streams. The statuses expected are 0 for done, 1 for a request or
 * start that failed and 2 for wrong usage, besides the two in-process values that tell the caller
 * to start the program. Many expected texts are Japanese, so those tests depend on the locale they
 * run in.
 */
#include "app/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "support/core_application.h"

namespace {

using app::CommandLineAction;

using testsupport::CoreApplication;

// Lets a failed comparison print words instead of numbers. With no default label, a compiler can
// warn when a new action is missing here.
const char* Name(CommandLineAction action) {
    switch (action) {
        case CommandLineAction::Start:
            return "Start";
        case CommandLineAction::StartInTray:
            return "StartInTray";
        case CommandLineAction::Help:
            return "Help";
        case CommandLineAction::Version:
            return "Version";
        case CommandLineAction::AutostartOn:
            return "AutostartOn";
        case CommandLineAction::AutostartOff:
            return "AutostartOff";
        case CommandLineAction::UsageError:
            return "UsageError";
    }
    return "?";
}

TEST(CommandLine, EveryArgumentListHasOneActionAndExitStatus) {
    CoreApplication();
    QTemporaryDir config;
    // RunCommandLine is really called for the autostart cases below, so their entry has to land in
    // a temporary folder and not in the user's own configuration.
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    struct Case {
        QStringList arguments;
        CommandLineAction action;
        int status;
    };
    // The mixed cases fix the precedence: help beats version, version beats autostart, and
    // autostart beats in-tray. A stray argument is an error even beside a valid option, as
    // "--version extra" and "--in-tray picture.jpg" show.
    const Case cases[] = {
        {{"--help"}, CommandLineAction::Help, 0},
        {{"-h"}, CommandLineAction::Help, 0},
        {{"--help-all"}, CommandLineAction::UsageError, 2},
        {{"--help", "--version"}, CommandLineAction::Help, 0},
        {{"--version"}, CommandLineAction::Version, 0},
        {{"-v"}, CommandLineAction::Version, 0},
        {{"--version", "--autostart", "on"}, CommandLineAction::Version, 0},
        {{"--autostart", "on"}, CommandLineAction::AutostartOn, 0},
        {{"--autostart=off"}, CommandLineAction::AutostartOff, 0},
        {{"--autostart", "maybe"}, CommandLineAction::UsageError, 2},
        {{"--autostart", "ON"}, CommandLineAction::UsageError, 2},
        {{"--autostart"}, CommandLineAction::UsageError, 2},
        {{"--autostart", "on", "--autostart", "off"}, CommandLineAction::AutostartOff, 0},  // the last wins
        {{"--bogus"}, CommandLineAction::UsageError, 2},
        {{"-x"}, CommandLineAction::UsageError, 2},
        // The start at login: the window stays hidden while the icon is in a notification area.
        {{"--in-tray"}, CommandLineAction::StartInTray, app::kStartInTray},
        {{"-session", "10d4f2c3a1", "--in-tray"}, CommandLineAction::StartInTray, app::kStartInTray},
        {{"--in-tray", "--help"}, CommandLineAction::Help, 0},
        {{"--in-tray", "--autostart", "off"}, CommandLineAction::AutostartOff, 0},
        {{"--in-tray", "picture.jpg"}, CommandLineAction::UsageError, 2},
        {{"--in-tray=yes"}, CommandLineAction::UsageError, 2},
        // Qt's own options go on to Qt: a session manager restores the program with -session.
        {{"-session", "10d4f2c3a1"}, CommandLineAction::Start, app::kStartTheProgram},
        {{"--session", "10d4f2c3a1", "-platform", "xcb", "-reverse"},
         CommandLineAction::Start,
         app::kStartTheProgram},
        {{"-display", ":1", "--autostart", "on"}, CommandLineAction::AutostartOn, 0},
        {{"-session"}, CommandLineAction::UsageError, 2},  // its value is missing
        {{"picture.jpg"}, CommandLineAction::UsageError, 2},
        {{"--version", "extra"}, CommandLineAction::UsageError, 2},
        {{"--"}, CommandLineAction::UsageError, 2},
        {{""}, CommandLineAction::UsageError, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        // The first element stands for the program's own name, as in argv, and is not parsed as an
        // argument.
        const QStringList arguments = QStringList{"kelvane"} + c.arguments;
        EXPECT_STREQ(Name(app::ParseCommandLine(arguments).action), Name(c.action));

        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(app::RunCommandLine(arguments, out, err), c.status);
        // The two start values are not finished commands: the caller goes on to start the program,
        // so nothing may be printed yet.
        if (c.status == app::kStartTheProgram || c.status == app::kStartInTray) {
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(err.str(), "");
        } else if (c.status == 0) {
            EXPECT_NE(out.str(), "");
            EXPECT_EQ(err.str(), "");
        } else {
            // The reason first, then the usage, all on standard error.
            EXPECT_EQ(out.str(), "");
            // Searching backwards from position 0 can match only at the very start, so this is a
            // test for the prefix.
            EXPECT_EQ(err.str().rfind("kelvane: ", 0), 0u) << err.str();
            EXPECT_NE(err.str().find("--autostart <on|off>"), std::string::npos) << err.str();
        }
    }
}

// Compares whole messages, not parts. An unknown option, a stray argument and a bad value are
// quoted back to the user, while an option that takes no value is named without the value it was
// given: "--help=all" is reported as "--help".
TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    CoreApplication();
    const struct {
        QStringList arguments;
        const char* message;
    } cases[] = {
        {{"--bogus"}, "不明なオプションです: --bogus"},
        {{"-x"}, "不明なオプションです: -x"},
        {{"a.jpg"}, "余分な引数です: a.jpg"},
        {{"--autostart", "maybe"}, "--autostart には on か off を指定してください: maybe"},
        {{"--autostart"}, "--autostart には on か off を指定してください"},
        {{"--in-tray=yes"}, "このオプションには値を付けられません: --in-tray"},
        {{"--help=all"}, "このオプションには値を付けられません: --help"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_EQ(app::ParseCommandLine(QStringList{"kelvane"} + c.arguments).error.toStdString(), c.message);
    }
}

// A status of -1 means that there is no exit status, because the program crashed, hung or did not
// start. It cannot be mistaken for a real one, which lies between 0 and 255.
struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// The real program, without a display (unless `variables`, NAME=VALUE, name one), with its own
// folders, in the tests' Japanese locale unless `variables` name another.
ProgramRun RunProgram(const QString& configHome, const QStringList& arguments,
                      const QStringList& variables = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The tests may themselves run in a desktop session, so what would lead the child to its
    // display is taken out. The caller's variables go in last and can therefore put a display
    // back.
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("XDG_CONFIG_HOME", configHome);
    environment.insert("XDG_RUNTIME_DIR", configHome);  // as a session has it
    // Splits at the first "=" alone, so a value may hold more of them: "A=b=c" sets A to "b=c".
    for (const QString& variable : variables)
        environment.insert(variable.section('=', 0, 0), variable.section('=', 1));
    process.setProcessEnvironment(environment);
    process.start(KELVANE_PROGRAM, arguments);
    // Also false when the program could not be started. A hung child is killed and waited for, so
    // that it does not outlive the test, and the default result with status -1 is returned.
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    // After a crash exitCode means nothing, so it is read only for a normal exit.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

// Hidden entries count too, so a stray dot file makes a comparison fail. Sorting by name gives the
// lists a fixed order to compare with.
QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

// Version, help and a usage error must work from a bare terminal or a script. The first two answer
// on standard output with status 0; the error leaves standard output empty, so that a pipe never
// receives the usage text as data.
TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    CoreApplication();
    QTemporaryDir config;
    const ProgramRun version = RunProgram(config.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    // The preprocessor's version string joins the neighbouring literals, so the output must be
    // this one line and nothing more.
    EXPECT_EQ(version.out, QStringLiteral("Kelvane " KELVANE_VERSION "\n"));
    EXPECT_EQ(version.err, "");

    const ProgramRun help = RunProgram(config.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--autostart <on|off>")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--in-tray")) << help.out.toStdString();
    // In one language: the parser's own headings too.
    EXPECT_TRUE(help.out.startsWith("使い方: ")) << help.out.toStdString();
    // The square brackets and the heading in the next check come from the option parser's side of
    // the text, which is where a second language would show first.
    EXPECT_TRUE(help.out.contains("[オプション]\n")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("\nオプション:\n")) << help.out.toStdString();

    const ProgramRun bogus = RunProgram(config.path(), {"--bogus"});
    EXPECT_EQ(bogus.status, 2);
    EXPECT_EQ(bogus.out, "");
    EXPECT_TRUE(bogus.err.startsWith("kelvane: 不明なオプションです: --bogus\n")) << bogus.err.toStdString();
    EXPECT_TRUE(bogus.err.contains("--autostart <on|off>")) << bogus.err.toStdString();

    // Nothing of the above touched the configuration folder.
    EXPECT_EQ(Entries(config.path()), QStringList());
}

// The whole of what a person reads on the command line follows the locale: English under an
// English one (LANGUAGE too), Japanese under every other.
TEST(CommandLine, TheProgramSpeaksTheLocalesLanguage) {
    CoreApplication();
    QTemporaryDir config;
    const QString autostart = config.path() + "/autostart";
    ASSERT_TRUE(QDir().mkpath(autostart));
    // Without the write right on this folder the entry cannot be created, which brings out the
    // refusal message in each language.
    QFile::setPermissions(autostart, QFile::ReadOwner | QFile::ExeOwner);  // refused even for root
    const QString entry = autostart + "/org.kelvane.Kelvane.desktop";
    // The texts are compared as beginnings. The English and Japanese cases spell out long
    // stretches, while the others hold just enough to tell which language was chosen. French and C
    // stand for the locales that are neither, and LANGUAGE=en shows that it outweighs a French
    // LANG.
    const struct {
        const char* name;
        QString locale;
        QString language;  // LANGUAGE, when set
        QString help;
        QString bogus;
        QString refused;
        QString noDisplay;  // a start without any display
    } cases[] = {
        {"English", "en_US.UTF-8", "",
         "Usage: " KELVANE_PROGRAM " [options]\n"
         "A resident program that changes the desktop wallpaper. Started without arguments, it stays in the "
         "notification area.\n\n"
         "Options:\n"
         "  -h, --help            Show this help.\n"
         "  -v, --version         Show the version.\n"
         "  --autostart <on|off>  Whether to start at login (on or off).\n",
         "kelvane: Unknown option: --bogus\n\nUsage: ",
         "kelvane: Cannot write the start-at-login entry: " + entry + "\n",
         "kelvane: There is no display (neither DISPLAY nor WAYLAND_DISPLAY is set). Start Kelvane inside a "
         "desktop session.\n"},
        {"LANGUAGE=en on a French locale", "fr_FR.UTF-8", "en", "Usage: " KELVANE_PROGRAM " [options]\n",
         "kelvane: Unknown option: --bogus\n",
         "kelvane: Cannot write the start-at-login entry: ", "kelvane: There is no display"},
        {"Japanese", "ja_JP.UTF-8", "",
         "使い方: " KELVANE_PROGRAM " [オプション]\n"
         "デスクトップの壁紙を取り替える常駐プログラム。引数なしで起動すると通知領域に常駐します。\n\n"
         "オプション:\n"
         "  -h, --help            この使い方を表示します。\n"
         "  -v, --version         バージョンを表示します。\n"
         "  --autostart <on|off>  ログイン時に自動起動するかどうかを設定します (on または off)。\n",
         "kelvane: 不明なオプションです: --bogus\n\n使い方: ",
         "kelvane: 自動起動の設定ファイルを書き込めません: " + entry + "\n",
         "kelvane: ディスプレイがありません（DISPLAY も WAYLAND_DISPLAY "
         "も設定されていません）。デスクトップのセッションの中で起動してください。\n"},
        {"French", "fr_FR.UTF-8", "", "使い方: ", "kelvane: 不明なオプションです: --bogus\n",
         "kelvane: 自動起動の設定ファイルを書き込めません: ", "kelvane: ディスプレイがありません"},
        {"C", "C.UTF-8", "", "使い方: ", "kelvane: 不明なオプションです: --bogus\n",
         "kelvane: 自動起動の設定ファイルを書き込めません: ", "kelvane: ディスプレイがありません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each call is a fresh process, since the locale is taken from the environment it starts
        // with.
        const auto run = [&](const QStringList& arguments) {
            QStringList variables = {"LANG=" + c.locale};
            if (!c.language.isEmpty()) variables << "LANGUAGE=" + c.language;
            return RunProgram(config.path(), arguments, variables);
        };
        const ProgramRun help = run({"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.startsWith(c.help)) << help.out.toStdString();
        const ProgramRun bogus = run({"--bogus"});
        EXPECT_EQ(bogus.status, 2);
        EXPECT_TRUE(bogus.err.startsWith(c.bogus)) << bogus.err.toStdString();
        // Status 1, not 2: the arguments were right, but the work could not be done.
        const ProgramRun refused = run({"--autostart", "on"});
        EXPECT_EQ(refused.status, 1);
        EXPECT_TRUE(refused.err.startsWith(c.refused)) << refused.err.toStdString();
        // No arguments means a normal start, which fails here because RunProgram has removed both
        // display variables.
        const ProgramRun noDisplay = run({});
        EXPECT_EQ(noDisplay.status, 1);
        EXPECT_TRUE(noDisplay.err.startsWith(c.noDisplay)) << noDisplay.err.toStdString();
    }
    // Gives the write right back before the temporary folder is removed with all it holds.
    QFile::setPermissions(autostart, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// A display number that nothing serves: no socket and no lock file of an X server.
QString DeadDisplay() {
    // Takes the first number with neither file: if 97 has a socket or a lock and 98 has neither,
    // the answer is ":98". Both are checked because either one can be there without the other.
    for (int number = 97;; ++number) {
        if (!QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)) &&
            !QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)))
            return QStringLiteral(":%1").arg(number);
    }
}

// A start that cannot reach a display must end by itself with one line that names the display it
// tried, so that the user can see which setting is wrong.
TEST(CommandLine, WithoutADisplayTheProgramEndsWithAMessageNamingIt) {
    CoreApplication();
    QTemporaryDir config;
    const QString dead = DeadDisplay();
    // In the last case the option and the variable disagree. The message must name the option's
    // display, which shows that -display wins over DISPLAY.
    const struct {
        QStringList environment;
        QStringList arguments;
        QString named;
    } cases[] = {
        {{}, {}, "DISPLAY も WAYLAND_DISPLAY も設定されていません"},
        {{"DISPLAY=" + dead}, {}, "ディスプレイ「" + dead + "」に接続できません"},
        {{"WAYLAND_DISPLAY=wayland-nothing"}, {}, "Wayland ディスプレイ「wayland-nothing」"},
        {{"DISPLAY=:0"}, {"-display", dead}, "ディスプレイ「" + dead + "」に接続できません"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.environment + c.arguments).join(' ').toStdString());
        const ProgramRun run = RunProgram(config.path(), c.arguments, c.environment);
        // RunProgram gives -1 for a crash or a timeout, so an abort inside the toolkit does not
        // pass as an orderly end.
        EXPECT_EQ(run.status, 1) << "-1: it crashed or hung";
        EXPECT_TRUE(run.err.startsWith("kelvane: ")) << run.err.toStdString();
        EXPECT_TRUE(run.err.contains(c.named)) << run.err.toStdString();
        // Qt's own English lines are not shown beside it.
        EXPECT_EQ(run.err.count('\n'), 1) << run.err.toStdString();
        EXPECT_EQ(run.out, "");
    }
}

// Switching autostart on and off must touch one file only, and doing either twice must succeed and
// leave the same state as doing it once. An entry of another program lies in the same folder as a
// witness.
TEST(CommandLine, AutostartOnAndOffWriteAndRemoveExactlyTheOneEntry) {
    CoreApplication();
    QTemporaryDir config;
    const QString autostart = config.path() + "/autostart";
    ASSERT_TRUE(QDir().mkpath(autostart));
    const QByteArray other = "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";
    {
        // The block closes the file before the program runs, so that its bytes are on disk by
        // then.
        QFile file(autostart + "/other.desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
    // Opens the file anew at each call and compares all its bytes, so a rewrite with other
    // contents is noticed as well as a removal.
    auto otherIsIntact = [&] {
        QFile file(autostart + "/other.desktop");
        return file.open(QIODevice::ReadOnly) && file.readAll() == other;
    };
    const QString entry = autostart + "/org.kelvane.Kelvane.desktop";

    for (int round = 0; round < 2; ++round) {  // the second time over the first one's entry
        const ProgramRun on = RunProgram(config.path(), {"--autostart", "on"});
        EXPECT_EQ(on.status, 0) << on.err.toStdString();
        EXPECT_EQ(on.out, "ログイン時に自動起動します: " + entry + "\n");
        EXPECT_EQ(Entries(autostart), QStringList({"org.kelvane.Kelvane.desktop", "other.desktop"}));
        // This folder is the child's runtime folder too, so a lock or socket left behind would
        // show up here.
        EXPECT_EQ(Entries(config.path()), QStringList({"autostart"}));
        EXPECT_TRUE(otherIsIntact());
    }
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    // The line breaks on both sides pin the whole line: the program's full path in quotes, then
    // --in-tray, so that a start at login keeps the window hidden.
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"%1\" --in-tray\n").arg(KELVANE_PROGRAM)))
        << text.toStdString();
    // An outside tool that has to be installed: when it cannot be started, execute returns a
    // negative number and the check fails.
    EXPECT_EQ(QProcess::execute("desktop-file-validate", {entry}), 0);

    // Removing an entry that is already gone counts as success, and the other program's entry
    // stays.
    for (int round = 0; round < 2; ++round) {  // the second time with nothing to remove
        const ProgramRun off = RunProgram(config.path(), {"--autostart=off"});
        EXPECT_EQ(off.status, 0) << off.err.toStdString();
        EXPECT_EQ(Entries(autostart), QStringList({"other.desktop"}));
        EXPECT_TRUE(otherIsIntact());
    }
}

// The message must give the full path of the entry, so that the user knows which folder to look
// at. Standard output stays empty, as nothing was switched on.
TEST(CommandLine, AnEntryThatCannotBeWrittenIsReportedByName) {
    CoreApplication();
    QTemporaryDir config;
    const QString autostart = config.path() + "/autostart";
    ASSERT_TRUE(QDir().mkpath(autostart));
    QFile::setPermissions(autostart, QFile::ReadOwner | QFile::ExeOwner);  // refused even for root
    const ProgramRun on = RunProgram(config.path(), {"--autostart", "on"});
    // Put back right after the run, before any check, so that the clean-up does not depend on the
    // results.
    QFile::setPermissions(autostart, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(on.status, 1);
    EXPECT_EQ(on.out, "");
    EXPECT_EQ(on.err, "kelvane: 自動起動の設定ファイルを書き込めません: " + autostart +
                          "/org.kelvane.Kelvane.desktop\n");
    // No partly written or temporary file may stay behind either.
    EXPECT_EQ(Entries(autostart), QStringList());
}

// The program in a folder whose name is no UTF-8 cannot be named in a desktop entry: it says why
// and writes nothing (Qt's own idea of the program's path is empty there).
TEST(CommandLine, AutostartFromAFolderWhoseNameIsNoUtf8IsRefusedWithTheReason) {
    CoreApplication();
    QTemporaryDir scratch;
    // The byte E9 would open a three-byte character in UTF-8, but a "/" follows it, so the path is
    // invalid. The paths are kept as std::string because a QString could not carry this byte
    // unchanged.
    const std::string folder = QFile::encodeName(scratch.path()).toStdString() + "/bin\xE9";
    const std::string program = folder + "/kelvane";
    const std::string config = QFile::encodeName(scratch.path()).toStdString() + "/config";
    // Declared after scratch and so destroyed before it: this folder goes first, then
    // QTemporaryDir removes the rest. It also runs when an ASSERT leaves the test early.
    struct RemoveAtEnd {  // QTemporaryDir cannot name it to remove it
        std::string folder;
        ~RemoveAtEnd() { std::filesystem::remove_all(folder); }
    } removeAtEnd{folder};
    ASSERT_TRUE(std::filesystem::create_directories(folder));
    // A real copy, not a symbolic link: /proc/self/exe resolves a link, so the program would see
    // its original folder.
    std::filesystem::copy_file(KELVANE_PROGRAM, program);
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);

    // The test's own names hold no quote: safe inside the shell's single quotes.
    const std::string command = "env -u DISPLAY -u WAYLAND_DISPLAY XDG_CONFIG_HOME='" + config + "' '" +
                                program + "' --autostart on >'" + config + ".out' 2>'" + config + ".err'";
    // The shell passes the raw bytes on, whereas QProcess takes its program name as a QString.
    // Both streams go to files beside the configuration folder, not into it, so that the last
    // check sees just what the program wrote.
    const int status = std::system(command.c_str());
    // The exit status can be read only after a normal exit; a child killed by a signal stops the
    // test here.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::ifstream errors(config + ".err");
    const std::string err((std::istreambuf_iterator<char>(errors)), std::istreambuf_iterator<char>());
    EXPECT_NE(err.find("UTF-8 ではない"), std::string::npos) << err;
    // Decoding turns the invalid byte into the replacement character, and encoding again gives the
    // readable form of the path that the message is expected to hold.
    EXPECT_NE(err.find(QString::fromStdString(program).toStdString()), std::string::npos)
        << err;  // shown decoded
    EXPECT_FALSE(std::filesystem::exists(config + "/autostart")) << "nothing written";
}

}  // namespace
