// The favourites list: adding, opening and removing favourites. The box ComboBox1 cannot be
// typed into (the window's event filter discards its keys); entries are chosen with the mouse.
// Its current entry is the path it shows, "" when it shows nothing; paths are compared and opened
// by their own bytes (favourite_paths.h).

#include <QComboBox>
#include <filesystem>
#include <system_error>

#include "components/file_list_box_ex.h"
#include "mainwindow/error_report.h"
#include "mainwindow/favourite_paths.h"
#include "mainwindow/folder_tree.h"
#include "mainwindow/path_parts.h"
#include "mainwindow/wall_paper_form.h"
#include "platform/session/message_sink.h"

namespace mainwindow {

namespace {

// Removes the first entry equal to `path`, byte for byte; its index, or -1.
int RemoveFirstEqual(QComboBox& box, const std::string& path) {
    for (int i = 0; i < box.count(); ++i) {
        if (FavouritePath(box, i) == path) {
            box.removeItem(i);
            return i;
        }
    }
    return -1;
}

// Clears FromFavourite however the open step ends: left set after a failing preview, it would
// stop every later folder change before it clears the log and previews.
class FavouriteOpening {
public:
    explicit FavouriteOpening(bool& flag) : flag_(flag) { flag_ = true; }
    ~FavouriteOpening() { flag_ = false; }
    FavouriteOpening(const FavouriteOpening&) = delete;
    FavouriteOpening& operator=(const FavouriteOpening&) = delete;

private:
    bool& flag_;
};

}  // namespace

void TWallPaperForm::sbStartImageClick() {
    if (FileListBoxEx1->Count() == 0) return;
    const std::string path = SelectedPath();
    if (path.empty()) {
        ComboBox1->setCurrentIndex(-1);  // nothing selected: the box shows nothing
        return;
    }
    RemoveFirstEqual(*ComboBox1, path);
    InsertFavourite(*ComboBox1, 0, path);
    if (ComboBox1->count() > MaxFavourites) ComboBox1->removeItem(ComboBox1->count() - 1);
    ComboBox1->setCurrentIndex(0);
}

void TWallPaperForm::ComboBox1Change() {
    const std::string path = FavouritePath(*ComboBox1, ComboBox1->currentIndex());
    // An empty entry (an empty key in the settings file) names no picture: nothing to open or warn about.
    if (path.empty()) return;

    RemoveFirstEqual(*ComboBox1, path);
    InsertFavourite(*ComboBox1, 0, path);
    ComboBox1->setCurrentIndex(0);

    if (!FileExists(path)) {
        env_.messages.Show(ApplicationTitle(env_.paths.ExecutableName()),
                           tr("%1 は存在しません！").arg(DisplayPath(path)).toStdString(),
                           platform::MessageKind::Warning);
        return;
    }
    FavouriteOpening opening(FromFavourite);
    // The folder change stops early: it re-reads the list (unless it shows that folder already)
    // but neither clears the log nor previews entry 0. A folder that cannot be listed ends the
    // open: the list, its selection and the preview stay as they were.
    if (!OpenFolder(FolderPart(path))) return;
    FileListBoxEx1Enter();  // the focused look while the focus stays in the box
    SelectAndShow(FileListBoxEx1->FindEntry(NamePart(path)));
    FileListBoxEx1Click();
}

void TWallPaperForm::pnDelComboListClick() {
    int next = 0;
    const std::string shown = FavouritePath(*ComboBox1, ComboBox1->currentIndex());
    if (!shown.empty()) {
        const int removed = RemoveFirstEqual(*ComboBox1, shown);
        if (removed >= 0) next = removed;
    }
    if (next > ComboBox1->count() - 1) --next;
    if (next < 0) {
        // The last entry is gone: the list and the box stay empty and nothing is opened.
        ComboBox1->setCurrentIndex(-1);
        return;
    }
    ComboBox1->setCurrentIndex(next);
    ComboBox1Change();
}

}  // namespace mainwindow
