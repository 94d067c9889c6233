#include "common/appFileStamp.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

// A file is changed when its contents show it: its size or its modification
// time to the nanosecond. A memory stick's file system gives a file another
// inode number, and the stick another device, each time it is read in
// afresh: that alone is no change.
TEST(FileStamp, AFileIsChangedByItsSizeOrTimeAlone)
{
    struct stat seen{};
    seen.st_dev = 2049;
    seen.st_ino = 131;
    seen.st_size = 4096;
    seen.st_mtim = {1765900000, 123456789};
    const struct
    {
        const char* name;
        void (*change)(struct stat&);
        bool changed;
    } cases[] = {
        {"the same", [](struct stat&) {}, false},
        {"read in afresh", [](struct stat& s) { s.st_ino = 982; }, false},
        {"plugged in again", [](struct stat& s) { s.st_dev = 2065, s.st_ino = 7; }, false},
        {"a byte more", [](struct stat& s) { ++s.st_size; }, true},
        {"a nanosecond later", [](struct stat& s) { ++s.st_mtim.tv_nsec; }, true},
        {"a second earlier", [](struct stat& s) { --s.st_mtim.tv_sec; }, true},
    };
    for (const auto& c : cases) {
        struct stat found = seen;
        c.change(found);
        EXPECT_EQ(CappFileStamp::Of(found) != CappFileStamp::Of(seen), c.changed) << c.name;
    }
    EXPECT_NE(CappFileStamp::Of(seen), CappFileStamp());
}
