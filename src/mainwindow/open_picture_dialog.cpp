/*
 * Lets the user choose one BMP file in Qt's own file dialog, widened by a preview pane. The
 * constructor builds the pane and connects it to the dialog's highlight, so each newly highlighted
 * path goes through ShowPreviewOf. RunOpenPictureDialog wraps this in one modal call and returns
 * the path in the file system's encoding.
 */
#include "mainwindow/open_picture_dialog.h"

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

#include "imaging/codecs/bmp_reader.h"
#include "imaging/imaging_error.h"

namespace mainwindow {

namespace {
constexpr int kPaneSize = 160;
}

OpenPictureDialog::OpenPictureDialog(QWidget* parent, const std::string& initialFolder)
    : QFileDialog(parent) {
    setOption(QFileDialog::DontUseNativeDialog);  // the native dialogs have no room for our pane
    setFileMode(QFileDialog::ExistingFile);
    setAcceptMode(QFileDialog::AcceptOpen);
    setWindowTitle(tr("開く"));
    setNameFilter(QStringLiteral("*.bmp (*.bmp)"));
    setFilter(filter() & ~QDir::CaseSensitive);  // "X.BMP" is a BMP file too
    if (!initialFolder.empty()) setDirectory(QFile::decodeName(initialFolder.c_str()));

    auto* pane = new QWidget(this);
    auto* paneLayout = new QVBoxLayout(pane);
    picture_ = new QLabel(pane);
    picture_->setFixedSize(kPaneSize, kPaneSize);
    picture_->setFrameShape(QFrame::StyledPanel);
    picture_->setAlignment(Qt::AlignCenter);
    size_ = new QLabel(pane);
    size_->setAlignment(Qt::AlignCenter);
    paneLayout->addWidget(picture_);
    paneLayout->addWidget(size_);
    paneLayout->addStretch();
    // The pane goes into a new column after the last one, across all rows. It relies on Qt's
    // dialog using a grid layout; with another layout the pane is not placed.
    if (auto* grid = qobject_cast<QGridLayout*>(layout())) {
        grid->addWidget(pane, 0, grid->columnCount(), grid->rowCount(), 1);
    }
    connect(this, &QFileDialog::currentChanged, this, [this](const QString& path) { ShowPreviewOf(path); });
}

void OpenPictureDialog::ShowPreviewOf(const QString& path) {
    // Cleared first, so a folder or an unreadable file does not leave the previous picture
    // standing.
    picture_->clear();
    size_->clear();
    if (!QFileInfo(path).isFile()) return;
    try {
        const imaging::Bitmap bitmap = imaging::ReadBmpFile(QFile::encodeName(path).toStdString());
        // QImage only borrows the bitmap's memory, so `bitmap` must outlive it; scaled() and
        // copy() below give `shown` pixels of its own.
        const QImage image(bitmap.Data(), bitmap.Width(), bitmap.Height(),
                           static_cast<qsizetype>(bitmap.RowBytes()), QImage::Format_BGR888);
        const QSize room(kPaneSize - 4, kPaneSize - 4);
        // Pictures are only shrunk, never enlarged: 1560 × 780 becomes 156 × 78, while 100 × 50
        // stays as it is.
        const QImage shown = bitmap.Width() > room.width() || bitmap.Height() > room.height()
                                 ? image.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)
                                 : image.copy();
        picture_->setPixmap(QPixmap::fromImage(shown));
        size_->setText(QStringLiteral("(%1 × %2)").arg(bitmap.Width()).arg(bitmap.Height()));
    } catch (const imaging::ImagingError&) {
        size_->setText(tr("(なし)"));  // not a picture we can read: an empty pane
    }
}

std::string RunOpenPictureDialog(QWidget* parent, const std::string& initialFolder) {
    OpenPictureDialog dialog(parent, initialFolder);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return QFile::encodeName(dialog.selectedFiles().first()).toStdString();
}

}  // namespace mainwindow
