/*
 * Checks two ways of changing a settings file: IniFile, whose writes reach the disk one at a time,
 * and IniFileEdit, which gathers writes and puts them into the file at Save. Most tests are tables
 * of raw file bytes, placed in a temporary folder and compared byte for byte, because layout, line
 * breaks and encoding have to survive a write. The read rules come first, then single writes, then
 * edits measured against the same writes made one by one. The last test covers writes that must be
 * refused without leaving a trace.
 */
#include "platform/session/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <filesystem>
#include <functional>

#include "support/file_text.h"
#include "support/temporary_folder.h"

namespace {

using platform::IniFile;
using platform::IniFileEdit;
using platform::IniWriteError;
using testsupport::ReadText;
using testsupport::TemporaryFolder;
using testsupport::WriteText;

// A count of zero or less gives an empty text.
std::string Repeat(const std::string& piece, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += piece;
    return text;
}

// The bytes of a UTF-16 text, as an editor saves it.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    std::string bytes;
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// The file is a std::string because UTF-16 text is full of zero bytes, at which a C string would
// end.
struct ReadCase {
    const char* name;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;  // "<default>" when the default must come back
};

// Names match without regard to case or surrounding blanks. A value runs from the first equals
// sign to the end of the line, loses its outer blanks and keeps the inner ones.
TEST(IniFileRead, FollowsTheProfileRules) {
    const ReadCase cases[] = {
        {"plain", "[Option]\nMinute=5\n", "Option", "Minute", "5"},
        {"names ignore case", "[oPtIoN]\nMINUTE=5\n", "Option", "minute", "5"},
        {"blanks around name and value", "[ Option ]\n  Minute \t=  3 and 4 \t\n", "Option", "Minute",
         "3 and 4"},
        {"key of another section", "[Form]\nMinute=5\n[Option]\nSecond=1\n", "Option", "Minute", "<default>"},
        {"missing section", "[Form]\nLeft=1\n", "Option", "Left", "<default>"},
        {"first of two equal keys", "[File]\nDir=a\ndir=b\n", "File", "DIR", "a"},
        {"comment is no entry", "[File]\n;Dir=a\n", "File", "Dir", "<default>"},
        {"entry before every section", "Dir=a\n[File]\n", "File", "Dir", "<default>"},
        {"value holds an equals sign", "[File]\nFName=/a=b/c.jpg\n", "File", "FName", "/a=b/c.jpg"},
        {"empty value is no default", "[File]\nFName=\n", "File", "FName", ""},
        {"CRLF lines", "[File]\r\nFName=x.bmp\r\nDir=y\r\n", "File", "FName", "x.bmp"},
        {"byte-order mark", "\xEF\xBB\xBF[File]\nFName=x\n", "File", "FName", "x"},
        {"last line without break", "[File]\nFName=x", "File", "FName", "x"},
        {"Japanese text", "[File]\nBackBmp=C:\\WINDOWS\\花見.bmp\n", "File", "BackBmp",
         "C:\\WINDOWS\\花見.bmp"},
        {"a long value whole", "[File]\nFName=" + Repeat("a", 3054) + "\n", "File", "FName",
         Repeat("a", 3054)},
        {"UTF-16 with its mark", Utf16(u"\uFEFF[File]\r\nFName=/p/花.jpg\r\n", false), "File", "FName",
         "/p/花.jpg"},
        {"big-endian UTF-16", Utf16(u"\uFEFF[File]\nFName=/p/花.jpg\n", true), "File", "FName", "/p/花.jpg"},
    };
    TemporaryFolder folder;
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        WriteText(folder.File("case.ini"), c.file);
        // The default is a text that no row stores, so a value that was found can be told from one
        // that was not, even an empty one.
        EXPECT_EQ(IniFile(folder.File("case.ini")).ReadString(c.section, c.key, "<default>"), c.expected);
    }
    // Neither a missing file nor a folder in its place is an error when reading; both give the
    // default.
    EXPECT_EQ(IniFile(folder.File("missing.ini")).ReadString("File", "FName", "<default>"), "<default>");
    EXPECT_EQ(IniFile(folder.Path()).ReadString("File", "FName", "<default>"), "<default>");
}

// A value counts only if all of it is a number that fits; otherwise the default comes back, never
// a part such as the 12 of 12abc.
TEST(IniFileRead, IntegersAndBooleans) {
    struct IntegerCase {
        const char* value;
        int expected;  // read with the default 7
    };
    // Hex digits fill the 32 bits of an int, so 0xFFFFFFFF is -1, while 0x100000000 needs a 33rd
    // bit and gives the default. Decimal values must lie between INT_MIN and INT_MAX, so
    // 2147483648 is one too many. A minus sign is allowed before decimal digits, a plus sign is
    // not.
    const IntegerCase integers[] = {
        {"42", 42},
        {"-15", -15},
        {"0", 0},
        {" 8 ", 8},
        {"0x10", 16},
        {"0X1f", 31},
        {"0xFFFFFFFF", -1},
        {"0x", 7},
        {"0xg", 7},
        {"0x1g", 7},
        {"0x-1", 7},
        {"0x100000000", 7},
        {"12abc", 7},
        {"abc", 7},
        {"", 7},
        {"+5", 7},
        {"-", 7},
        {"1.5", 7},
        {"2147483648", 7},
        {"-2147483648", INT_MIN},
        {"2147483647", INT_MAX},
    };
    TemporaryFolder folder;
    // One object serves all rows while the file changes beneath it, so each read must look at the
    // file anew and not at a kept copy.
    IniFile ini(folder.File("n.ini"));
    for (const IntegerCase& c : integers) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        WriteText(ini.FileName(), std::string("[Option]\nMinute=") + c.value + "\n");
        EXPECT_EQ(ini.ReadInteger("Option", "Minute", 7), c.expected);
    }
    // The file left by the last row has no such key, so the default returns as given.
    EXPECT_EQ(ini.ReadInteger("Option", "Second", -1), -1);

    struct BoolCase {
        const char* value;
        bool defaultValue;
        bool expected;
    };
    // Booleans follow the integer rules: zero is false, any other number true, and text that is no
    // number gives the default. The numeric rows use the opposite of the expected result as
    // default, so falling back to it cannot pass.
    const BoolCase bools[] = {
        {"1", false, true},   {"0", true, false},    {"2", false, true},      {"-1", false, true},
        {"0x0", true, false}, {"yes", false, false}, {"letters", true, true},
    };
    for (const BoolCase& c : bools) {
        SCOPED_TRACE(std::string("value \"") + c.value + "\"");
        WriteText(ini.FileName(), std::string("[Option]\nRandom=") + c.value + "\n");
        EXPECT_EQ(ini.ReadBool("Option", "Random", c.defaultValue), c.expected);
    }
    EXPECT_TRUE(ini.ReadBool("Option", "Missing", true));
    EXPECT_FALSE(ini.ReadBool("Option", "Missing", false));
}

// Both file texts are std::string for the sake of the zero bytes in the UTF-16 rows.
struct WriteCase {
    const char* name;
    std::string before;  // "<none>": no file
    const char* section;
    const char* key;
    const char* value;
    std::string after;
};

// Besides the value, only the blanks after the old value may go: "  LEFT = 10 " becomes "  LEFT =
// 72", with its indentation, spelling and spacing kept. A new key follows the last entry of its
// section, ahead of trailing comments and blank lines. A new section is set off by one blank line,
// and added lines take the file's own line break and encoding.
TEST(IniFileWrite, ChangesOnlyTheOneEntry) {
    const WriteCase cases[] = {
        {"creates a missing file", "<none>", "Form", "Left", "72", "[Form]\nLeft=72\n"},
        {"fills an empty file", "", "Form", "Left", "72", "[Form]\nLeft=72\n"},
        {"replaces where the key stands", "[form]\n  LEFT = 10 \nTop=5\n", "Form", "Left", "72",
         "[form]\n  LEFT = 72\nTop=5\n"},
        {"appends a key at the end of its section", "[A]\nx=1\n;note\n\n[B]\ny=2\n", "a", "z", "3",
         "[A]\nx=1\nz=3\n;note\n\n[B]\ny=2\n"},
        {"key into a section without entries", "[A]\n[B]\ny=2\n", "A", "z", "3", "[A]\nz=3\n[B]\ny=2\n"},
        {"appends a section after a blank line", "[A]\nx=1\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"no second blank line", "[A]\nx=1\n\n", "B", "y", "2", "[A]\nx=1\n\n[B]\ny=2\n"},
        {"last line without break", "[A]\nx=1", "A", "z", "3", "[A]\nx=1\nz=3\n"},
        {"keeps CRLF", "[A]\r\nx=1\r\n", "B", "y", "2", "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n"},
        {"keeps the byte-order mark", "\xEF\xBB\xBF[A]\nx=1\n", "A", "x", "2", "\xEF\xBB\xBF[A]\nx=2\n"},
        {"empty value", "[A]\nx=1\n", "A", "x", "", "[A]\nx=\n"},
        {"second equal section untouched", "[A]\nx=1\n[B]\n[a]\nx=9\n", "A", "x", "2",
         "[A]\nx=2\n[B]\n[a]\nx=9\n"},
        {"stays UTF-16", Utf16(u"\uFEFF[A]\r\nx=1\r\n", false), "A", "y", "花",
         Utf16(u"\uFEFF[A]\r\nx=1\r\ny=花\r\n", false)},
        {"stays big-endian UTF-16", Utf16(u"\uFEFF[A]\nx=1\n", true), "B", "y", "2",
         Utf16(u"\uFEFF[A]\nx=1\n\n[B]\ny=2\n", true)},
        // Taken as bytes, the write made the file clean UTF-16 and so unreadable the next time.
        {"damaged UTF-16 stays UTF-16", Utf16(u"\uFEFF[A]\nx=1\n", true) + "\x01", "A", "y", "2",
         Utf16(u"\uFEFF[A]\nx=1\ny=2\n\uFFFD", true)},
    };
    TemporaryFolder folder;
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string path = folder.File("w.ini");
        std::filesystem::remove(path);
        if (c.before != "<none>") WriteText(path, c.before);
        IniFile ini(path);
        ini.WriteString(c.section, c.key, c.value);
        EXPECT_EQ(ReadText(path), c.after);
        // Reading back shows that the written file can still be parsed in its encoding, which the
        // comparison of bytes alone does not.
        EXPECT_EQ(ini.ReadString(c.section, c.key, "<default>"), c.value);
    }
}

// Many writes made as one replacement leave exactly the bytes of the same writes one by one,
// whatever the file looked like (every case of the table above, plus a save's whole key list).
TEST(IniFileEdit, GivesTheBytesOfTheWritesOneByOneInOneReplacement) {
    struct Write {
        const char* section;
        const char* key;
        const char* value;
    };
    // The list makes later writes depend on earlier ones: Left is written twice, File appears in
    // three spellings, and the new section New is met again as new. An edit must therefore find
    // its own unsaved entries; Left ends as 73, and k of New as w.
    const std::vector<Write> save = {
        {"Form", "Left", "72"}, {"Form", "Top", "42"},     {"Option", "Minute", "1"}, {"Option", "Auto", "0"},
        {"File", "Count", "2"}, {"File", "0", "/p/a.jpg"}, {"file", "1", ""},         {"FILE", "Dir", "/p/"},
        {"Form", "Left", "73"}, {"New", "k", "v"},         {"new", "K", "w"}};
    // The starting texts differ in line breaks, encoding, repeated sections and missing final
    // breaks, since each of these affects where and how a line is added.
    const std::string starts[] = {"<none>",
                                  "",
                                  "; hand-written\n[form]\n  LEFT = 10 \nTop=5\n",
                                  "[A]\r\nx=1\r\n",
                                  "\xEF\xBB\xBF[File]\nCount=0",
                                  "[Option]\n[File]\n1=old\n[option]\nMinute=9\n\n\n",
                                  Utf16(u"\uFEFF[File]\r\nCount=0\r\n", false),
                                  "\xFE\xFF]\n[a]\xFF\x05=1\n\x02",  // damaged UTF-16
                                  "\r"};  // one line, no break: the first write makes it a CRLF
    TemporaryFolder folder;
    const std::string oneByOne = folder.File("one-by-one.ini");
    const std::string atOnce = folder.File("at-once.ini");
    for (const std::string& start : starts) {
        SCOPED_TRACE(start);
        // Both files go, so that the two sides begin each round from the same state.
        std::filesystem::remove(oneByOne);
        std::filesystem::remove(atOnce);
        if (start != "<none>") {
            WriteText(oneByOne, start);
            WriteText(atOnce, start);
        }
        IniFile ini(oneByOne);
        IniFileEdit edit(atOnce);
        for (const Write& w : save) {
            ini.WriteString(w.section, w.key, w.value);
            edit.WriteString(w.section, w.key, w.value);
        }
        // Until Save the disk must show the starting text. For a file that did not exist, the
        // comparison expects ReadText to give an empty text and so also catches one created too
        // early.
        EXPECT_EQ(ReadText(atOnce), start == "<none>" ? "" : start) << "written before Save";
        edit.Save();
        // The writes one by one serve as the measure here; their own bytes are checked by the
        // table of the test before.
        EXPECT_EQ(ReadText(atOnce), ReadText(oneByOne));
    }
}

// An edit without writes leaves the file alone, even one whose broken UTF-16 a save would mend.
TEST(IniFileEdit, WithoutWritesLeavesTheFileByteForByte) {
    TemporaryFolder folder;
    const std::string path = folder.File("s.ini");
    // The first two bytes announce UTF-16, but 33 bytes of single-byte text follow. That is an odd
    // number, so the last unit is incomplete and decoding and encoding again could not give the
    // same bytes.
    const std::string damaged = "\xFF\xFEorp=42\n[File]\nCount=1\n0=/p/a.jpg\n";
    WriteText(path, damaged);
    // Save has to notice that nothing was written and skip the replacement altogether.
    IniFileEdit(path).Save();
    EXPECT_EQ(ReadText(path), damaged);
}

// Bytes that are no UTF-8 reach a UTF-16 file as U+FFFD; two writes to such a name, at once or one
// by one, meet in the same section.
TEST(IniFileEdit, NamesThatAreNoUtf8MeetInAUtf16FileAsTheyWillReadBack) {
    TemporaryFolder folder;
    const std::string oneByOne = folder.File("one.ini");
    const std::string atOnce = folder.File("all.ini");
    WriteText(oneByOne, Utf16(u"\uFEFF[A]\nx=1\n", false));
    WriteText(atOnce, Utf16(u"\uFEFF[A]\nx=1\n", false));
    IniFile ini(oneByOne);
    IniFileEdit edit(atOnce);
    // The second round must find the section and key of the first. In the edit these are still in
    // memory, and comparing the raw byte \xC0 with the stored U+FFFD would miss them and add a
    // second section.
    for (const char* value : {"1", "2"}) {
        ini.WriteString("B\xC0", "k\xAB", value);
        edit.WriteString("B\xC0", "k\xAB", value);
    }
    edit.Save();
    // One section with one key, holding the later value, shows that the names met.
    EXPECT_EQ(ReadText(atOnce), Utf16(u"\uFEFF[A]\nx=1\n\n[B\uFFFD]\nk\uFFFD=2\n", false));
    EXPECT_EQ(ReadText(oneByOne), ReadText(atOnce));
}

// A value with a line break stops the whole edit before anything reaches the file.
TEST(IniFileEdit, ARefusedValueLeavesTheFileAsItWas) {
    TemporaryFolder folder;
    const std::string path = folder.File("s.ini");
    WriteText(path, "[A]\nx=1\n");
    IniFileEdit edit(path);
    // A valid write comes first, to show that even an accepted change is not on disk when a later
    // one is refused.
    edit.WriteString("A", "x", "2");
    EXPECT_THROW(edit.WriteString("A", "y", "two\nlines"), IniWriteError);
    EXPECT_EQ(ReadText(path), "[A]\nx=1\n");
}

// Follows a file with mixed case, odd spacing, comments and an unknown key through several writes,
// each of which must touch its own line only.
TEST(IniFileWrite, HandWrittenFileSurvivesByteForByte) {
    const std::string handWritten =
        "; Kelvane settings, edited by hand\n"
        "\n"
        "[FORM]\n"
        "left = 100   \n"
        "  TOP=\t-20\n"
        "Unknown=kept as it is\n"
        "\n"
        "# not a comment for the profile rules, but no entry either\n"
        "[option]\n"
        "minute=0x10\n"
        "Extra   =  spaced   value  \n"
        "; trailing comment\n";
    TemporaryFolder folder;
    std::string path = folder.File("kelvane.ini");
    WriteText(path, handWritten);
    IniFile ini(path);
    // The file spells these names in other cases, pads 100 with blanks and writes the minute in
    // hex, where 0x10 is 16.
    EXPECT_EQ(ini.ReadInteger("Form", "Left", -1), 100);
    EXPECT_EQ(ini.ReadInteger("Form", "Top", -1), -20);
    EXPECT_EQ(ini.ReadInteger("Option", "Minute", -1), 16);

    // These writes take each path in turn: three replace an existing value, Random is added to a
    // section that exists, and FName needs a new section.
    ini.WriteInteger("Form", "Left", 72);
    ini.WriteInteger("Form", "Top", 42);
    ini.WriteInteger("Option", "Minute", 1);
    ini.WriteBool("Option", "Random", true);
    ini.WriteString("File", "FName", "/pictures/花.jpg");

    // Random stands after Extra and before the trailing comment, because a new key follows the
    // last entry. The hex minute is replaced by a decimal 1, and the boolean is stored as 1.
    EXPECT_EQ(ReadText(path),
              "; Kelvane settings, edited by hand\n"
              "\n"
              "[FORM]\n"
              "left = 72\n"
              "  TOP=\t42\n"
              "Unknown=kept as it is\n"
              "\n"
              "# not a comment for the profile rules, but no entry either\n"
              "[option]\n"
              "minute=1\n"
              "Extra   =  spaced   value  \n"
              "Random=1\n"
              "; trailing comment\n"
              "\n"
              "[File]\n"
              "FName=/pictures/花.jpg\n");
    // An entry no write named still reads as before, with its inner blanks.
    EXPECT_EQ(ini.ReadString("option", "extra", ""), "spaced   value");
}

// Each refusal must raise IniWriteError with a message that starts with the path, and leave both
// the file and its folder as they were.
TEST(IniFileWrite, RefusedWritesRaiseTheErrorAndChangeNothing) {
    struct RefusalCase {
        const char* name;
        std::string file;  // relative to the temporary folder
        // Builds the obstacle inside a fresh folder, so that no row sees the permissions or files
        // of another.
        std::function<void(const TemporaryFolder&)> prepare;
        std::string value;
    };
    const std::string original = "[A]\nx=1\n";
    const RefusalCase cases[] = {
        {"read-only file", "ro/file.ini",
         [&](const TemporaryFolder& f) {
             std::filesystem::create_directory(f.File("ro"));
             // The folder stays writable here, so the file's own permission has to be respected
             // even though a new file could be put in its place.
             WriteText(f.File("ro/file.ini"), original);
             ::chmod(f.File("ro/file.ini").c_str(), 0444);
         },
         "2"},
        {"file in a read-only folder", "rodir/file.ini",
         [&](const TemporaryFolder& f) {
             std::filesystem::create_directory(f.File("rodir"));
             // Here it is the other way round: the file keeps its normal permissions and only the
             // folder forbids changes, which is enough for a refusal.
             WriteText(f.File("rodir/file.ini"), original);
             ::chmod(f.File("rodir").c_str(), 0555);
         },
         "2"},
        {"new file in a read-only folder", "rodir2/file.ini",
         [&](const TemporaryFolder& f) {
             // No file is made, so the refused write must not leave one behind either.
             std::filesystem::create_directory(f.File("rodir2"));
             ::chmod(f.File("rodir2").c_str(), 0555);
         },
         "2"},
        {"missing folder", "nowhere/file.ini", [](const TemporaryFolder&) {}, "2"},
        {"a folder in the file's place", "dir/file.ini",
         [](const TemporaryFolder& f) { std::filesystem::create_directories(f.File("dir/file.ini")); }, "2"},
        {"line break in the value", "lb/file.ini",
         [&](const TemporaryFolder& f) {
             std::filesystem::create_directory(f.File("lb"));
             // Written out as it is, the value of this row would end its line and add a section
             // and a key of its own.
             WriteText(f.File("lb/file.ini"), original);
         },
         "2\n[Injected]\nkey=1"},
    };
    for (const RefusalCase& c : cases) {
        SCOPED_TRACE(c.name);
        TemporaryFolder folder;
        c.prepare(folder);
        std::string path = folder.File(c.file);
        std::string before = std::filesystem::is_regular_file(path) ? ReadText(path) : "<none>";
        // The error code lets a missing parent folder give an empty list instead of an exception,
        // as the row with the missing folder needs.
        auto listing = [&] {
            std::string names;
            std::error_code error;
            for (const auto& entry :
                 std::filesystem::directory_iterator(std::filesystem::path(path).parent_path(), error)) {
                names += entry.path().filename().string() + ";";
            }
            return names;
        };
        std::string filesBefore = listing();
        // A try block and not EXPECT_THROW, because the message is examined too. ADD_FAILURE does
        // not end the test, so the checks below still run when nothing is thrown.
        try {
            IniFile(path).WriteString("A", "x", c.value);
            ADD_FAILURE() << "the write was not refused";
        } catch (const IniWriteError& error) {
            // Searching backwards from position 0 can match only at the very start, which makes
            // this a test for the beginning of the message.
            EXPECT_EQ(std::string(error.what()).rfind(path + " に書き込めません", 0), 0u) << error.what();
        }
        EXPECT_EQ(std::filesystem::is_regular_file(path) ? ReadText(path) : "<none>", before);
        // Compares the names in the folder, so a helper file from a write that was given up would
        // show.
        EXPECT_EQ(listing(), filesBefore) << "a stray file was left behind";
    }
}

}  // namespace
