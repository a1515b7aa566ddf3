/*
 * Exercises the atomic file writer through real files: replacing, being killed in mid-write, links
 * and permissions, cleaning up leftovers and refusing. Two callers, a settings save and a picture
 * save, sit in one table, and the kill test and the link test run over both. Each caller can write
 * two versions, whose bytes are first read back as references and later compared with whatever the
 * file holds. Every case works in a temporary folder of its own, and two tests fork processes to
 * get a writer that dies or a process id that is no longer in use.
 */
#include "fileio/atomic_write.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <random>

#include "imaging/codecs/bmp_writer.h"
#include "platform/session/ini_file.h"
#include "samples/patterns.h"
#include "support/file_text.h"
#include "support/temporary_folder.h"

namespace {

using testsupport::ReadText;
using testsupport::TemporaryFolder;
using testsupport::WriteText;

// One program file written through the atomic writer, in one of two versions.
struct Caller {
    const char* name;
    std::function<void(const std::string& path)> prepare;  // makes a large first file
    // The same flag must give the same bytes on every call, because the tests compare whole files
    // with an earlier copy.
    std::function<void(const std::string& path, bool first)> write;
};

// The count must not be negative: the cast would turn -1 into the largest size and the string
// constructor would throw.
std::string Repeat(char c, int times) { return std::string(static_cast<std::size_t>(times), c); }

const std::vector<Caller>& Callers() {
    static const std::vector<Caller> callers = {
        {"settings file",
         [](const std::string& path) {
             // A large file makes every save take long enough for the kills to land inside it.
             std::string filler = "[Filler]\n";
             // Each line takes 106 to 109 bytes, so the file comes to about 540 kB.
             for (int i = 0; i < 5000; ++i)
                 filler += "Key" + std::to_string(i) + "=" + Repeat('v', 100) + "\n";
             WriteText(path, filler);
         },
         [](const std::string& path, bool first) {
             // Both values are 2000 characters long, so the length of the value cannot tell the
             // versions apart, only its letters.
             platform::IniFile(path).WriteString("File", "FName", Repeat(first ? 'A' : 'B', 2000));
         }},
        {"wallpaper file", [](const std::string&) {},
         [](const std::string& path, bool first) {
             // Static, so the noise is computed once. The kill test writes both versions before it
             // forks, so each child inherits finished pictures and spends its time writing.
             static const imaging::Bitmap a = samples::NoisePattern(640, 400, 1);
             static const imaging::Bitmap b = samples::NoisePattern(640, 400, 2);
             imaging::WriteBmpFile(first ? a : b, path);
         }},
    };
    return callers;
}

// Directory order is unspecified, so callers compare a single name or just the count. Names with a
// leading dot are left out, as a killed writer may leave such temporaries behind.
std::vector<std::string> VisibleNames(const std::string& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name[0] != '.') names.push_back(name);
    }
    return names;
}

// A writer killed at any moment leaves the old or the new file, never a mixture or a stub, and
// its unfinished temporary file stays hidden.
TEST(AtomicWrite, KilledWriterLeavesTheOldOrTheNewFile) {
    for (const Caller& caller : Callers()) {
        SCOPED_TRACE(caller.name);
        TemporaryFolder folder;
        const std::string path = folder.File("target");
        caller.prepare(path);
        caller.write(path, true);
        const std::string fileA = ReadText(path);
        caller.write(path, false);
        const std::string fileB = ReadText(path);
        // If the two versions were equal, the comparison after each kill would prove nothing about
        // which write had landed.
        ASSERT_NE(fileA, fileB);

        // A fixed seed repeats the same delays in every run, though where in a write the kill
        // lands still depends on scheduling.
        std::mt19937 random(12345);
        for (int round = 0; round < 40; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            pid_t child = ::fork();
            ASSERT_GE(child, 0);
            // The child alternates versions until it is killed. Should a write throw, _exit ends
            // it without running destructors or exit handlers copied from the parent, and keeps it
            // from going on with the test.
            if (child == 0) {
                try {
                    for (bool a = true;; a = !a) caller.write(path, a);
                } catch (...) {
                }
                ::_exit(1);
            }
            ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(random));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            // Read only after waitpid has returned, when the child can no longer change the file.
            const std::string now = ReadText(path);
            ASSERT_TRUE(now == fileA || now == fileB) << "file of " << now.size() << " bytes";
        }
        EXPECT_EQ(VisibleNames(folder.Path()), std::vector<std::string>{"target"});
        // An ordinary write must still succeed among whatever the killed writers left.
        caller.write(path, true);
        EXPECT_EQ(ReadText(path), fileA);
    }
}

// What a start removes: only hidden temporaries of the given file whose writer no longer runs.
TEST(AtomicWrite, StaleTemporariesOfWritersThatAreGoneAreRemovedAndNothingElse) {
    // The child exits at once and waitpid reaps it. Until then it would be a zombie, whose process
    // id still counts as existing.
    const pid_t gone = ::fork();
    ASSERT_GE(gone, 0);
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string dead = std::to_string(gone);
    const std::string alive = std::to_string(::getpid());

    TemporaryFolder folder;
    WriteText(folder.File("kelvane.ini"), "[A]\n");
    const std::vector<std::string> removed = {".kelvane.ini." + dead + ".0.tmp",
                                              ".kelvane.ini." + dead + ".17.tmp"};
    const std::vector<std::string> kept = {
        ".kelvane.ini." + alive + ".0.tmp",  // a writer at work
        ".kelvane.ini.1.0.tmp",              // process 1 always runs
        ".Kelvane.bmp." + dead + ".0.tmp",   // another file's
        "kelvane.ini." + dead + ".0.tmp",    // not hidden
        ".kelvane.ini." + dead + ".tmp",     // no counter
        ".kelvane.ini.x" + dead + ".0.tmp",  // no process id
        ".kelvane.ini." + dead + ".0.tmp~",  // another ending
    };
    for (const std::string& name : removed) WriteText(folder.File(name), "half");
    for (const std::string& name : kept) WriteText(folder.File(name), "other");
    // Its name fits the pattern of a removable temporary in full, so only its being a folder can
    // spare it.
    std::filesystem::create_directory(folder.File(".kelvane.ini." + dead + ".5.tmp"));  // a folder

    fileio::RemoveStaleTemporaries(folder.File("kelvane.ini"));
    for (const std::string& name : removed) EXPECT_FALSE(std::filesystem::exists(folder.File(name))) << name;
    for (const std::string& name : kept) EXPECT_EQ(ReadText(folder.File(name)), "other") << name;
    EXPECT_TRUE(std::filesystem::is_directory(folder.File(".kelvane.ini." + dead + ".5.tmp")));
    EXPECT_EQ(ReadText(folder.File("kelvane.ini")), "[A]\n");
}

TEST(AtomicWrite, KeepsPermissionsAndFollowsLinks) {
    for (const Caller& caller : Callers()) {
        SCOPED_TRACE(caller.name);
        TemporaryFolder folder;
        const std::string target = folder.File("real");
        const std::string link = folder.File("link");
        caller.write(target, true);
        const std::string fileA = ReadText(target);
        ::chmod(target.c_str(), 0640);
        std::filesystem::create_symlink(target, link);

        // Writing through the link must replace the file it points to. Renaming over the link
        // itself would leave "real" with the old bytes.
        caller.write(link, false);

        EXPECT_TRUE(std::filesystem::is_symlink(link));
        EXPECT_NE(ReadText(target), fileA);
        caller.write(target, true);
        EXPECT_EQ(ReadText(link), fileA);
        struct stat status {};
        ASSERT_EQ(::stat(target.c_str(), &status), 0);
        // The mask drops the file type bits. 0640 differs from the 0644 that a new file gets under
        // the common umask 022, so a mode that was not carried over shows up.
        EXPECT_EQ(status.st_mode & 07777, 0640u);
        EXPECT_EQ(VisibleNames(folder.Path()).size(), 2u);
    }
}

// Pieces handed over together (more than one system call takes, empty ones among them) land in
// their order between what was written before and after them.
TEST(AtomicWrite, PiecesLandInTheirOrder) {
    TemporaryFolder folder;
    const std::string path = folder.File("pieces");
    std::vector<std::string> texts;
    // Piece 7 is empty and piece 8 is "8xxx;". Of the 3000 pieces 429 are empty, and the 2571
    // others still exceed twice the 1024 that Linux takes in one vectored write.
    for (int i = 0; i < 3000; ++i)
        texts.push_back(i % 7 == 0 ? "" : std::to_string(i) + Repeat('x', i % 5) + ";");
    std::vector<fileio::AtomicFileWriter::Piece> pieces;
    std::string expected = "before|";
    for (const std::string& text : texts) {
        // A piece holds only a pointer and a length, so texts must stay unchanged until the write
        // is done.
        pieces.push_back({text.data(), text.size()});
        expected += text;
    }
    expected += "|after";
    fileio::AtomicFileWriter writer(path);
    writer.Write("before|", 7);
    writer.Write(pieces);
    writer.Write("|after", 6);
    ASSERT_EQ(writer.Commit(), fileio::WriteStatus::kOk);
    EXPECT_EQ(ReadText(path), expected);
}

// What each kind of refusal is called, so that every caller can name it in its own words.
TEST(AtomicWrite, RefusalsChangeNothingAndSayWhichKind) {
    struct RefusalCase {
        const char* name;
        std::function<void(const TemporaryFolder&)> prepare;
        const char* file;  // relative to the temporary folder
        fileio::WriteStatus expected;
    };
    const RefusalCase cases[] = {
        {"missing folder", [](const TemporaryFolder&) {}, "nowhere/file", fileio::WriteStatus::kCannotCreate},
        {"read-only folder",
         [](const TemporaryFolder& f) {
             // Permission bits do not stop root, so this case and the next one need an ordinary
             // user.
             std::filesystem::create_directory(f.File("ro"));
             ::chmod(f.File("ro").c_str(), 0555);
         },
         "ro/file", fileio::WriteStatus::kCannotCreate},
        {"read-only file",
         [](const TemporaryFolder& f) {
             // A rename needs write permission on the folder alone, so the refusal has to come
             // from looking at the file's own mode.
             WriteText(f.File("file"), "old");
             ::chmod(f.File("file").c_str(), 0444);
         },
         "file", fileio::WriteStatus::kCannotWrite},
        {"a folder in the file's place",
         [](const TemporaryFolder& f) { std::filesystem::create_directory(f.File("file")); }, "file",
         fileio::WriteStatus::kCannotWrite},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        c.prepare(folder);
        const std::string path = folder.File(c.file);
        // Noted before the call. It is true only for the read-only file, whose old text must
        // survive.
        const bool wasFile = std::filesystem::is_regular_file(path);
        EXPECT_EQ(fileio::ReplaceFileAtomically(path, "new"), c.expected);
        if (wasFile) {
            EXPECT_EQ(ReadText(path), "old");
        }
        std::error_code error;
        for (const auto& entry : std::filesystem::recursive_directory_iterator(folder.Path(), error)) {
            // Hidden names count here too, unlike in VisibleNames: a refused write may leave no
            // temporary at all.
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
        }
    }
}

}  // namespace
