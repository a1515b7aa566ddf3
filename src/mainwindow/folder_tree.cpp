#include "mainwindow/folder_tree.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QStyle>
#include <QTimer>

namespace mainwindow {

namespace {

// An absolute, clean path without a trailing "/" (except the root itself).
QString CleanPath(const std::string& path) {
    return QDir::cleanPath(QFileInfo(QFile::decodeName(path.c_str())).absoluteFilePath());
}

}  // namespace

FolderTree::FolderTree(QWidget* parent)
    : QTreeView(parent), model_(new QFileSystemModel(this)), comboBox_(new QComboBox(parent)) {
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setReadOnly(true);
    model_->setRootPath(QDir::rootPath());
    setModel(model_);
    for (int column = 1; column < model_->columnCount(); ++column) hideColumn(column);
    header()->hide();
    setSortingEnabled(true);
    sortByColumn(0, Qt::AscendingOrder);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);

    // The selected folder stays marked as it is while the focus is elsewhere.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
    connect(comboBox_, &QComboBox::activated, this, [this](int item) { ComboBoxActivated(item); });
    // Sorting follows a load at the next turn of the event loop; reveal after it.
    connect(model_, &QFileSystemModel::directoryLoaded, this,
            [this] { QTimer::singleShot(0, this, [this] { Reveal(); }); });
}

FolderTree::~FolderTree() = default;

std::string FolderTree::Path() const {
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (selected.isEmpty()) return {};
    return QFile::encodeName(model_->filePath(selected.first())).toStdString();
}

void FolderTree::SetPath(const std::string& path) {
    if (path.empty()) return;
    const QString clean = CleanPath(path);
    if (!QFileInfo(clean).isDir()) return;
    const QModelIndex folder = model_->index(clean);
    if (!folder.isValid() || model_->filePath(folder) != clean) return;
    const QModelIndexList selected = selectionModel()->selectedRows();
    if (!selected.isEmpty() && selected.first() == folder) return;
    const QPersistentModelIndex previous = selected.isEmpty() ? QModelIndex() : selected.first();

    settingPath_ = true;
    setCurrentIndex(folder);
    settingPath_ = false;
    revealPending_ = true;
    Reveal();
    try {
        changingByProgram_ = true;
        FolderChanged();
        changingByProgram_ = false;
    } catch (...) {
        // The owner could not follow (a folder it cannot list): the tree shows what it shows.
        changingByProgram_ = false;
        settingPath_ = true;
        if (previous.isValid()) {
            setCurrentIndex(previous);
        } else {
            selectionModel()->clear();
        }
        settingPath_ = false;
        FillComboBox();
        throw;
    }
}

void FolderTree::Reveal() {
    if (revealPending_ && currentIndex().isValid())
        scrollTo(currentIndex(), QAbstractItemView::PositionAtCenter);
}

void FolderTree::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    Reveal();
}

void FolderTree::mousePressEvent(QMouseEvent* event) {
    revealPending_ = false;
    QTreeView::mousePressEvent(event);
}

void FolderTree::wheelEvent(QWheelEvent* event) {
    revealPending_ = false;
    QTreeView::wheelEvent(event);
}

void FolderTree::keyPressEvent(QKeyEvent* event) {
    revealPending_ = false;
    QTreeView::keyPressEvent(event);
}

void FolderTree::OnSelectionChanged() {
    if (settingPath_ || selectionModel()->selectedRows().isEmpty()) return;
    // Folders appearing or vanishing beside the selected one move its row, which the selection
    // model reports as a change; the combo box holds the folder announced last.
    if (comboBox_->currentData().toString() == QFile::decodeName(Path().c_str())) return;
    FolderChanged();
}

void FolderTree::FolderChanged() {
    FillComboBox();
    if (OnChange) OnChange();
}

// The selected folder and its parents, root first, each indented by its depth; then the home
// folder when it is not one of them. The selected folder is the combo box's current item.
void FolderTree::FillComboBox() {
    const QString current = QFile::decodeName(Path().c_str());
    QStringList chain;
    for (QString folder = current; !folder.isEmpty();) {
        chain.prepend(folder);
        if (QDir(folder).isRoot()) break;
        folder = QFileInfo(folder).path();
    }
    const QIcon icon = style()->standardIcon(QStyle::SP_DirIcon);
    comboBox_->clear();
    for (qsizetype depth = 0; depth < chain.size(); ++depth) {
        const QString name = depth == 0 ? chain[depth] : QFileInfo(chain[depth]).fileName();
        comboBox_->addItem(icon, QString(static_cast<int>(depth) * 2, QLatin1Char(' ')) + name, chain[depth]);
    }
    comboBox_->setCurrentIndex(static_cast<int>(chain.size()) - 1);
    const QString home = QDir::homePath();
    if (!chain.contains(home)) comboBox_->addItem(style()->standardIcon(QStyle::SP_DirHomeIcon), home, home);
}

void FolderTree::ComboBoxActivated(int item) {
    SetPath(QFile::encodeName(comboBox_->itemData(item).toString()).toStdString());
}

}  // namespace mainwindow
