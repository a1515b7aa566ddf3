#include "mainwindow/radio_group.h"

#include <QEvent>
#include <QRadioButton>
#include <algorithm>

namespace mainwindow {

namespace {
constexpr int kItemLeft = 8;
}  // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent) {
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items[i], this);
        // Exclusivity is kept here, so that "nothing chosen" (-1) can be shown too.
        button->setAutoExclusive(false);
        connect(button, &QRadioButton::clicked, this, [this, i] {
            if (index_ == i) {
                ShowIndex();  // a click on the chosen item leaves it chosen
                return;
            }
            SetItemIndex(i);
        });
        buttons_.push_back(button);
    }
    PlaceButtons();
}

void RadioGroup::SetItemIndex(int index) {
    index = std::clamp(index, -1, Count() - 1);
    if (index == index_) return;
    index_ = index;
    ShowIndex();
    if (OnChange) OnChange();
}

void RadioGroup::ShowIndex() {
    for (int i = 0; i < Count(); ++i) buttons_[static_cast<std::size_t>(i)]->setChecked(i == index_);
}

bool RadioGroup::event(QEvent* event) {
    const bool handled = QGroupBox::event(event);
    // The caption's height follows the font, so the items move whenever the contents area does.
    if (event->type() == QEvent::Resize || event->type() == QEvent::ContentsRectChange) PlaceButtons();
    return handled;
}

// The items share the area below the caption in equal rows, as a radio group lays them out.
void RadioGroup::PlaceButtons() {
    if (buttons_.empty()) return;
    const int top = contentsRect().top();  // below the caption and the frame's top line
    const int rowHeight = std::max(1, (contentsRect().bottom() - top) / Count());
    for (int i = 0; i < Count(); ++i) {
        buttons_[static_cast<std::size_t>(i)]->setGeometry(kItemLeft, top + i * rowHeight,
                                                           width() - kItemLeft - 3, rowHeight);
    }
}

}  // namespace mainwindow
