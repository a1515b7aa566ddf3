#pragma once
// The entries of the favourites box ComboBox1. A path is bytes: a file name need not be UTF-8. Each
// entry shows its path decoded for the eye (a byte that is no UTF-8 shows as U+FFFD) and keeps the
// path's own bytes as its data, which is what every step that opens, compares or saves it uses.

#include <QComboBox>
#include <QString>
#include <string>

namespace mainwindow {

inline QString DisplayPath(const std::string& path) {
    return QString::fromUtf8(path.data(), static_cast<qsizetype>(path.size()));
}

// The bytes of entry `index`; an entry added without them (by hand, in a test) is its text.
inline std::string FavouritePath(const QComboBox& box, int index) {
    if (index < 0 || index >= box.count()) return {};
    const QVariant bytes = box.itemData(index);
    if (bytes.typeId() != QMetaType::QByteArray) return box.itemText(index).toStdString();
    return bytes.toByteArray().toStdString();
}

inline void InsertFavourite(QComboBox& box, int index, const std::string& path) {
    box.insertItem(index, DisplayPath(path), QByteArray::fromStdString(path));
}

}  // namespace mainwindow
