/*
 * Checks how FileTypes joins the patterns of its extensions into one filter string and how it
 * matches a path against them. Both work on lists separated by semicolons, where empty entries
 * need care.
 */
#include "utils/filesystem/filetypes.h"

#include <gtest/gtest.h>

TEST(FileTypes, FilterString)
{
    EXPECT_EQ(FileTypes({FileExtension("*.txt"), FileExtension("*.csv;*.tsv")}).getFilterString(),
              "*.txt;*.csv;*.tsv");
    EXPECT_EQ(FileTypes({FileExtension("*.a;"), FileExtension("*.b")}).getFilterString(),
              "*.a;*.b");
    EXPECT_EQ(FileTypes({FileExtension("*.a;")}).getFilterString(), "*.a");
    EXPECT_EQ(FileTypes({FileExtension("*.a"), FileExtension(""), FileExtension("*.b")})
                  .getFilterString(),
              "*.a;*.b");
    EXPECT_EQ(FileTypes().getFilterString(), "");

    const FileTypes abc{FileExtension("*.a"), FileExtension("*.b"), FileExtension("*.c")};
    // Removing a pattern blanks it but keeps its separators: without "*.b" the result is
    // "*.a;;*.c". The comparison is case-sensitive, so "*.B" removes nothing, although match()
    // below ignores case.
    struct Case {
        const char *remove, *result;
    } cases[] = {
        {"*.b", "*.a;;*.c"},    {"*.a", ";*.b;*.c"},  {"*.x", "*.a;*.b;*.c"},
        {"*.B", "*.a;*.b;*.c"}, {"*.a;*.c", ";*.b;"}, {"", "*.a;*.b;*.c"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(abc.getFilterString(c.remove), c.result) << c.remove;
}

TEST(FileTypes, Match)
{
    const FileTypes jpeg{FileExtension("*.jpg;*.jpeg", "JPEG")};
    EXPECT_TRUE(jpeg.match(utils::path("/photos/PHOTO.JPG")));
    EXPECT_FALSE(jpeg.match(utils::path("/photos/photo.jpg.bak")));
    EXPECT_TRUE(FileTypes{FileExtension("*.gz")}.match(utils::path("a.tar.gz")));
    EXPECT_TRUE(FileTypes{FileExtension("*z")}.match(utils::path("a.tar.gz")));
    // An empty pattern between two separators matches any name, while an extension that is empty
    // as a whole matches none.
    EXPECT_TRUE(FileTypes{FileExtension("*.x;;*.y")}.match(utils::path("anything")));
    EXPECT_FALSE(FileTypes{FileExtension("")}.match(utils::path("anything")));
    EXPECT_FALSE(FileTypes().match(utils::path("anything")));
    // A trailing separator makes the file name a single dot.
    EXPECT_FALSE(jpeg.match(utils::path("/photos/x.jpg/")));
    EXPECT_TRUE(FileTypes{FileExtension("*.")}.match(utils::path("/photos/x.jpg/")));
}
