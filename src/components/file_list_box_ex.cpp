#include "components/file_list_box_ex.h"

#include <QCollator>
#include <QCoreApplication>
#include <QFile>
#include <QFocusEvent>
#include <QLocale>
#include <QPainter>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string_view>
#include <system_error>
#include <thread>

#include "components/file_mask.h"
#include "platform/session/long_work.h"

namespace components {

namespace {

// Folder names are compared the way the file system compares them: byte for byte on a
// case-sensitive system (two folders may differ only in case there, or only in bytes that are no
// UTF-8 and decode alike), ignoring case where the system does.
std::string_view CleanFolder(std::string_view folder) {
    while (folder.size() > 1 && folder.ends_with('/')) folder.remove_suffix(1);
    return folder;
}

bool SameFolder(const std::string& a, const std::string& b) {
#ifdef Q_OS_WIN
    const auto decoded = [](std::string_view folder) {
        return QString::fromUtf8(folder.data(), static_cast<qsizetype>(folder.size()));
    };
    return QString::compare(decoded(CleanFolder(a)), decoded(CleanFolder(b)), Qt::CaseInsensitive) == 0;
#else
    return CleanFolder(a) == CleanFolder(b);
#endif
}

std::string FolderReadMessage(const std::string& folder) {
    return QCoreApplication::translate("components::TFileListBoxEx", "フォルダ %1 を読み込めません")
        .arg(QString::fromStdString(folder))
        .toStdString();
}

using ListedName = TFileListBoxEx::ListedName;

// Names ignoring case in the user's locale. Names that the collation holds equal ("a.jpg",
// "A.jpg") keep a fixed order by their code points, and names shown alike (bytes that are no
// UTF-8 show as U+FFFD) by their bytes. (Comparing through the collator measured faster than
// making a sort key per name first: ICU stops at the first difference.)
class NameOrder {
public:
    NameOrder() : collator_{QLocale()} { collator_.setCaseSensitivity(Qt::CaseInsensitive); }
    bool operator()(const ListedName& a, const ListedName& b) const {
        const int order = collator_.compare(a.shown, b.shown);
        if (order != 0) return order < 0;
        if (a.shown != b.shown) return a.shown < b.shown;
        return a.bytes < b.bytes;
    }

private:
    QCollator collator_;
};

// A large folder is sorted in two halves at once, each thread with its own collator, then merged.
void SortByName(std::vector<ListedName>& names) {
    constexpr std::size_t kTwoThreadsFrom = 20000;
    if (names.size() < kTwoThreadsFrom || std::thread::hardware_concurrency() < 2) {
        std::sort(names.begin(), names.end(), NameOrder());
        return;
    }
    const auto middle = names.begin() + static_cast<std::ptrdiff_t>(names.size() / 2);
    std::thread firstHalf([&names, middle] { std::sort(names.begin(), middle, NameOrder()); });
    std::sort(middle, names.end(), NameOrder());
    firstHalf.join();
    std::inplace_merge(names.begin(), middle, names.end(), NameOrder());
}

// The plain, visible files of `folder` whose names match the mask, sorted. Runs on a worker.
std::vector<ListedName> ListPictures(const std::string& folder, const QString& maskText) {
    namespace fs = std::filesystem;
    std::error_code error;
    fs::directory_iterator entry(fs::path(folder), error);
    if (error) throw EFolderReadError(FolderReadMessage(folder));

    const FileMask mask(maskText);
    std::vector<ListedName> names;
    for (; entry != fs::directory_iterator(); entry.increment(error)) {
        if (error) throw EFolderReadError(FolderReadMessage(folder));
        std::string name = entry->path().filename().native();
        if (name.starts_with('.')) continue;  // hidden
        QString decoded = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
        if (!mask.Matches(decoded)) continue;
        std::error_code typeError;
        if (!entry->is_regular_file(typeError)) continue;  // folders, devices, broken links
        names.push_back({std::move(decoded), std::move(name)});
    }
    if (error) throw EFolderReadError(FolderReadMessage(folder));
    SortByName(names);
    return names;
}

}  // namespace

// Hands every row to the owner's OnDrawItem, or draws it the ordinary way when none is set.
class TFileListBoxEx::RowDelegate : public QStyledItemDelegate {
public:
    explicit RowDelegate(TFileListBoxEx& owner) : QStyledItemDelegate(&owner), owner_(owner) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {1, RowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        if (!owner_.OnDrawItem) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const OwnerDrawState state{option.state.testFlag(QStyle::State_Selected),
                                   option.state.testFlag(QStyle::State_HasFocus)};
        painter->save();
        painter->setClipRect(option.rect);
        painter->setBrush(owner_.palette().color(QPalette::Base));
        painter->setPen(owner_.palette().color(QPalette::Text));
        painter->setFont(owner_.font());
        owner_.OnDrawItem(owner_, *painter, index.row(), option.rect, state);
        painter->restore();
        if (state.focused) {
            QStyleOptionFocusRect focus;
            focus.initFrom(&owner_);
            focus.rect = option.rect;
            owner_.style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, painter, &owner_);
        }
    }

private:
    TFileListBoxEx& owner_;
};

TFileListBoxEx::TFileListBoxEx(QWidget* parent) : QListView(parent), model_(new QStringListModel(this)) {
    setModel(model_);
    setItemDelegate(new RowDelegate(*this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { OnSelectionChanged(); });
}

TFileListBoxEx::~TFileListBoxEx() = default;

void TFileListBoxEx::SetMask(const QString& mask) { mask_ = mask; }

void TFileListBoxEx::SetFolder(const std::string& folder) {
    if (!folder_.empty() && SameFolder(folder, folder_)) return;
    std::vector<ListedName> entries = ReadEntries(folder);
    folder_ = folder;
    ShowEntries(std::move(entries));
}

void TFileListBoxEx::Update() {
    if (folder_.empty()) return;  // no folder yet: nothing to list
    ShowEntries(ReadEntries(folder_));
}

// A short reading keeps the window still; a longer one lets it paint until the reading is done
// (see long_work.h), and the owner holds back its handlers meanwhile (Reading()), so that no
// action starts in the middle of a folder change.
std::vector<TFileListBoxEx::ListedName> TFileListBoxEx::ReadEntries(const std::string& folder) {
    std::vector<ListedName> entries;
    struct ReadingFlag {
        bool& reading;
        explicit ReadingFlag(bool& flag) : reading(flag) { reading = true; }
        ~ReadingFlag() { reading = false; }
    } flag(reading_);
    // The entries, or the error of a folder that could not be read.
    platform::RunLongWork([&entries, &folder, mask = mask_] { entries = ListPictures(folder, mask); },
                          eventLoopAfter_,
                          [this] {
                              reading_ = false;
                              emit ReadingEnded();
                          });
    return entries;
}

void TFileListBoxEx::ShowEntries(std::vector<ListedName> entries) {
    selectingByProgram_ = true;
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(entries.size()));
    names_.clear();
    names_.reserve(entries.size());
    for (ListedName& entry : entries) {
        shown.push_back(std::move(entry.shown));
        names_.push_back(std::move(entry.bytes));
    }
    model_->setStringList(shown);
    selectionModel()->clear();
    selectingByProgram_ = false;
    scrollToTop();
}

int TFileListBoxEx::Count() const { return model_->rowCount(); }

QString TFileListBoxEx::Entry(int index) const {
    return model_->index(index).data(Qt::DisplayRole).toString();
}

int TFileListBoxEx::FindEntry(const std::string& name) const {
    const auto exact = std::find(names_.begin(), names_.end(), name);
    if (exact != names_.end()) return static_cast<int>(exact - names_.begin());
    const QString shown = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    const QStringList& entries = model_->stringList();
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (QString::compare(entries[i], shown, Qt::CaseInsensitive) == 0) return static_cast<int>(i);
    }
    return -1;
}

std::string TFileListBoxEx::EntryName(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < names_.size()
               ? names_[static_cast<std::size_t>(index)]
               : std::string();
}

int TFileListBoxEx::ItemIndex() const {
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void TFileListBoxEx::SetItemIndex(int index) {
    selectingByProgram_ = true;
    if (index < 0 || index >= Count()) {
        selectionModel()->clear();
    } else {
        const QModelIndex row = model_->index(index);
        selectionModel()->setCurrentIndex(row, QItemSelectionModel::ClearAndSelect);
        scrollTo(row, QAbstractItemView::EnsureVisible);
    }
    selectingByProgram_ = false;
}

std::string TFileListBoxEx::SelectedPath() const { return EntryPath(ItemIndex()); }

std::string TFileListBoxEx::EntryPath(int index) const {
    if (index < 0 || index >= Count()) return {};
    std::string path = folder_;
    if (!path.ends_with('/')) path += '/';
    return path + EntryName(index);
}

void TFileListBoxEx::ScrollToTop(int index) {
    if (index >= 0 && index < Count()) scrollTo(model_->index(index), QAbstractItemView::PositionAtTop);
}

void TFileListBoxEx::OnSelectionChanged() {
    if (!selectingByProgram_ && ItemIndex() >= 0) emit Click();
}

// The focus moving to a popup menu or to another window is no Exit (and coming back no Enter):
// the list stays the window's active control, as it does on the desktops we follow.
void TFileListBoxEx::focusInEvent(QFocusEvent* event) {
    QListView::focusInEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Enter();
}

void TFileListBoxEx::focusOutEvent(QFocusEvent* event) {
    QListView::focusOutEvent(event);
    if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
        emit Exit();
}

void TFileListBoxEx::mouseDoubleClickEvent(QMouseEvent* event) {
    QListView::mouseDoubleClickEvent(event);
    emit DblClick();
}

// A click on the entry that is already selected changes no selection, yet it is the user's Click:
// it brings the preview back to that entry.
void TFileListBoxEx::mousePressEvent(QMouseEvent* event) {
    const int before = ItemIndex();
    QListView::mousePressEvent(event);
    const QModelIndex pressed = indexAt(event->position().toPoint());
    if (event->button() == Qt::LeftButton && pressed.isValid() && pressed.row() == before &&
        ItemIndex() == before)
        emit Click();
}

// Ctrl with a click or with Space would take the selection away; the list always keeps its entry.
QItemSelectionModel::SelectionFlags TFileListBoxEx::selectionCommand(const QModelIndex& index,
                                                                     const QEvent* event) const {
    const QItemSelectionModel::SelectionFlags command = QListView::selectionCommand(index, event);
    if (command & (QItemSelectionModel::Deselect | QItemSelectionModel::Toggle))
        return QItemSelectionModel::NoUpdate;
    return command;
}

}  // namespace components
