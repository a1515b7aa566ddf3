// RadioGroup: the item index is clamped, and the change handler runs exactly on a change.

#include "mainwindow/radio_group.h"

#include <QRadioButton>

#include "form_fixture.h"

namespace {

// Moves a RadioGroup's choice by SetItemIndex or by a button click and compares the index, the
// checked buttons and a count of OnChange calls after the move, with TestApplication() called
// first because Qt widgets need an application object.
TEST(RadioGroup, SetItemIndexClampsAndReportsOnlyChanges) {
    testsupport::TestApplication();
    mainwindow::RadioGroup group(QStringLiteral("モード"), {QStringLiteral("a"), QStringLiteral("b")});
    int changes = 0;
    group.OnChange = [&] { ++changes; };
    EXPECT_EQ(group.ItemIndex(), -1);

    // The steps share one group, so their order matters: with two items 5 lands on 1 and counts,
    // so the 1 after it changes nothing.
    const struct {
        int set;
        int index;
        int changes;
    } steps[] = {{0, 0, 1}, {0, 0, 1}, {5, 1, 2}, {1, 1, 2}, {-3, -1, 3}, {-1, -1, 3}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.set);
        group.SetItemIndex(step.set);
        EXPECT_EQ(group.ItemIndex(), step.index);
        EXPECT_EQ(changes, step.changes);
        for (int i = 0; i < group.Count(); ++i) EXPECT_EQ(group.Button(i)->isChecked(), i == step.index);
    }
}

TEST(RadioGroup, AClickChoosesAnItemAndAClickOnTheChosenOneChangesNothing) {
    testsupport::TestApplication();
    mainwindow::RadioGroup group(QStringLiteral("表示"),
                                 {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")});
    // Chosen before OnChange is set, so the count starts at 0.
    group.SetItemIndex(0);
    int changes = 0;
    group.OnChange = [&] { ++changes; };

    group.Button(2)->click();
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_EQ(changes, 1);
    group.Button(2)->click();
    EXPECT_EQ(group.ItemIndex(), 2);
    EXPECT_TRUE(group.Button(2)->isChecked());
    EXPECT_FALSE(group.Button(0)->isChecked());
    EXPECT_EQ(changes, 1);
}

}  // namespace
