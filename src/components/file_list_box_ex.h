#pragma once
// TFileListBoxEx: the picture list. A list of the plain files of one folder whose names match a
// mask ("*.jpg;*.jpeg;*.bmp": patterns separated by ";", matched without regard to case), sorted
// by name ignoring case in the user's locale. Folders and hidden files are never listed.
//
// The owner draws the rows: when OnDrawItem is set, every row is handed to it with a painter that
// carries the list's background colour and font, and the list draws only the focus rectangle
// after it. Rows are RowHeight pixels high.
//
// Events: Click for a selection that the user makes with the mouse or the keyboard, and for every
// click on the entry already selected, never for one made by program (the step that selects calls
// its handler itself); the user can move the selection but never clear it. DblClick; Enter and
// Exit when the keyboard focus moves into or out of the list within its window (a popup menu or
// another window taking the focus for a while is neither).
//
// A folder of tens of thousands of pictures takes longer than a frame to list and sort. The
// reading runs on a worker thread; when it takes longer than a moment, the window goes on
// painting meanwhile (under a busy cursor) while input and the program's own events wait:
// Reading() says so, and ReadingEnded is emitted as the wait ends (connected queued, a receiver
// runs after the step that read the folder).

#include <QListView>
#include <QString>
#include <chrono>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

class QPainter;
class QStringListModel;

namespace components {

// A folder that cannot be listed; the message is Japanese and names the folder.
class EFolderReadError : public std::runtime_error {
public:
    explicit EFolderReadError(const std::string& message) : std::runtime_error(message) {}
};

// The row states that the owner may read while drawing.
struct OwnerDrawState {
    bool selected = false;
    bool focused = false;  // the row has the keyboard focus
};

class TFileListBoxEx : public QListView {
    Q_OBJECT

public:
    static constexpr int RowHeight = 13;
    static constexpr const char* PictureMask =
        "*.jpg;*.jpeg;*.bmp;*.png;*.webp;*.gif;*.tif;*.tiff;*.heic;*.heif;*.avif;*.jxl";

    using DrawItemEvent = std::function<void(TFileListBoxEx& control, QPainter& canvas, int index,
                                             const QRect& rect, OwnerDrawState state)>;

    explicit TFileListBoxEx(QWidget* parent = nullptr);
    ~TFileListBoxEx() override;

    // A listed file: its name as shown (decoded) and its own bytes, which open the file.
    struct ListedName {
        QString shown;
        std::string bytes;
    };

    // Row drawing by the owner; when empty the list draws its rows itself.
    DrawItemEvent OnDrawItem;

    // The listed folder as it was set ("" before the first). Setting a folder re-reads it unless
    // it is the one already listed. Throws EFolderReadError when the folder cannot be read; the
    // folder, the entries and the selection then stay as they were.
    const std::string& Folder() const { return folder_; }
    void SetFolder(const std::string& folder);

    QString Mask() const { return mask_; }
    void SetMask(const QString& mask);  // takes effect at the next read

    // Re-reads the folder in place; nothing is selected afterwards. Throws like SetFolder.
    void Update();

    int Count() const;
    // The file name, without the folder, as shown: decoded, a byte that is no UTF-8 as U+FFFD.
    QString Entry(int index) const;
    // The file name's own bytes, which name the file on the system ("" out of range).
    std::string EntryName(int index) const;
    // The index of the entry named by these bytes: an exact match first, else one whose shown name
    // differs only in case; -1 when there is none.
    int FindEntry(const std::string& name) const;

    // -1 when nothing is selected. Selecting by program raises no Click and scrolls the list only
    // as far as needed to show the entry; an index out of range selects nothing.
    int ItemIndex() const;
    void SetItemIndex(int index);
    // Folder + "/" + selected name (no doubled "/"), "" when nothing is selected.
    std::string SelectedPath() const;
    // Folder + "/" + the name of entry `index`; "" when the index is out of range.
    std::string EntryPath(int index) const;

    // Makes entry `index` the top visible row (as far as the list can scroll).
    void ScrollToTop(int index);

    // True while the window waits for a long reading; events that arrive meanwhile and must not
    // run in the middle of a folder change are held by the owner until ReadingEnded.
    bool Reading() const { return reading_; }
    // A reading that takes longer than this waits in an event loop (30 ms; 0: every reading).
    void SetEventLoopAfter(std::chrono::milliseconds wait) { eventLoopAfter_ = wait; }

signals:
    void ReadingEnded();
    void Click();
    void DblClick();
    void Enter();
    void Exit();

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;

private:
    class RowDelegate;

    std::vector<ListedName> ReadEntries(const std::string& folder);
    void ShowEntries(std::vector<ListedName> entries);
    void OnSelectionChanged();

    std::string folder_;
    QString mask_ = PictureMask;
    QStringListModel* model_ = nullptr;  // the names as shown
    std::vector<std::string> names_;     // the same names' own bytes, in the same order
    bool selectingByProgram_ = false;
    bool reading_ = false;
    std::chrono::milliseconds eventLoopAfter_{30};
};

}  // namespace components
