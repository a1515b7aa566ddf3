#pragma once
// PreviewImage: the 267 x 200 preview Image1. It shows one picture from its top-left corner,
// clipped to its area, or no picture at all; where no picture covers it, the parent's colour
// shows through.

#include <QImage>
#include <QWidget>
#include <functional>

#include "imaging/bitmap.h"

namespace mainwindow {

class PreviewImage : public QWidget {
    Q_OBJECT

public:
    explicit PreviewImage(QWidget* parent = nullptr);

    void SetPicture(const imaging::Bitmap& picture);
    void Clear();  // no picture at all
    bool HasPicture() const { return !picture_.isNull(); }
    // The picture as it is shown (null when there is none).
    const QImage& Picture() const { return picture_; }

    // A press of the left button, where in the area.
    std::function<void(QPoint)> OnClick;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QImage picture_;
};

}  // namespace mainwindow
