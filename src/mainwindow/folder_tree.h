#pragma once
// FolderTree: the folder tree ShellTreeView1 linked to its folder combo box ShellComboBox1.
// The tree shows the folders of the file system from "/" down, hidden ones only when selected by
// path (a saved folder may be one); the combo box lists the selected folder with its parents (and
// the home folder) and moves the tree when the user picks one. The tree keeps showing its
// selection while it has no focus.
//
// The layout places both: `new FolderTree(parent)`, then ComboBox() where the combo box belongs.

#include <QTreeView>
#include <functional>
#include <string>

class QComboBox;
class QFileSystemModel;

namespace mainwindow {

class FolderTree : public QTreeView {
    Q_OBJECT

public:
    explicit FolderTree(QWidget* parent = nullptr);
    ~FolderTree() override;

    // The linked folder combo box; the layout places it (it starts as a child of the tree's parent).
    QComboBox* ComboBox() const { return comboBox_; }
    // The selected folder's path; "" when no folder is selected.
    std::string Path() const;
    // Selects the folder `path` (absolute, a trailing "/" allowed) and runs OnChange before it
    // returns. A path that is not an existing folder the tree can show leaves the tree where it was;
    // the folder that is already selected runs nothing. An error that OnChange throws selects the
    // previous folder again (without running OnChange) and reaches the caller.
    void SetPath(const std::string& path);
    // Runs when the selected folder changes: inside SetPath, or when the user picks a folder in the
    // tree or the combo box. In the latter case it is called from Qt's event handling, so the
    // owner's handler must not let an error escape then (ChangingByProgram() tells the two apart).
    std::function<void()> OnChange;
    // True while OnChange runs inside SetPath.
    bool ChangingByProgram() const { return changingByProgram_; }

protected:
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Reveal();
    void OnSelectionChanged();
    void FolderChanged();
    void FillComboBox();
    void ComboBoxActivated(int item);

    QFileSystemModel* model_ = nullptr;
    QComboBox* comboBox_ = nullptr;
    bool settingPath_ = false;  // SetPath runs OnChange itself, outside Qt's signal handling
    bool changingByProgram_ = false;
    // The folders load in the background and move the rows; until the user takes over, the
    // folder set by program is scrolled back into view as they arrive.
    bool revealPending_ = false;
};

}  // namespace mainwindow
