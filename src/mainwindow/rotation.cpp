// The automatic change: the timer tick, the interval fields, the mode and the change log.

#include <QCheckBox>
#include <QDateTime>
#include <QLocale>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <chrono>
#include <cstdint>

#include "components/file_list_box_ex.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"

namespace mainwindow {

namespace {

QDateTime LocalTime(std::chrono::system_clock::time_point now) {
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch());
    return QDateTime::fromMSecsSinceEpoch(sinceEpoch.count());
}

}  // namespace

// The local time of day to the millisecond.
std::uint32_t TWallPaperForm::TimeOfDaySeed() const {
    return static_cast<std::uint32_t>(LocalTime(env_.clock.Now()).time().msecsSinceStartOfDay());
}

void TWallPaperForm::Timer1Timer() {
    if (rgAutoChange->ItemIndex() == ManualMode) return;  // -1 (no mode chosen) ticks as automatic
    // Nothing can change the wallpaper here, as the start-up said once: no report at every tick.
    if (!env_.desktop.UnservedReason().empty()) return;
    const int count = FileListBoxEx1->Count();
    if (count < 2) return;

    // The timing lines of this change count from the tick.
    tickStarted_ = std::chrono::steady_clock::now();
    struct TickEnd {
        std::optional<std::chrono::steady_clock::time_point>& started;
        ~TickEnd() { started.reset(); }
    } tickEnd{tickStarted_};

    const bool randomOrder = ckRandomShow->isChecked();
    int chosen = 0;
    if (randomOrder && count >= 3) {
        // A fresh seed before every draw, until the draw differs from the picture chosen last.
        do {
            env_.random.Seed(TimeOfDaySeed());
            chosen = env_.random.Draw(count);
        } while (chosen == WallIndex);
    } else if (randomOrder) {
        // Two pictures: the other one, so that random order alternates instead of repeating one.
        chosen = WallIndex == 0 ? 1 : 0;
    } else {
        // List order; a position left outside a shorter list starts again from the first entry.
        chosen = WallIndex >= 0 && WallIndex < count ? WallIndex : 0;
    }

    SelectAndShow(chosen);
    if (!env_.desktop.ScreenSaverRunning()) {
        FileListBoxEx1Click();
        SetWallPaper(SelectedPath());
        Memo1->appendPlainText(QString::fromStdString(ChangeLogLine(SelectedPath())));
    }

    if (randomOrder) {
        WallIndex = chosen;
    } else {
        WallIndex = chosen + 1 == count ? 0 : chosen + 1;
    }
}

void TWallPaperForm::SpnEdMinChange() { SetTimerInterval(); }

void TWallPaperForm::SpnEdSecChange() { SetTimerInterval(); }

void TWallPaperForm::rgAutoChangeClick() { ApplyModeEnabling(); }

void TWallPaperForm::ApplyModeEnabling() {
    const int mode = rgAutoChange->ItemIndex();
    sbChangeWallPaper->setEnabled(mode == ManualMode);
    SpnEdSec->setEnabled(mode == AutomaticMode);
    SpnEdMin->setEnabled(mode == AutomaticMode);
}

void TWallPaperForm::SetTimerInterval() {
    int interval = (SpnEdMin->value() * 60 + SpnEdSec->value()) * 1000;
    if (interval < MinChangeInterval) interval = MinChangeInterval;
    // QTimer restarts its countdown on every setInterval, even to the same value; the same
    // interval must leave the countdown running.
    if (Timer1->interval() != interval) Timer1->setInterval(interval);
}

// "<path> YYYY.MM.DD(ddd) HH:MM:SS" in local time, the weekday abbreviated in the user's locale.
std::string TWallPaperForm::ChangeLogLine(const std::string& path) const {
    const QDateTime now = LocalTime(env_.clock.Now());
    const QDate date = now.date();
    const QTime time = now.time();
    const QString stamp = QStringLiteral("%1.%2.%3(%4) %5:%6:%7")
                              .arg(date.year(), 4, 10, QLatin1Char('0'))
                              .arg(date.month(), 2, 10, QLatin1Char('0'))
                              .arg(date.day(), 2, 10, QLatin1Char('0'))
                              .arg(QLocale::system().dayName(date.dayOfWeek(), QLocale::ShortFormat))
                              .arg(time.hour(), 2, 10, QLatin1Char('0'))
                              .arg(time.minute(), 2, 10, QLatin1Char('0'))
                              .arg(time.second(), 2, 10, QLatin1Char('0'));
    return path + " " + stamp.toStdString();
}

}  // namespace mainwindow
