/*
 * Drives the presenter behind the file picker without a window, checking how files join the chosen
 * list and when OK closes the dialog or only changes what is listed.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "exchange/import.h"
#include "testsupport.h"

using namespace tallux;

TEST(FilePick, AddInsertsAfterTheSelectionAndOkChangesDirectoryOnAPattern) {
    test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "sub");
    for (const char* n : {"a.txt", "b.txt", "c.dat"}) std::ofstream(dir / n) << "x";
    FilePickPresenter p("Import", dir.str());
    EXPECT_EQ(p.nameField(), "*.*");
    ASSERT_EQ(p.files().size(), 3u);
    ASSERT_EQ(p.directories().size(), 2u);  // [..] and [sub]
    EXPECT_EQ(p.directories()[1], "[sub]");
    p.clickFile(1);  // b.txt
    EXPECT_EQ(p.nameField(), "b.txt");
    p.add();
    p.doubleClickFile(0);  // a.txt goes after b.txt
    ASSERT_EQ(p.chosen().size(), 2u);
    EXPECT_EQ(p.chosen()[0], dir.str() + "/b.txt");
    EXPECT_EQ(p.chosen()[1], dir.str() + "/a.txt");
    // -1 clears the selection.
    p.selectChosen(-1);
    p.clickFile(2);
    p.add();  // no selection: at the top
    EXPECT_EQ(p.chosen()[0], dir.str() + "/c.dat");
    // Text typed by the user is not what "&Addera" adds.
    p.typeName("typed.txt");
    p.add();
    EXPECT_EQ(p.chosen()[1], dir.str() + "/c.dat");
    // The list was c, c, b, a; one goes, and the selection moves to the last of the three left.
    p.remove();
    EXPECT_EQ(p.chosenSelection(), static_cast<int>(p.chosen().size()) - 1);
    p.typeName("*.txt");
    // A pattern only filters the list, here to a.txt and b.txt, and the dialog stays open.
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.files().size(), 2u);
    p.typeName("sub");
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.directory(), dir.str() + "/sub");
    p.typeName("");
    EXPECT_FALSE(p.buttonsEnabled());
    p.typeName("x.txt");
    // OK accepts a plain name although no such file exists in sub.
    EXPECT_TRUE(p.ok());
}
