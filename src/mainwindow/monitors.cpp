// Several monitors: the monitors page (what they show, the portrait choice, the list of them), the
// monitor whose picture the preview names, and the monitors changing while the program runs.

#include <QCheckBox>
#include <QLabel>
#include <QRadioButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <algorithm>

#include "components/file_list_box_ex.h"
#include "imaging/render/render.h"
#include "language/outside_messages.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"

namespace mainwindow {

platform::MonitorList TWallPaperForm::Monitors() const {
    platform::MonitorList monitors = env_.monitors ? env_.monitors() : platform::MonitorList();
    if (monitors.empty()) monitors.push_back({"", {{0, 0}, ScreenSize()}, true});
    return monitors;
}

Arrangement TWallPaperForm::CurrentArrangement() const {
    const int index = rgArrangement->ItemIndex();
    return index < 0 ? kDefaultArrangement : static_cast<Arrangement>(index);
}

bool TWallPaperForm::ArrangementApplies(const platform::MonitorList& monitors) const {
    return monitors.size() > 1 && env_.desktop.SeveralMonitors() != platform::MonitorPictures::None;
}

void TWallPaperForm::ShowMonitors() {
    const platform::MonitorList monitors = Monitors();
    const int tab = PageControl1->indexOf(TabMonitors);
    const bool several = monitors.size() > 1;
    if (!several && PageControl1->currentWidget() == TabMonitors) PageControl1->setCurrentWidget(TabSheet1);
    PageControl1->setTabVisible(tab, several);
    // Ctrl + Tab passes over a disabled page only, not over a hidden one.
    PageControl1->setTabEnabled(tab, several);

    // Only the same picture, laid out by the desktop itself, where it can do nothing else.
    const bool offered = env_.desktop.SeveralMonitors() != platform::MonitorPictures::None;
    for (const Arrangement other : {Arrangement::PicturePerMonitor, Arrangement::Spanned})
        rgArrangement->Button(static_cast<int>(other))->setEnabled(offered);
    ckPortraitToPortrait->setEnabled(offered && CurrentArrangement() == Arrangement::PicturePerMonitor);
    LbArrangementReason->setText(offered ? QString()
                                         : language::OutsideMessage(env_.desktop.SeveralMonitorsReason()));
    LbArrangementReason->setVisible(!offered);

    lvMonitors->clear();
    for (const platform::Monitor& monitor : monitors) {
        const imaging::Size size = monitor.geometry.size;
        auto* row = new QTreeWidgetItem(lvMonitors);
        row->setText(0, QString::fromStdString(monitor.name));
        row->setText(1, tr("%1 × %2").arg(size.width).arg(size.height));
        row->setText(2, monitor.Portrait() ? tr("縦") : tr("横"));
        row->setText(3, monitor.primary ? tr("主", "the primary monitor's mark in its row") : QString());
        row->setData(0, Qt::UserRole, QByteArray::fromStdString(monitor.name));
        if (monitor.name == SelectedMonitor()) lvMonitors->setCurrentItem(row);
    }
}

void TWallPaperForm::MonitorsChanged() {
    ShowMonitors();
    // The automatic change goes on where it was: neither the apply nor the preview moves it.
    struct KeepIndex {
        int& wallIndex;
        int index;
        ~KeepIndex() { wallIndex = index; }
    } keepIndex{WallIndex, WallIndex};
    // The wallpaper that we set is laid out again for the monitors there are now; one that
    // another program set, or none, stays as the desktop has it.
    if (!FNoWallpaper && !changedByOther_ && !WallFileName.empty() && FileExists(WallFileName)) {
        KeepShownPictures(Monitors());
        SetWallPaper(WallFileName);
    }
    ShowPreview(SelectedPath());
}

// With a picture per monitor, each monitor that stays keeps its picture; the new ones get theirs
// as an apply would choose them, besides the kept ones.
void TWallPaperForm::KeepShownPictures(const platform::MonitorList& monitors) {
    if (CurrentArrangement() != Arrangement::PicturePerMonitor || !ArrangementApplies(monitors)) return;
    std::vector<std::string> pictures(monitors.size());
    std::vector<std::string> kept;
    platform::MonitorList newcomers{monitors.front()};
    for (std::size_t i = 1; i < monitors.size(); ++i) {
        const auto shown = std::find_if(shownPictures_.begin(), shownPictures_.end(),
                                        [&](const auto& entry) { return entry.first == monitors[i].name; });
        if (shown != shownPictures_.end()) {
            pictures[i] = shown->second;
            kept.push_back(shown->second);
        } else {
            newcomers.push_back(monitors[i]);
        }
    }
    const std::vector<std::string> chosen = ChoosePictures(WallFileName, newcomers, kept);
    for (std::size_t i = 0, next = 0; i < monitors.size(); ++i)
        if (i == 0 || pictures[i].empty()) pictures[i] = chosen.at(next++);
    PlannedPictures plan = PlanFor(WallFileName, monitors);
    plan.pictures = pictures;
    plannedPictures_ = plan;
}

void TWallPaperForm::rgArrangementClick() {
    ckPortraitToPortrait->setEnabled(env_.desktop.SeveralMonitors() != platform::MonitorPictures::None &&
                                     CurrentArrangement() == Arrangement::PicturePerMonitor);
    ShowPreview(SelectedPath());
}

void TWallPaperForm::ckPortraitToPortraitClick() { ShowPreview(SelectedPath()); }

void TWallPaperForm::lvMonitorsClick() {
    const QTreeWidgetItem* row = lvMonitors->currentItem();
    if (row == nullptr) return;
    SelectMonitor(row->data(0, Qt::UserRole).toByteArray().toStdString());
}

std::string TWallPaperForm::SelectedMonitor() const {
    const platform::MonitorList monitors = Monitors();
    const bool present = std::any_of(monitors.begin(), monitors.end(),
                                     [&](const platform::Monitor& m) { return m.name == selectedMonitor_; });
    return present ? selectedMonitor_ : monitors.front().name;
}

void TWallPaperForm::SelectMonitor(const std::string& name) {
    if (name == SelectedMonitor()) return;
    selectedMonitor_ = name;
    for (int row = 0; row < lvMonitors->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = lvMonitors->topLevelItem(row);
        if (item->data(0, Qt::UserRole).toByteArray().toStdString() == name) lvMonitors->setCurrentItem(item);
    }
    ShowPreview(SelectedPath());
}

// The preview shows the monitors' bounding box scaled to fit its area, centred.
void TWallPaperForm::Image1Click(QPoint point) {
    const platform::MonitorList monitors = Monitors();
    if (!ArrangementApplies(monitors)) return;
    const imaging::Rect box = platform::BoundingBox(monitors);
    if (box.size.width <= 0 || box.size.height <= 0) return;
    const double scale = std::min(static_cast<double>(imaging::kPreviewWidth) / box.size.width,
                                  static_cast<double>(imaging::kPreviewHeight) / box.size.height);
    const double x =
        (point.x() - (imaging::kPreviewWidth - box.size.width * scale) / 2) / scale + box.origin.x;
    const double y =
        (point.y() - (imaging::kPreviewHeight - box.size.height * scale) / 2) / scale + box.origin.y;
    for (const platform::Monitor& monitor : monitors) {
        const imaging::Rect& r = monitor.geometry;
        if (x >= r.origin.x && x < r.origin.x + r.size.width && y >= r.origin.y &&
            y < r.origin.y + r.size.height) {
            SelectMonitor(monitor.name);
            return;
        }
    }
}

}  // namespace mainwindow
