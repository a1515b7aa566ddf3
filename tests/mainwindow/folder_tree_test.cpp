// The folder tree and its combo box on real temporary folders, offscreen: selecting by path, the
// change event (synchronous, once per real change), paths it cannot resolve, and the user's
// choices in the tree and the combo box.

#include "mainwindow/folder_tree.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <filesystem>
#include <vector>

#include "form_fixture.h"  // the test program's QApplication
#include "support/file_text.h"
#include "support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;
using mainwindow::FolderTree;
using testsupport::TemporaryFolder;

class FolderTreeTest : public ::testing::Test {
protected:
    FolderTreeTest() {
        fs::create_directories(folder.File("pictures/summer"));
        fs::create_directories(folder.File("pictures/winter"));
        tree.resize(300, 300);
        tree.OnChange = [this] { changes.push_back(tree.Path()); };
    }

    QApplication& application = testsupport::TestApplication();  // before any widget
    TemporaryFolder folder;
    QWidget parent;
    FolderTree tree{&parent};
    std::vector<std::string> changes;  // Path() as each change event saw it
};

TEST_F(FolderTreeTest, SetPathSelectsTheFolderAndRunsTheChangeInsideTheCall) {
    tree.SetPath(folder.File("pictures/summer"));
    EXPECT_EQ(tree.Path(), folder.File("pictures/summer"));
    EXPECT_EQ(changes, std::vector<std::string>{folder.File("pictures/summer")});

    tree.SetPath(folder.File("pictures/winter") + "/");  // a trailing "/" as the settings file keeps it
    EXPECT_EQ(tree.Path(), folder.File("pictures/winter"));
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(FolderTreeTest, TheFolderAlreadySelectedRaisesNoChange) {
    tree.SetPath(folder.File("pictures"));
    changes.clear();
    for (const std::string& same :
         {folder.File("pictures"), folder.File("pictures/"), folder.File("pictures/summer/..")}) {
        SCOPED_TRACE(same);
        tree.SetPath(same);
        EXPECT_TRUE(changes.empty());
        EXPECT_EQ(tree.Path(), folder.File("pictures"));
    }
}

TEST_F(FolderTreeTest, APathItCannotResolveLeavesTheTreeWhereItWas) {
    testsupport::WriteText(folder.File("pictures/a.jpg"), "x");
    tree.SetPath(folder.File("pictures/summer"));
    changes.clear();
    for (const std::string& unresolvable :
         {std::string(), folder.File("missing"), folder.File("pictures/a.jpg")}) {
        SCOPED_TRACE(unresolvable);
        tree.SetPath(unresolvable);
        EXPECT_EQ(tree.Path(), folder.File("pictures/summer"));
        EXPECT_TRUE(changes.empty());
    }
}

TEST_F(FolderTreeTest, TheUsersChoiceInTheTreeRaisesTheChange) {
    parent.show();
    tree.SetPath(folder.File("pictures/summer"));
    changes.clear();
    tree.setFocus();
    QTest::keyClick(&tree, Qt::Key_Left);  // from a closed folder to its parent
    EXPECT_EQ(changes, std::vector<std::string>{folder.File("pictures")});
}

TEST_F(FolderTreeTest, TheComboBoxListsTheFolderWithItsParentsAndMovesTheTree) {
    tree.SetPath(folder.File("pictures/summer"));
    QComboBox& combo = *tree.ComboBox();
    ASSERT_GE(combo.count(), 3);
    EXPECT_EQ(combo.itemData(0).toString(), "/");
    EXPECT_EQ(combo.itemData(combo.currentIndex()).toString(),
              QString::fromStdString(folder.File("pictures/summer")));
    EXPECT_EQ(combo.itemData(combo.currentIndex() - 1).toString(),
              QString::fromStdString(folder.File("pictures")));

    changes.clear();
    parent.show();
    combo.setFocus();
    QTest::keyClick(&combo, Qt::Key_Up);  // the user picks the parent
    EXPECT_EQ(tree.Path(), folder.File("pictures"));
    EXPECT_EQ(changes, std::vector<std::string>{folder.File("pictures")});
}

}  // namespace
