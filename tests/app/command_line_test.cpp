#include "app/command_line.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <sstream>

namespace {

using app::CommandLineAction;

QCoreApplication& Application() {
    static int argc = 1;
    static char name[] = "kelvane";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* application = new QCoreApplication(argc, argv);  // lives until the end
    return *application;
}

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
    Application();
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
    struct Case {
        QStringList arguments;
        CommandLineAction action;
        int status;
    };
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
        const QStringList arguments = QStringList{"kelvane"} + c.arguments;
        EXPECT_STREQ(Name(app::ParseCommandLine(arguments).action), Name(c.action));

        std::ostringstream out;
        std::ostringstream err;
        EXPECT_EQ(app::RunCommandLine(arguments, out, err), c.status);
        if (c.status == app::kStartTheProgram || c.status == app::kStartInTray) {
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(err.str(), "");
        } else if (c.status == 0) {
            EXPECT_NE(out.str(), "");
            EXPECT_EQ(err.str(), "");
        } else {
            // The reason first, then the usage, all on standard error.
            EXPECT_EQ(out.str(), "");
            EXPECT_EQ(err.str().rfind("kelvane: ", 0), 0u) << err.str();
            EXPECT_NE(err.str().find("--autostart <on|off>"), std::string::npos) << err.str();
        }
    }
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    Application();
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

struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// The real program, without a display, with its own configuration folder.
ProgramRun RunProgram(const QString& configHome, const QStringList& arguments) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove("DISPLAY");
    environment.remove("WAYLAND_DISPLAY");
    environment.remove("QT_QPA_PLATFORM");
    environment.insert("XDG_CONFIG_HOME", configHome);
    process.setProcessEnvironment(environment);
    process.start(KELVANE_PROGRAM, arguments);
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())};
}

QStringList Entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

TEST(CommandLine, TheProgramAnswersWithoutADisplay) {
    Application();
    QTemporaryDir config;
    const ProgramRun version = RunProgram(config.path(), {"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, QStringLiteral("Kelvane " KELVANE_VERSION "\n"));
    EXPECT_EQ(version.err, "");

    const ProgramRun help = RunProgram(config.path(), {"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.out.contains("--autostart <on|off>")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--version")) << help.out.toStdString();
    EXPECT_TRUE(help.out.contains("--in-tray")) << help.out.toStdString();
    // In one language: the parser's own headings too.
    EXPECT_TRUE(help.out.startsWith("使い方: ")) << help.out.toStdString();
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

TEST(CommandLine, AutostartOnAndOffWriteAndRemoveExactlyTheOneEntry) {
    Application();
    QTemporaryDir config;
    const QString autostart = config.path() + "/autostart";
    ASSERT_TRUE(QDir().mkpath(autostart));
    const QByteArray other = "[Desktop Entry]\nType=Application\nName=Other\nExec=other\n";
    {
        QFile file(autostart + "/other.desktop");
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(other);
    }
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
        EXPECT_EQ(Entries(config.path()), QStringList({"autostart"}));
        EXPECT_TRUE(otherIsIntact());
    }
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=\"%1\" --in-tray\n").arg(KELVANE_PROGRAM)))
        << text.toStdString();
    EXPECT_EQ(QProcess::execute("desktop-file-validate", {entry}), 0);

    for (int round = 0; round < 2; ++round) {  // the second time with nothing to remove
        const ProgramRun off = RunProgram(config.path(), {"--autostart=off"});
        EXPECT_EQ(off.status, 0) << off.err.toStdString();
        EXPECT_EQ(Entries(autostart), QStringList({"other.desktop"}));
        EXPECT_TRUE(otherIsIntact());
    }
}

TEST(CommandLine, AnEntryThatCannotBeWrittenIsReportedByName) {
    Application();
    QTemporaryDir config;
    const QString autostart = config.path() + "/autostart";
    ASSERT_TRUE(QDir().mkpath(autostart));
    QFile::setPermissions(autostart, QFile::ReadOwner | QFile::ExeOwner);  // refused even for root
    const ProgramRun on = RunProgram(config.path(), {"--autostart", "on"});
    QFile::setPermissions(autostart, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(on.status, 1);
    EXPECT_EQ(on.out, "");
    EXPECT_EQ(on.err, "kelvane: 自動起動の設定ファイルを書き込めません: " + autostart +
                          "/org.kelvane.Kelvane.desktop\n");
    EXPECT_EQ(Entries(autostart), QStringList());
}

}  // namespace
