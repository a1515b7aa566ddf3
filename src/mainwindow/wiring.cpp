// How every handler is reached: the wiring of the controls, the menus, the timer and the desktop's
// notice to their handlers, the key filter, and the guard that holds a handler during long work
// and hands an escaping error to the error report.

#include <QAbstractItemView>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <exception>

#include "components/file_list_box_ex.h"
#include "mainwindow/error_report.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/desktop/desktop_service.h"
#include "platform/session/long_work.h"

namespace mainwindow {

void TWallPaperForm::WireHandlers() {
    // Every handler runs inside Guarded: an error goes to the error report, never into Qt.
    const auto guarded = [this](void (TWallPaperForm::*handler)()) {
        return [this, handler] { Guarded([this, handler] { (this->*handler)(); }); };
    };

    // Check boxes and radio groups run their handler for a change by program as well; spin
    // boxes on every new value; the favourites box only for the user's choice.
    rgDisp->OnChange = guarded(&TWallPaperForm::rgDispClick);
    connect(ckImageSize, &QCheckBox::toggled, this, guarded(&TWallPaperForm::ckImageSizeClick));
    connect(ckBlank, &QCheckBox::toggled, this, guarded(&TWallPaperForm::ckBlankClick));
    rgAutoChange->OnChange = guarded(&TWallPaperForm::rgAutoChangeClick);
    rgArrangement->OnChange = guarded(&TWallPaperForm::rgArrangementClick);
    connect(ckPortraitToPortrait, &QCheckBox::toggled, this,
            guarded(&TWallPaperForm::ckPortraitToPortraitClick));
    connect(lvMonitors, &QTreeWidget::itemClicked, this, guarded(&TWallPaperForm::lvMonitorsClick));
    Image1->OnClick = [this](QPoint point) { Guarded([this, point] { Image1Click(point); }); };
    connect(SpnEdMin, &QSpinBox::valueChanged, this, guarded(&TWallPaperForm::SpnEdMinChange));
    connect(SpnEdSec, &QSpinBox::valueChanged, this, guarded(&TWallPaperForm::SpnEdSecChange));

    connect(sbChangeWallPaper, &QToolButton::clicked, this, guarded(&TWallPaperForm::sbChangeWallPaperClick));
    connect(sbBefore, &QToolButton::clicked, this, guarded(&TWallPaperForm::sbBeforeClick));
    connect(sbAfter, &QToolButton::clicked, this, guarded(&TWallPaperForm::sbAfterClick));
    connect(sbStartImage, &QToolButton::clicked, this, guarded(&TWallPaperForm::sbStartImageClick));
    connect(sbBackBmpLoad, &QToolButton::clicked, this, guarded(&TWallPaperForm::sbBackBmpLoadClick));
    connect(sbNoPaper, &QToolButton::clicked, this, guarded(&TWallPaperForm::sbNoPaperClick));
    connect(sbExit, &QToolButton::clicked, this, guarded(&TWallPaperForm::pMnExitClick));

    // A folder set by program hands an error to the step that set it, which then ends.
    ShellTreeView1->OnChange = [this] {
        if (ShellTreeView1->ChangingByProgram()) {
            ShellTreeView1Change();
        } else {
            Guarded([this] { ShellTreeView1Change(); });
        }
    };
    // Handlers held while a step waited for long work (a folder reading, a large picture) run
    // once that step is done.
    connect(
        &platform::LongWorkWaits::Instance(), &platform::LongWorkWaits::Ended, this,
        [this] { RunHeldHandlers(); }, Qt::QueuedConnection);
    connect(FileListBoxEx1, &components::TFileListBoxEx::Click, this,
            guarded(&TWallPaperForm::FileListBoxEx1Click));
    connect(FileListBoxEx1, &components::TFileListBoxEx::DblClick, this,
            guarded(&TWallPaperForm::FileListBoxEx1DblClick));
    connect(FileListBoxEx1, &components::TFileListBoxEx::Enter, this,
            guarded(&TWallPaperForm::FileListBoxEx1Enter));
    connect(FileListBoxEx1, &components::TFileListBoxEx::Exit, this,
            guarded(&TWallPaperForm::FileListBoxEx1Exit));
    // The selected row's colours start as the focused pair (clHighlight, clWhite).
    SelBrushColor = FileListBoxEx1->palette().color(QPalette::Active, QPalette::Highlight);
    SelFontColor = Qt::white;
    // Row drawing runs inside painting, where no message box may appear: it throws nothing.
    FileListBoxEx1->OnDrawItem = [this](components::TFileListBoxEx& control, QPainter& canvas, int index,
                                        const QRect& rect, components::OwnerDrawState state) {
        FileListBoxEx1DrawItem(control, canvas, index, rect, state);
    };
    connect(PageControl1, &QTabWidget::currentChanged, this, guarded(&TWallPaperForm::PageControl1Change));

    connect(ComboBox1, &QComboBox::activated, this, guarded(&TWallPaperForm::ComboBox1Change));
    connect(ComboBox1, &QComboBox::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu2->popup(ComboBox1->mapToGlobal(pos)); });
    connect(pnDelComboList, &QAction::triggered, this, guarded(&TWallPaperForm::pnDelComboListClick));

    connect(pMnFormShow, &QAction::triggered, this, guarded(&TWallPaperForm::pMnFormShowClick));
    connect(pmnReFaileRead, &QAction::triggered, this, guarded(&TWallPaperForm::pmnReFaileReadClick));
    connect(pmnVersion, &QAction::triggered, this, guarded(&TWallPaperForm::pmnVersionClick));
    connect(pMnExit, &QAction::triggered, this, guarded(&TWallPaperForm::pMnExitClick));

    connect(Timer1, &QTimer::timeout, this, guarded(&TWallPaperForm::Timer1Timer));

    // Keys: Ctrl + keypad 0 in the tree, the picture list and the log; none in the favourites box.
    ShellTreeView1->installEventFilter(this);
    FileListBoxEx1->installEventFilter(this);
    Memo1->installEventFilter(this);
    ComboBox1->installEventFilter(this);
    ComboBox1->view()->installEventFilter(this);

    // The desktop's change notice and the monitors' changes; the listeners outlive no window.
    QPointer<TWallPaperForm> self(this);
    env_.desktop.Subscribe([self] {
        if (self) self->Guarded([self] { self->WinIniChanged(); });
    });
    if (env_.watchMonitors) {
        env_.watchMonitors([self] {
            if (self) self->Guarded([self] { self->MonitorsChanged(); });
        });
    }
}

bool TWallPaperForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (watched == ComboBox1) return true;  // the favourites box cannot be typed into
    if (watched == ComboBox1->view()) return key->key() != Qt::Key_Escape;  // nor chosen from by key
    if (event->type() == QEvent::KeyPress &&
        (watched == ShellTreeView1 || watched == FileListBoxEx1 || watched == Memo1)) {
        Guarded([this, code = key->key(), modifiers = key->modifiers()] {
            FileListBoxEx1KeyDown(code, modifiers);
        });
    }
    return QWidget::eventFilter(watched, event);  // the key is passed on as usual
}

void TWallPaperForm::Guarded(const std::function<void()>& handler) {
    if (platform::LongWorkRunning()) {
        heldHandlers_.push_back(handler);
        return;
    }
    ReportErrors(handler);
}

void TWallPaperForm::RunHeldHandlers() {
    std::vector<std::function<void()>> held;
    held.swap(heldHandlers_);
    for (const std::function<void()>& handler : held) Guarded(handler);
}

void TWallPaperForm::ReportErrors(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& error) {
        ShowErrorReport(env_.messages, env_.paths.ExecutableName(), error);
    } catch (...) {
        ShowErrorReport(env_.messages, env_.paths.ExecutableName(),
                        tr("予期しないエラーが発生しました").toStdString());
    }
}

}  // namespace mainwindow
