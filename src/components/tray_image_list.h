#pragma once
// A list of pictures that a tray icon can be given for an animation (the image list).

#include <QIcon>
#include <QList>
#include <QObject>

namespace components {

class ImageList : public QObject {
public:
    explicit ImageList(QObject* parent = nullptr) : QObject(parent) {}

    QList<QIcon> Icons;
};

}  // namespace components
