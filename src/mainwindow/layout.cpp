// Building the main window: every control at its place, its texts, fonts, pictures and menus,
// one function per strip and page.

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "components/file_list_box_ex.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/preview_image.h"
#include "mainwindow/radio_group.h"
#include "mainwindow/wall_paper_form.h"

// The icons live in the library's resources; a static library needs them registered by hand.
static void InitKelvaneResources() { Q_INIT_RESOURCE(kelvane); }

namespace mainwindow {

namespace {

constexpr const char* kFontFamily = "ＭＳ Ｐゴシック";
constexpr int kWindowFontPixels = 14;
constexpr int kControlFontPixels = 13;

QFont PixelFont(int pixels, bool bold = false) {
    QFont font(QString::fromUtf8(kFontFamily));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// A panel as the layout draws it: a raised one-pixel bevel.
QFrame* NewPanel(QWidget* parent) {
    auto* panel = new QFrame(parent);
    panel->setFrameStyle(QFrame::Panel | QFrame::Raised);
    panel->setLineWidth(1);
    return panel;
}

QLabel* NewLabel(const QString& text, QWidget* parent, int left, int top) {
    auto* label = new QLabel(text, parent);
    label->adjustSize();
    label->move(left, top);
    return label;
}

QCheckBox* NewCheckBox(const QString& text, QWidget* parent, QRect place) {
    auto* box = new QCheckBox(text, parent);
    box->setGeometry(place);
    return box;
}

QSpinBox* NewSpinField(QWidget* parent, QRect place, int maximum, int value, QColor colour) {
    auto* field = new QSpinBox(parent);
    field->setRange(0, maximum);
    field->setValue(value);
    field->setGeometry(place);
    field->setFont(PixelFont(kControlFontPixels, true));
    QPalette palette = field->palette();
    palette.setColor(QPalette::Text, colour);
    field->setPalette(palette);
    return field;
}

// A speed button: flat until the pointer is over it, never takes the keyboard focus.
QToolButton* NewSpeedButton(QWidget* parent, QRect place) {
    auto* button = new QToolButton(parent);
    button->setGeometry(place);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QToolButton* NewPictureButton(QWidget* parent, QRect place, const char* picture, const QString& hint) {
    auto* button = NewSpeedButton(parent, place);
    button->setIcon(QIcon(QString::fromLatin1(picture)));
    button->setIconSize(QSize(16, 16));
    button->setToolTip(hint);
    return button;
}

}  // namespace

// Each part is made in the order of the window's layout, which is also the order of the keyboard
// focus among the controls: the face, the favourites strip, the two pages, then what has no place.
void TWallPaperForm::BuildLayout() {
    InitKelvaneResources();
    // The window's face. Where "ＭＳ Ｐゴシック" is missing, IPAPGothic (the same widths, so the
    // texts fit their places as laid out) stands in, else Noto Sans CJK JP.
    QFont::insertSubstitutions(QString::fromUtf8(kFontFamily),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("Noto Sans CJK JP")});

    setObjectName(QStringLiteral("WallPaperForm"));
    setWindowTitle(tr("壁紙を取り替える"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/MAINICON.png")));
    // A fixed dialog-style window with the close box only, kept out of the taskbar.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(609, 442);
    setGeometry(72, 42, 609, 442);
    setFont(PixelFont(kWindowFontPixels));
    setAutoFillBackground(true);

    BuildFavouritesStrip();
    // The tab pages below it.
    PageControl1 = new QTabWidget(this);
    PageControl1->setGeometry(0, 28, 609, 414);
    PageControl1->setFont(PixelFont(kControlFontPixels));

    BuildExplorerPage();
    BuildMonitorsPage();
    BuildLogPage();
    BuildTimerAndMenus();
    BuildNoTrayNotice();
    EnterNotificationArea();
}

// The strip at the top: the favourites.
void TWallPaperForm::BuildFavouritesStrip() {
    Panel1 = NewPanel(this);
    Panel1->setGeometry(0, 0, 609, 28);
    Panel1->setFont(PixelFont(kControlFontPixels));
    LbNowTitle = NewLabel(tr("お気に入り画像リスト"), Panel1, 194, 8);
    ComboBox1 = new QComboBox(Panel1);
    ComboBox1->setGeometry(314, 3, 290, 21);
    ComboBox1->setMaxVisibleItems(10);
    ComboBox1->setContextMenuPolicy(Qt::CustomContextMenu);
}

// The first page: the folder strip on the left, the preview and the options beside it.
void TWallPaperForm::BuildExplorerPage() {
    TabSheet1 = new QWidget;
    auto* sheet1Layout = new QHBoxLayout(TabSheet1);
    sheet1Layout->setContentsMargins(0, 0, 0, 0);
    sheet1Layout->setSpacing(0);
    PageControl1->addTab(TabSheet1, tr("壁紙エクスプローラ"));
    sheet1Layout->addWidget(BuildFolderStrip());
    sheet1Layout->addWidget(BuildPreviewAndOptions(), 1);
}

// The folder combo box, the folder tree, the splitter and the picture list.
QFrame* TWallPaperForm::BuildFolderStrip() {
    Panel3 = NewPanel(TabSheet1);
    Panel3->setFixedWidth(308);
    auto* panel3Layout = new QVBoxLayout(Panel3);
    panel3Layout->setContentsMargins(0, 0, 0, 0);
    panel3Layout->setSpacing(0);
    Panel4 = NewPanel(Panel3);
    Panel4->setFixedHeight(26);
    panel3Layout->addWidget(Panel4);
    ShellTreeView1 = new FolderTree(Panel3);
    ShellComboBox1 = ShellTreeView1->ComboBox();
    ShellComboBox1->setParent(Panel4);
    ShellComboBox1->setGeometry(0, 1, 306, 24);
    ShellComboBox1->show();
    Splitter1 = new QSplitter(Qt::Vertical, Panel3);
    Splitter1->setHandleWidth(3);
    Splitter1->setChildrenCollapsible(false);
    FileListBoxEx1 = new components::TFileListBoxEx;
    Splitter1->addWidget(ShellTreeView1);
    Splitter1->addWidget(FileListBoxEx1);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({158, 200});
    panel3Layout->addWidget(Splitter1);
    return Panel3;
}

// The preview and the options at their exact places.
QFrame* TWallPaperForm::BuildPreviewAndOptions() {
    Panel2 = NewPanel(TabSheet1);
    LbFileSource = NewLabel(tr("壁紙の元になる画像"), Panel2, 91, 5);
    Bevel1 = new QFrame(Panel2);
    Bevel1->setFrameStyle(QFrame::Box | QFrame::Sunken);
    Bevel1->setGeometry(14, 22, 267, 200);
    Image1 = new PreviewImage(Panel2);
    Image1->setGeometry(14, 22, 267, 200);

    rgDisp = new RadioGroup(tr("表示"), {tr("中央に表示"), tr("並べて表示"), tr("拡大して表示")}, Panel2);
    rgDisp->setGeometry(14, 228, 107, 67);
    rgDisp->SetItemIndex(0);
    ckImageSize = NewCheckBox(tr("画像サイズ補正"), Panel2, {128, 232, 111, 18});
    ckRandomShow = NewCheckBox(tr("ランダム表示"), Panel2, {128, 247, 91, 17});
    ckStartImage = NewCheckBox(tr("起動時に壁紙を変更"), Panel2, {128, 262, 135, 17});
    ckBlank = NewCheckBox(tr("隙間を埋める"), Panel2, {128, 278, 97, 17});
    rgAutoChange = new RadioGroup(tr("モード"), {tr("自動変更"), tr("手動変更")}, Panel2);
    rgAutoChange->setGeometry(14, 299, 107, 52);
    rgAutoChange->SetItemIndex(0);

    SpnEdMin = NewSpinField(Panel2, {128, 304, 42, 22}, 120, 3, QColor(0, 0, 255));
    LbMin = NewLabel(tr("分"), Panel2, 171, 309);
    SpnEdSec = NewSpinField(Panel2, {128, 329, 42, 22}, 60, 0, QColor(255, 0, 255));
    LbSec = NewLabel(tr("秒"), Panel2, 171, 334);
    sbChangeWallPaper = NewSpeedButton(Panel2, {197, 328, 60, 22});
    sbChangeWallPaper->setText(tr("壁紙変更"));
    Bevel2 = new QFrame(Panel2);
    Bevel2->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    Bevel2->setGeometry(15, 353, 253, 3);

    sbBefore = NewPictureButton(Panel2, {129, 360, 22, 22}, ":/icons/before.png", tr("前のファイル"));
    sbAfter = NewPictureButton(Panel2, {151, 360, 22, 22}, ":/icons/after.png", tr("次のファイル"));
    sbStartImage =
        NewPictureButton(Panel2, {173, 360, 23, 22}, ":/icons/favourite.png", tr("お気に入り画像の追加"));
    sbBackBmpLoad = NewPictureButton(Panel2, {196, 360, 23, 22}, ":/icons/background.png",
                                     tr("隙間を埋める背景を読み込む"));
    sbNoPaper = NewPictureButton(Panel2, {219, 360, 22, 22}, ":/icons/nopaper.png", tr("壁紙を消す"));
    sbExit = NewPictureButton(Panel2, {245, 360, 22, 22}, ":/icons/exit.png", tr("常駐終了"));
    return Panel2;
}

// The page of several monitors, beside the explorer; its tab shows while more than one is connected.
// What they show (the disabled items with the desktop's reason below them), the portrait choice,
// and the monitors as the system has them.
void TWallPaperForm::BuildMonitorsPage() {
    TabMonitors = new QWidget;
    PageControl1->addTab(TabMonitors, tr("モニター"));
    rgArrangement = new RadioGroup(tr("複数のモニターの壁紙"),
                                   {tr("すべてのモニターに同じ壁紙"), tr("モニターごとに別の壁紙"),
                                    tr("全モニターにまたがる 1 枚の壁紙")},
                                   TabMonitors);
    rgArrangement->setGeometry(14, 10, 300, 82);
    rgArrangement->SetItemIndex(static_cast<int>(kDefaultArrangement));
    ckPortraitToPortrait = NewCheckBox(tr("縦長の画像は縦向きのモニターへ"), TabMonitors, {326, 18, 260, 18});
    ckPortraitToPortrait->setChecked(kDefaultPortraitToPortrait);
    LbArrangementReason = new QLabel(TabMonitors);
    LbArrangementReason->setObjectName(QStringLiteral("LbArrangementReason"));
    LbArrangementReason->setGeometry(14, 96, 575, 34);
    LbArrangementReason->setWordWrap(true);
    LbArrangementReason->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LbArrangementReason->hide();
    NewLabel(tr("接続されているモニター"), TabMonitors, 14, 136);
    lvMonitors = new QTreeWidget(TabMonitors);
    lvMonitors->setGeometry(14, 154, 575, 196);
    lvMonitors->setRootIsDecorated(false);
    lvMonitors->setHeaderLabels({tr("名前"), tr("大きさ"), tr("向き"), tr("主")});
    lvMonitors->setColumnWidth(0, 240);
    lvMonitors->setColumnWidth(1, 150);
    lvMonitors->setColumnWidth(2, 80);
    PageControl1->setTabVisible(PageControl1->indexOf(TabMonitors), false);
    PageControl1->setTabEnabled(PageControl1->indexOf(TabMonitors), false);
}

// The second page, the change log; its tab is hidden at start.
void TWallPaperForm::BuildLogPage() {
    TabSheet2 = new QWidget;
    auto* sheet2Layout = new QHBoxLayout(TabSheet2);
    sheet2Layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, TabSheet2);
    Splitter2->setHandleWidth(3);
    Splitter2->setChildrenCollapsible(false);
    Memo1 = new QPlainTextEdit;
    Memo1->setPlainText(QStringLiteral("Memo1"));
    Panel5 = NewPanel(nullptr);
    Splitter2->addWidget(Memo1);
    Splitter2->addWidget(Panel5);
    Splitter2->setStretchFactor(0, 0);
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({289, 309});
    sheet2Layout->addWidget(Splitter2);
    PageControl1->addTab(TabSheet2, tr("設定"));
}

// The parts without a place on the window: the change timer and the menus.
void TWallPaperForm::BuildTimerAndMenus() {
    Timer1 = new QTimer(this);
    Timer1->setInterval(10000);
    Timer1->start();

    PopupMenu1 = new QMenu(this);
    pMnFormShow = PopupMenu1->addAction(tr("設定画面(&T)"));
    PopupMenu1->addSeparator();
    pmnReFaileRead = PopupMenu1->addAction(tr("ファイルリスト更新(&R)"));
    pmnVersion = PopupMenu1->addAction(tr("バージョン(&A)"));
    PopupMenu1->addSeparator();
    pMnExit = PopupMenu1->addAction(tr("終了(&X)"));
    DmyRightPopupMenu = new QMenu(this);
    PopupMenu2 = new QMenu(this);
    pnDelComboList = PopupMenu2->addAction(tr("リストから削除する(&D)"));
}

// Below the layout, shown while no notification area holds the icon.
void TWallPaperForm::BuildNoTrayNotice() {
    LbNoTrayNotice = new QLabel(tr("通知領域が見つからないため、通常のウィンドウとして動いています。"
                                   "通知領域が現れるとアイコンがそこに入ります。"),
                                this);
    LbNoTrayNotice->setObjectName(QStringLiteral("LbNoTrayNotice"));
    LbNoTrayNotice->setGeometry(0, 442, 609, NoticeHeight);
    LbNoTrayNotice->setFont(PixelFont(12));
    LbNoTrayNotice->setIndent(6);
    LbNoTrayNotice->setAutoFillBackground(true);
    LbNoTrayNotice->setStyleSheet(
        QStringLiteral("background: #ffffe1; color: black; border-top: 1px solid #a0a0a0;"));
    LbNoTrayNotice->hide();
}

}  // namespace mainwindow
