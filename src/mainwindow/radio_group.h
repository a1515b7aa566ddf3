#pragma once
// RadioGroup: a captioned group of radio buttons with one item index, -1 when none is chosen.
// OnChange runs whenever the index changes, by the user's click or by SetItemIndex, and never
// when the index is already in place.

#include <QGroupBox>
#include <QStringList>
#include <functional>
#include <vector>

class QRadioButton;

namespace mainwindow {

class RadioGroup : public QGroupBox {
    Q_OBJECT

public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    int Count() const { return static_cast<int>(buttons_.size()); }
    int ItemIndex() const { return index_; }
    // Brings the index into -1 ... Count() - 1 first.
    void SetItemIndex(int index);
    QRadioButton* Button(int index) const { return buttons_.at(static_cast<std::size_t>(index)); }

    std::function<void()> OnChange;

protected:
    bool event(QEvent* event) override;

private:
    void ShowIndex();
    void PlaceButtons();

    std::vector<QRadioButton*> buttons_;
    int index_ = -1;
};

}  // namespace mainwindow
