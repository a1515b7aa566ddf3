// The settings file: LoadSettings once at start-up, SaveSettings after each apply and at exit.
// Values reach the controls through their own setters, so a change runs the control's handler
// and the controls bring out-of-range values into their ranges.

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <algorithm>
#include <exception>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "imaging/codecs/bmp_reader.h"
#include "mainwindow/error_report.h"
#include "mainwindow/favourite_paths.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/session/ini_file.h"
#include "platform/session/profile_path.h"
#include "platform/session/window_origin.h"

namespace mainwindow {

namespace {

constexpr int kMissing = -1;  // the marker of a missing integer key
constexpr const char* kDefaultBackBmp = "C:\\WINDOWS\\花見.bmp";

// A path key: its own bytes, however the file stores them.
std::string ReadPath(const platform::IniSnapshot& ini, const char* key) {
    return platform::PathFromProfileValue(ini.ReadString("File", key, ""));
}

// The number of a favourite key: "0", or decimal digits without a leading zero, as the save
// writes them.
std::optional<int> FavouriteIndex(const std::string& key) {
    if (key.empty() || key.size() > 9 || (key.size() > 1 && key[0] == '0')) return std::nullopt;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return std::nullopt;
    return std::stoi(key);
}

// The favourites: the keys 0 ... Count - 1 that the file holds, in the order of their numbers. A
// key that is missing gives no entry, so a Count far above the keys (a damaged or edited file)
// never fills the list with empty entries; a key that is there but empty still gives one.
std::vector<std::string> ReadFavourites(const platform::IniSnapshot& ini) {
    const int count = ini.ReadInteger("File", "Count", 0);
    std::vector<std::pair<int, std::string>> numbered;
    for (const platform::IniEntry& entry : ini.Entries("File")) {
        const std::optional<int> index = FavouriteIndex(entry.key);
        if (index && *index < count)
            numbered.emplace_back(*index, platform::PathFromProfileValue(entry.value));
    }
    std::sort(numbered.begin(), numbered.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> paths;
    paths.reserve(numbered.size());
    for (auto& [index, path] : numbered) paths.push_back(std::move(path));
    return paths;
}

}  // namespace

void TWallPaperForm::LoadSettings() {
    // Read once: every key below comes from this one reading of the file.
    const platform::IniSnapshot ini(env_.paths.SettingsFile());

    // Left and Top are where the window's own area starts, without the window manager's frame,
    // both when saved and when placed: a window placed before it is shown has no frame yet, so a
    // saved position with the frame moved the window by the frame's size at every start.
    QPoint place = geometry().topLeft();
    const int left = ini.ReadInteger("Form", "Left", kMissing);
    if (left != kMissing) place.setX(left);
    const int top = ini.ReadInteger("Form", "Top", kMissing);
    if (top != kMissing) place.setY(top);
    setGeometry(QRect(place, size()));

    const int minute = ini.ReadInteger("Option", "Minute", kMissing);
    SpnEdMin->setValue(minute == kMissing ? 1 : minute);
    const int second = ini.ReadInteger("Option", "Second", kMissing);
    SpnEdSec->setValue(second == kMissing ? 30 : second);
    const int mode = ini.ReadInteger("Option", "Auto", kMissing);
    if (mode != kMissing) rgAutoChange->SetItemIndex(mode);

    BackBmpFile = ReadPath(ini, "BackBmp");
    if (BackBmpFile.empty()) BackBmpFile = kDefaultBackBmp;
    if (FileExists(BackBmpFile)) {
        BackDialogFolder = FolderPart(BackBmpFile);
        // A damaged background is reported and turns gap filling off; the other keys still load, so that the
        // next save keeps them (stopping here would save the controls' layout values over the user's
        // settings).
        try {
            BackBitmap = imaging::ReadBmpFile(BackBmpFile);
        } catch (const std::exception& error) {
            BackBitmap = imaging::Bitmap();
            backgroundDamaged_ = true;
            ShowErrorReport(env_.messages, env_.paths.ExecutableName(), error);
        }
    }

    FbmpSize = ini.ReadBool("Option", "bmpSize", false);
    ckImageSize->setChecked(FbmpSize);
    ckStartImage->setChecked(ini.ReadBool("Option", "StartFlag", false));
    ckBlank->setChecked(ini.ReadBool("Option", "BackBmpFlag", false));
    // The monitors' own section, which older files do not have: a value out of range is the default.
    const int arrangement = ini.ReadInteger("Monitors", "Arrangement", static_cast<int>(kDefaultArrangement));
    const bool known = arrangement >= static_cast<int>(Arrangement::SamePicture) &&
                       arrangement <= static_cast<int>(Arrangement::Spanned);
    rgArrangement->SetItemIndex(known ? arrangement : static_cast<int>(kDefaultArrangement));
    ckPortraitToPortrait->setChecked(
        ini.ReadBool("Monitors", "PortraitToPortrait", kDefaultPortraitToPortrait));

    const std::string dir = ReadPath(ini, "Dir");
    OpenFolder(dir.empty() ? env_.paths.folder : dir);  // a folder that cannot be listed is reported

    WallFileName = ReadPath(ini, "FName");

    for (const std::string& path : ReadFavourites(ini)) InsertFavourite(*ComboBox1, ComboBox1->count(), path);
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);

    ckRandomShow->setChecked(ini.ReadBool("Option", "Random", false));
    settingsLoaded_ = true;
}

// Asked of the display while the window is shown; a hidden window keeps where it was last seen.
// Nothing where the display does not tell a window where it is.
std::optional<QPoint> TWallPaperForm::OwnAreaOrigin() {
    if (!platform::ScreenPositionsKnown()) return std::nullopt;
    if (testAttribute(Qt::WA_WState_Created) && isVisible()) {
        const auto origin = platform::WindowOrigin(static_cast<std::uintptr_t>(winId()));
        seenOrigin_ = origin ? std::optional<QPoint>(QPoint(origin->x, origin->y)) : std::nullopt;
    }
    return seenOrigin_.value_or(geometry().topLeft());
}

void TWallPaperForm::SaveSettings() {
    // Settings that were never loaded are no user's choice: the file keeps what it holds.
    if (!settingsLoaded_) return;
    // One replacement of the whole file: a stop at any moment leaves the old or the new settings.
    platform::IniFileEdit ini(env_.paths.SettingsFile());

    // Where the window's place is unknown, Left and Top stay as they were: the place of the last
    // start on a display that knew it.
    if (const std::optional<QPoint> place = OwnAreaOrigin()) {
        ini.WriteInteger("Form", "Left", place->x());
        ini.WriteInteger("Form", "Top", place->y());
    }

    ini.WriteInteger("Option", "Minute", SpnEdMin->value());
    ini.WriteInteger("Option", "Second", SpnEdSec->value());
    ini.WriteInteger("Option", "Auto", rgAutoChange->ItemIndex());
    ini.WriteBool("Option", "Random", ckRandomShow->isChecked());
    ini.WriteBool("Option", "bmpSize", FbmpSize);
    ini.WriteBool("Option", "StartFlag", ckStartImage->isChecked());
    ini.WriteBool("Option", "BackBmpFlag", ckBlank->isChecked());

    // Keys above the new Count stay in the file; the next load does not read them.
    ini.WriteInteger("File", "Count", ComboBox1->count());
    // Paths in a form that reads back to their own bytes, line breaks and non-UTF-8 names too.
    for (int i = 0; i < ComboBox1->count(); ++i)
        ini.WriteString("File", std::to_string(i),
                        platform::PathToProfileValue(FavouritePath(*ComboBox1, i)));

    if (!WallFileName.empty()) {
        ini.WriteString("File", "Dir", platform::PathToProfileValue(FolderPart(WallFileName)));
        ini.WriteString("File", "FName", platform::PathToProfileValue(WallFileName));
    }
    if (!BackBmpFile.empty()) ini.WriteString("File", "BackBmp", platform::PathToProfileValue(BackBmpFile));

    ini.WriteInteger("Monitors", "Arrangement", static_cast<int>(CurrentArrangement()));
    ini.WriteBool("Monitors", "PortraitToPortrait", ckPortraitToPortrait->isChecked());
    ini.Save();
}

}  // namespace mainwindow
