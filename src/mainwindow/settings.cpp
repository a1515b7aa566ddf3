// The settings file: LoadSettings once at start-up, SaveSettings after each apply and at exit.
// Values reach the controls through their own setters, so a change runs the control's handler
// and the controls bring out-of-range values into their ranges.

#include <QCheckBox>
#include <QComboBox>
#include <QSpinBox>
#include <filesystem>

#include "imaging/codecs/bmp_reader.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/ini_file.h"
#include "platform/window_origin.h"

namespace mainwindow {

namespace {

constexpr int kMissing = -1;  // the marker of a missing integer key
constexpr const char* kDefaultBackBmp = "C:\\WINDOWS\\花見.bmp";

}  // namespace

void TWallPaperForm::LoadSettings() {
    const platform::IniFile ini(env_.paths.SettingsFile());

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

    BackBmpFile = ini.ReadString("File", "BackBmp", "");
    if (BackBmpFile.empty()) BackBmpFile = kDefaultBackBmp;
    if (FileExists(BackBmpFile)) {
        BackDialogFolder = FolderPart(BackBmpFile);
        BackBitmap = imaging::ReadBmpFile(BackBmpFile);  // a damaged file stops the start-up here
    }

    FbmpSize = ini.ReadBool("Option", "bmpSize", false);
    ckImageSize->setChecked(FbmpSize);
    ckStartImage->setChecked(ini.ReadBool("Option", "StartFlag", false));
    ckBlank->setChecked(ini.ReadBool("Option", "BackBmpFlag", false));

    const std::string dir = ini.ReadString("File", "Dir", "");
    OpenFolder(dir.empty() ? env_.paths.folder : dir);  // a folder that cannot be listed is reported

    WallFileName = ini.ReadString("File", "FName", "");

    // Every favourite key up to Count, also missing ones (they read as empty entries).
    const int count = ini.ReadInteger("File", "Count", 0);
    for (int i = 0; i < count; ++i)
        ComboBox1->addItem(QString::fromStdString(ini.ReadString("File", std::to_string(i), "")));
    ComboBox1->setCurrentIndex(ComboBox1->count() > 0 ? 0 : -1);

    ckRandomShow->setChecked(ini.ReadBool("Option", "Random", false));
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
    for (int i = 0; i < ComboBox1->count(); ++i)
        ini.WriteString("File", std::to_string(i), ComboBox1->itemText(i).toStdString());

    if (!WallFileName.empty()) {
        ini.WriteString("File", "Dir", FolderPart(WallFileName));
        ini.WriteString("File", "FName", WallFileName);
    }
    if (!BackBmpFile.empty()) ini.WriteString("File", "BackBmp", BackBmpFile);
    ini.Save();
}

}  // namespace mainwindow
