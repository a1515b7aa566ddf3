#pragma once
// OpenPictureDialog1's default form: a picture-file open dialog with a preview pane, showing BMP
// files ("*.bmp", any case of the extension). The pane shows the highlighted file scaled into it,
// with its size in pixels.

#include <QFileDialog>
#include <string>

class QLabel;

namespace mainwindow {

class OpenPictureDialog : public QFileDialog {
    Q_OBJECT

public:
    OpenPictureDialog(QWidget* parent, const std::string& initialFolder);

    // What the preview pane shows now (for tests): the picture, and its size text.
    const QLabel* PreviewPane() const { return picture_; }
    const QLabel* SizeText() const { return size_; }

    void ShowPreviewOf(const QString& path);

private:
    QLabel* picture_ = nullptr;
    QLabel* size_ = nullptr;
};

// Runs the dialog modally; the chosen file's path, or "" when the user cancels.
std::string RunOpenPictureDialog(QWidget* parent, const std::string& initialFolder);

}  // namespace mainwindow
