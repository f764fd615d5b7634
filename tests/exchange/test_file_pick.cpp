#include <gtest/gtest.h>

#include <fstream>

#include "exchange/import.h"
#include "store/ansi.h"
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
    p.selectChosen(-1);
    p.clickFile(2);
    p.add();  // no selection: at the top
    EXPECT_EQ(p.chosen()[0], dir.str() + "/c.dat");
    // A typed name of no file adds nothing and says so.
    p.typeName("typed.txt");
    p.add();
    EXPECT_EQ(p.chosen().size(), 3u);
    EXPECT_EQ(p.chosen()[0], dir.str() + "/c.dat");
    EXPECT_EQ(ansiToUtf8(p.status()), "Filen \"" + dir.str() + "/typed.txt\" finns inte.");
    p.remove();
    EXPECT_EQ(p.chosenSelection(), static_cast<int>(p.chosen().size()) - 1);
    p.typeName("*.txt");
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.files().size(), 2u);
    p.typeName("sub");
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(p.directory(), dir.str() + "/sub");
    p.typeName("");
    EXPECT_FALSE(p.buttonsEnabled());
    // A file name closes the dialog with the files chosen.
    p.typeName("x.txt");
    EXPECT_TRUE(p.ok());
    EXPECT_EQ(p.chosen().size(), 2u);
}

// "&Addera" takes what was typed: a full path of a file (anywhere), a name
// in the current directory, or a pattern, whose files it adds all; never
// the pattern itself.
TEST(FilePick, AdderaTakesATypedPathOrPattern) {
    test::TempDir dir, elsewhere;
    std::filesystem::create_directories(dir.path() / "bin");
    for (const char* n : {"tallux", "tallux-cli"}) std::ofstream(dir / ("bin/" + std::string(n))) << "x";
    for (const char* n : {"klubb.txt", "medlemmar.txt", "tavlingar.txt", "notes.md"})
        std::ofstream(elsewhere / n) << "x";
    FilePickPresenter p("Import", dir.str() + "/bin");
    // The pattern the dialog put there adds the files it matches, not "*.*".
    p.add();
    ASSERT_EQ(p.chosen().size(), 2u);
    EXPECT_EQ(p.chosen()[0], dir.str() + "/bin/tallux");
    for (const auto& c : p.chosen()) EXPECT_EQ(c.find('*'), Text::npos) << c;
    p.remove();
    p.remove();
    ASSERT_TRUE(p.chosen().empty());

    // A full path: that file, and the lists go to its directory.
    p.typeName(elsewhere.str() + "/medlemmar.txt");
    p.add();
    ASSERT_EQ(p.chosen().size(), 1u);
    EXPECT_EQ(p.chosen()[0], elsewhere.str() + "/medlemmar.txt");
    EXPECT_EQ(p.directory(), elsewhere.str());
    EXPECT_TRUE(p.status().empty());
    // A bare name is one of the current directory.
    p.typeName("klubb.txt");
    p.add();
    EXPECT_EQ(p.chosen()[1], elsewhere.str() + "/klubb.txt");
    // A pattern: its files after the selection, in name order.
    p.typeName(elsewhere.str() + "/t*.txt");
    p.add();
    ASSERT_EQ(p.chosen().size(), 3u);
    EXPECT_EQ(p.chosen()[2], elsewhere.str() + "/tavlingar.txt");
    p.typeName("*.xml");
    p.add();
    EXPECT_EQ(p.chosen().size(), 3u);
    EXPECT_EQ(ansiToUtf8(p.status()), "Inga filer passar \"*.xml\".");
    // A directory is listed, nothing added.
    p.typeName(dir.str() + "/bin");
    p.add();
    EXPECT_EQ(p.directory(), dir.str() + "/bin");
    EXPECT_EQ(p.chosen().size(), 3u);
}

// OK with nothing chosen imports the file typed into the name field; a
// name of no file keeps the dialog open and says so.
TEST(FilePick, OkWithNothingChosenTakesTheTypedFile) {
    test::TempDir dir;
    std::ofstream(dir / "klubb.txt") << "x";
    FilePickPresenter p("Import", "/");
    p.typeName(dir.str() + "/klub.txt");
    EXPECT_FALSE(p.ok());
    EXPECT_EQ(ansiToUtf8(p.status()), "Filen \"" + dir.str() + "/klub.txt\" finns inte.");
    p.typeName(dir.str() + "/klubb.txt");
    EXPECT_TRUE(p.ok());
    ASSERT_EQ(p.chosen().size(), 1u);
    EXPECT_EQ(p.chosen()[0], dir.str() + "/klubb.txt");
}
