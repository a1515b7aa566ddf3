/*
 * Keeps its own copy of the picture, since a QImage built over the bitmap's memory would dangle
 * once that memory is freed, and leaves the drawing to a later paint event that update() asks for.
 */
#include "mainwindow/preview_image.h"

#include <QMouseEvent>
#include <QPainter>

namespace mainwindow {

PreviewImage::PreviewImage(QWidget* parent) : QWidget(parent) {}

void PreviewImage::SetPicture(const imaging::Bitmap& picture) {
    if (picture.Empty()) {
        Clear();
        return;
    }
    // The bitmap's rows are blue, green, red without padding: exactly QImage's BGR888 layout.
    picture_ = QImage(picture.Data(), picture.Width(), picture.Height(),
                      static_cast<qsizetype>(picture.RowBytes()), QImage::Format_BGR888)
                   .copy();
    update();
}

void PreviewImage::Clear() {
    picture_ = QImage();
    update();
}

void PreviewImage::paintEvent(QPaintEvent*) {
    if (picture_.isNull()) return;
    QPainter painter(this);
    painter.drawImage(0, 0, picture_);
}

void PreviewImage::mousePressEvent(QMouseEvent* event) {
    QWidget::mousePressEvent(event);
    // Calling an empty std::function throws, so a press without a handler is dropped here.
    if (event->button() == Qt::LeftButton && OnClick) OnClick(event->position().toPoint());
}

}  // namespace mainwindow
