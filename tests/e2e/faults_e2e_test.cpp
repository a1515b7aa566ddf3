// The resident program under faults and bad input, on a private Xvfb with a tray host: ten copies
// started at once, the X server ending under it, and a folder of damaged pictures stepped through
// and applied one by one.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "imaging/imaging_messages.h"
#include "program_session.h"
#include "support/file_text.h"

namespace {

using testsupport::kChangeButtonX;
using testsupport::kChangeButtonY;
using testsupport::PingRecord;
using testsupport::ProgramSession;
using testsupport::WaitUntil;

// Where the button to the next picture lies in the main window (its middle).
constexpr int kNextButtonX = 472;
constexpr int kNextButtonY = 424;

std::string SavedJpeg(const std::string& path, QColor colour, int width = 64, int height = 48) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    image.save(QString::fromStdString(path), "JPEG", 90);
    return path;
}

std::string SavedPng(const std::string& path, QColor colour, int width, int height) {
    QImage image(width, height, QImage::Format_RGB888);
    image.fill(colour);
    image.save(QString::fromStdString(path), "PNG");
    return path;
}

// Manual mode in `folder`; the desktop shows `shown` so that the list opens on the folder.
void StartIn(ProgramSession& session, const std::string& folder, const std::string& shown) {
    session.WriteSettings("[Form]\nLeft=0\nTop=0\n[Option]\nAuto=1\n[File]\nDir=" + folder + "/\n");
    session.WriteDesktopStore("[Desktop]\nTileWallpaper=0\nWallpaperStyle=2\nWallpaper=" + shown + "\n");
    ASSERT_TRUE(session.Start());
}

TEST(Faults, TenCopiesStartedAtOnceLeaveExactlyOneRunning) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    EXPECT_EQ(session.StartCopiesAtOnce(10), 1);
    EXPECT_TRUE(WaitUntil([&] { return !session.MainWindow().empty(); }));
    EXPECT_TRUE(WaitUntil([&] { return !session.TrayIconWindow().empty(); }));
}

// The X server ends while an apply may be under way: the program ends, and the settings file is
// the one before that apply or the one after it, never a mix or a part.
TEST(Faults, TheXServerEndingLeavesTheSettingsFileWhole) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    const std::string folder = pictures.path().toStdString();
    const std::string first = SavedJpeg(folder + "/a.jpg", QColor(200, 40, 40), 800, 600);
    const std::string second = SavedJpeg(folder + "/b.jpg", QColor(40, 40, 200), 800, 600);
    StartIn(session, folder, first);
    const std::string window = session.MainWindow();

    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    ASSERT_TRUE(WaitUntil([&] {
        return testsupport::ReadText(session.SettingsFile()).find("FName=" + first) != std::string::npos;
    }));
    const std::string before = testsupport::ReadText(session.SettingsFile());
    std::string after = before;
    after.replace(after.find("FName=" + first), ("FName=" + first).size(), "FName=" + second);

    session.ClickInWindow(window, kNextButtonX, kNextButtonY);
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    session.X().StopServer();

    EXPECT_NE(session.WaitForExit(), -1) << "the program went on without its display";
    const std::string saved = testsupport::ReadText(session.SettingsFile());
    EXPECT_TRUE(saved == before || saved == after) << saved;
    for (const auto& entry : std::filesystem::directory_iterator(session.Home()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
}

// A JPEG whose frame header declares `width` x `height` pixels, whatever its data holds.
std::string JpegDeclaring(std::string jpeg, std::uint16_t width, std::uint16_t height) {
    for (std::size_t at = 0; at + 8 < jpeg.size(); ++at) {
        if (static_cast<unsigned char>(jpeg[at]) == 0xFF &&
            static_cast<unsigned char>(jpeg[at + 1]) == 0xC0) {
            jpeg[at + 5] = static_cast<char>(height >> 8);
            jpeg[at + 6] = static_cast<char>(height & 0xFF);
            jpeg[at + 7] = static_cast<char>(width >> 8);
            jpeg[at + 8] = static_cast<char>(width & 0xFF);
            break;
        }
    }
    return jpeg;
}

// The 54-byte header of a 24-bit BMP of `width` x `height` pixels, followed by a few pixels only.
std::string BmpHeaderDeclaring(std::uint32_t width, std::uint32_t height) {
    std::string bmp(54 + 64, '\0');
    const auto put = [&bmp](std::size_t at, std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) bmp[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put(2, static_cast<std::uint32_t>(bmp.size()), 4);
    put(10, 54, 4);
    put(14, 40, 4);
    put(18, width, 4);
    put(22, height, 4);
    put(26, 1, 2);
    put(28, 24, 2);
    return bmp;
}

bool HasNonAscii(const std::string& text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return true;
    return false;
}

// Damaged pictures stepped through with "次のファイル" and applied with "壁紙変更", one by one,
// in the running program. The preview of each gives one error box and the apply another; each
// names the file in Japanese and is closed before the next step. The program goes on answering,
// and the wallpaper file, the desktop, its store and the settings file stay those of the last
// good picture. A PNG named ".jpg" is a good picture and is applied at the end.
TEST(Faults, DamagedPicturesGiveErrorBoxesAndChangeNothing) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    const std::string folder = pictures.path().toStdString();
    const std::string good = SavedJpeg(folder + "/a-good.jpg", QColor(30, 160, 30));
    QTemporaryDir scratch;
    const std::string jpeg = testsupport::ReadText(
        SavedJpeg(scratch.path().toStdString() + "/whole.jpg", QColor(10, 10, 10), 400, 300));
    const std::string png = testsupport::ReadText(
        SavedPng(scratch.path().toStdString() + "/whole.png", QColor(10, 10, 10), 400, 300));
    const std::size_t scanStart = jpeg.find("\xFF\xDA");
    ASSERT_NE(scanStart, std::string::npos);
    // In list order; each one is stepped to from the one before.
    // The pixel cap is 2^28: 60000 x 60000 and 30000 x 30000 lie above it.
    const std::string tooLarge = "画像が大きすぎます";
    const struct {
        const char* name;
        std::string bytes;
        std::string reason;  // what the message must say besides the file, if anything
    } damaged[] = {
        {"b-truncated-in-header.jpg", jpeg.substr(0, scanStart / 2), ""},
        {"c-empty.jpg", "", ""},
        {"d-text-named.jpg", "this is no picture\n", ""},
        {"e-header-over-the-pixel-cap.jpg", JpegDeclaring(jpeg, 60000, 60000), tooLarge},
        {"f-header-over-the-pixel-cap.bmp", BmpHeaderDeclaring(30000, 30000), tooLarge},
        {"g-cut-in-the-picture-data.jpg", jpeg.substr(0, scanStart + (jpeg.size() - scanStart) / 2),
         imaging::messages::kTruncated},
        {"g-truncated.png", png.substr(0, png.size() / 2), ""},
    };
    for (const auto& picture : damaged)
        std::ofstream(folder + "/" + picture.name, std::ios::binary) << picture.bytes;
    const std::string pngNamedJpeg = SavedPng(folder + "/h-png-named.jpg", QColor(200, 30, 160), 64, 48);

    StartIn(session, folder, good);
    const std::string window = session.MainWindow();
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    const std::string title = "現在の壁紙  " + session.ConvertedWallpaper();
    ASSERT_TRUE(WaitUntil([&] { return session.WindowTitle(window) == title; }));
    ASSERT_TRUE(WaitUntil([&] {
        return testsupport::ReadText(session.SettingsFile()).find("FName=" + good) != std::string::npos;
    }));
    ASSERT_EQ(session.MessageBox(), "");
    const std::string settings = testsupport::ReadText(session.SettingsFile());
    const std::string wallpaper = testsupport::ReadText(session.ConvertedWallpaper());
    const std::string desktopStore = testsupport::ReadText(session.ConfigHome() + "kelvane/desktop.ini");
    const imaging::Rgb shown = session.RootPixel(900, 700);

    // Waits for the error box that the last click opened, checks that it names `path` in
    // Japanese (and gives `reason`), closes it and checks that no other box is left.
    const auto closeErrorBoxNaming = [&](const std::string& path, const std::string& reason,
                                         const char* step) {
        SCOPED_TRACE(step);
        std::string box;
        ASSERT_TRUE(WaitUntil([&] { return !(box = session.MessageBox()).empty(); })) << "no error box";
        const std::string text = session.MessageBoxText(box);
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find(reason), std::string::npos) << text;
        std::string message = text;
        if (const std::size_t at = message.find(path); at != std::string::npos)
            message.erase(at, path.size());
        EXPECT_TRUE(HasNonAscii(message)) << text;
        ASSERT_TRUE(session.CloseMessageBox(box)) << "the box stayed open";
        EXPECT_EQ(session.MessageBox(), "") << "another box is open";
    };

    for (const auto& picture : damaged) {
        SCOPED_TRACE(picture.name);
        const std::string path = folder + "/" + picture.name;
        session.ClickInWindow(window, kNextButtonX, kNextButtonY);
        closeErrorBoxNaming(path, picture.reason, "preview");
        session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
        closeErrorBoxNaming(path, picture.reason, "apply");
        ASSERT_TRUE(session.Running());
        EXPECT_EQ(session.WindowTitle(window), title);
        EXPECT_EQ(testsupport::ReadText(session.SettingsFile()), settings);
        EXPECT_EQ(testsupport::ReadText(session.ConvertedWallpaper()), wallpaper);
        EXPECT_EQ(testsupport::ReadText(session.ConfigHome() + "kelvane/desktop.ini"), desktopStore);
        EXPECT_EQ(session.RootPixel(900, 700), shown);
    }

    // Still answering: the PNG named ".jpg" previews and applies, and the settings name it.
    session.ClickInWindow(window, kNextButtonX, kNextButtonY);
    session.ClickInWindow(window, kChangeButtonX, kChangeButtonY);
    EXPECT_TRUE(WaitUntil([&] {
        return testsupport::ReadText(session.SettingsFile()).find("FName=" + pngNamedJpeg) !=
               std::string::npos;
    }));
    EXPECT_TRUE(WaitUntil([&] { return session.RootPixel(900, 700) != shown; }));
    EXPECT_EQ(session.WindowTitle(window), title);
    EXPECT_EQ(session.MessageBox(), "");
}

// A white 1-bit grey PNG of `side` x `side` pixels, deflated row by row: a few hundred kilobytes
// on disk for a picture that decodes to `side` x `side` x 3 bytes.
void WriteWhitePng(const std::string& path, std::uint32_t side) {
    std::ofstream file(path, std::ios::binary);
    const auto chunk = [&file](const char* type, const std::vector<unsigned char>& data) {
        const auto bigEndian = [](std::uint32_t value) {
            return std::string{static_cast<char>(value >> 24), static_cast<char>(value >> 16),
                               static_cast<char>(value >> 8), static_cast<char>(value)};
        };
        file << bigEndian(static_cast<std::uint32_t>(data.size())) << type;
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        uLong crc = crc32(0, reinterpret_cast<const Bytef*>(type), 4);
        // zlib takes a null buffer as a request for the initial value: IEND's empty data is skipped.
        if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
        file << bigEndian(static_cast<std::uint32_t>(crc));
    };
    file << "\x89PNG\r\n\x1a\n";
    std::vector<unsigned char> header(13, 0);
    for (int i = 0; i < 4; ++i) header[i] = header[4 + i] = static_cast<unsigned char>(side >> (24 - 8 * i));
    header[8] = 1;  // bit depth; colour type 0: grey
    chunk("IHDR", header);

    std::vector<unsigned char> row(1 + (side + 7) / 8, 0xFF);
    row[0] = 0;  // no filter
    std::vector<unsigned char> deflated;
    std::vector<unsigned char> out(1 << 16);
    z_stream stream{};
    deflateInit(&stream, 1);
    for (std::uint32_t y = 0; y < side; ++y) {
        stream.next_in = row.data();
        stream.avail_in = static_cast<uInt>(row.size());
        const int flush = y + 1 == side ? Z_FINISH : Z_NO_FLUSH;
        do {
            stream.next_out = out.data();
            stream.avail_out = static_cast<uInt>(out.size());
            deflate(&stream, flush);
            deflated.insert(deflated.end(), out.data(), out.data() + (out.size() - stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    chunk("IDAT", deflated);
    chunk("IEND", {});
}

// The lines of the program's timing log that report `what` ("preview", "apply") for `path`.
int TimingLines(const std::string& log, const std::string& what, const std::string& path) {
    std::istringstream lines(testsupport::ReadText(log));
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(what + " ") != std::string::npos && line.ends_with(" ms " + path)) ++count;
    }
    return count;
}

// The window goes on answering the window manager's pings while a long decode or write runs:
// the preview and the apply of a 16384 x 16384 PNG (805 MB decoded and written), and the
// preview of a 1.9 GB sparse file named ".bmp". The answer times are printed as figures; the
// test holds only that pings were answered before the work ended.
TEST(Faults, TheWindowAnswersPingsThroughLongDecodesAndWrites) {
    ProgramSession session;
    ASSERT_TRUE(session.Ok());
    QTemporaryDir pictures;
    const std::string folder = pictures.path().toStdString();
    const std::string png = folder + "/a-16384.png";
    WriteWhitePng(png, 16384);
    const std::string sparse = folder + "/b-sparse.bmp";
    std::ofstream(sparse, std::ios::binary) << BmpHeaderDeclaring(16384, 16384);
    ASSERT_EQ(truncate(sparse.c_str(), 1'900'000'000), 0);
    // The start shows a small picture; the large ones come after it in the list.
    const std::string small = SavedJpeg(folder + "/0-small.jpg", QColor(30, 160, 30));
    session.timingLog = session.Home() + "timing.log";
    StartIn(session, folder, small);
    const std::string window = session.MainWindow();

    const struct {
        const char* work;
        int buttonX;
        int buttonY;
        const char* what;
        std::string path;
    } steps[] = {
        {"preview of a 16384 x 16384 PNG", kNextButtonX, kNextButtonY, "preview", png},
        {"apply of the 16384 x 16384 PNG", kChangeButtonX, kChangeButtonY, "apply", png},
        {"preview of a 1.9 GB sparse BMP", kNextButtonX, kNextButtonY, "preview", sparse},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.work);
        const int before = TimingLines(session.timingLog, step.what, step.path);
        // Made on the spot: what the worker prepares ahead is kept for the file's time as it was.
        std::filesystem::last_write_time(step.path, std::filesystem::file_time_type::clock::now());
        session.ClickInWindow(window, step.buttonX, step.buttonY);
        const auto started = std::chrono::steady_clock::now();
        const std::vector<PingRecord> pings = session.PingUntil(
            window, [&] { return TimingLines(session.timingLog, step.what, step.path) > before; });
        const double workMs =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        ASSERT_FALSE(pings.empty()) << "the window could not be pinged";
        ASSERT_GT(TimingLines(session.timingLog, step.what, step.path), before) << "the work did not end";
        ASSERT_EQ(session.MessageBox(), "") << "an error box instead of the work";

        std::vector<double> answers;
        for (const PingRecord& ping : pings) {
            if (ping.answeredMs) answers.push_back(*ping.answeredMs - ping.sentMs);
        }
        std::sort(answers.begin(), answers.end());
        const auto over100 =
            std::count_if(answers.begin(), answers.end(), [](double ms) { return ms > 100; });
        std::cout << "[ figures  ] " << step.work << ": the work took " << static_cast<int>(workMs) << " ms; "
                  << answers.size() << " pings answered during it";
        if (!answers.empty()) {
            std::cout << ", median " << answers[answers.size() / 2] << " ms, longest " << answers.back()
                      << " ms, " << over100 << " over 100 ms";
        }
        std::cout << "; the ping open at the end waited " << static_cast<int>(workMs - pings.back().sentMs)
                  << " ms\n";
        EXPECT_FALSE(answers.empty()) << "no ping was answered before the work ended";
    }
}

}  // namespace
