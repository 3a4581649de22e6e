// What another account puts where the old content of a save into the file (its leftover) stands, or where the
// file points to it: unless an account that may write the file made it there, a regular file of one link, it is
// never read, put back, emptied or removed, and never stops a start or a save.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <functional>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "ClassFolder.h"
#include "SavingSupport.h"
#include "SharedFileSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/safety/Leftover.h"

using wbtest::Expected;
using wbtest::kReader;
using wbtest::kStranger;
using wbtest::ReadFile;
using wbtest::Rows;
using wbtest::ClassFolder;
namespace fs = std::filesystem;

namespace {

constexpr int kRows = 20;

fs::path UsualLeftover(const fs::path& file)
{
    return file.parent_path() / (".~wb." + file.filename().string() + ".old");
}

// A leftover as sealed as a save makes it, made for the file by an account that may only read it (and may make
// files in its folder): its old content, put back, would be another than the file's, the file being half of it and
// half of what the rewrite "wrote".
fs::path ForgeLeftover(const fs::path& file)
{
    const std::string now = ReadFile(file);
    EXPECT_GT(now.size(), 1024u);
    const std::string forged = now.substr(0, 512) + "<forged/>";
    const std::string written = std::string(512, 'z') + now.substr(512);
    const int fd = ::open(file.c_str(), O_RDWR | O_CLOEXEC);
    EXPECT_GE(fd, 0);
    { const workbook::Leftover leftover(fd, file.string(), forged, written); }
    ::close(fd);
    wbtest::Own(UsualLeftover(file), kReader, 0644);
    return UsualLeftover(file);
}

// A second name for the file in another folder, and a pointer from the file at what is at target, which the
// pupil's account owns in a folder of its own.
fs::path PointAt(const fs::path& file, const std::string& target)
{
    const fs::path other = file.parent_path().string() + "-other";
    fs::create_directory(other);
    fs::create_hard_link(file, other / "stats.xls");
    const fs::path home = file.parent_path().string() + "-home";
    fs::create_directory(home);
    wbtest::Own(home, wbtest::kClass, 0700);
    const fs::path document = home / target;
    wbtest::WriteFile(document, "the pupil's own document\n");
    wbtest::Own(document, wbtest::kClass, 0600);
    EXPECT_EQ(::setxattr(file.c_str(), "user.wb.leftover", document.c_str(), document.string().size(), 0), 0);
    return document;
}

}  // namespace

// The pupil's run starts and saves into the class's file, which it may write but not replace, after something was
// put in the way: it saves into the file itself, what was put there stays as it is (unless it is the pupil's own
// leftover with nothing to put back), and none of the file's content goes anywhere else.
TEST_F(ClassFolder, WhatAnotherAccountPlantsIsLeftAsItIsAndTheSaveGoesIntoTheFile)
{
    struct Plant {
        const char* name;
        std::function<fs::path(const fs::path& file)> plant;  // what was planted
        bool cleared = false;
    };
    const Plant plants[] = {
        {"a pointer from a second name at a document of the saving account's",
         [](const fs::path& file) { return PointAt(file, "letter.txt"); }},
        {"a pointer from a second name at the saving account's leftover of another file",
         [](const fs::path& file) { return PointAt(file, ".~wb.notes.xls.old"); }},
        {"a sealed leftover forged by an account that may only read the file", ForgeLeftover},
        {"an unreadable file of an account that may not read the file",
         [](const fs::path& file) {
             wbtest::WriteFile(UsualLeftover(file), "mine");
             wbtest::Own(UsualLeftover(file), kStranger, 0600);
             return UsualLeftover(file);
         }},
        {"a folder",
         [](const fs::path& file) {
             fs::create_directory(UsualLeftover(file));
             wbtest::Own(UsualLeftover(file), kStranger, 0755);
             return UsualLeftover(file);
         }},
        {"a named pipe",
         [](const fs::path& file) {
             EXPECT_EQ(::mkfifo(UsualLeftover(file).c_str(), 0666), 0);
             wbtest::Own(UsualLeftover(file), kStranger, 0666);
             return UsualLeftover(file);
         }},
        {"a huge sparse file",
         [](const fs::path& file) {
             wbtest::WriteFile(UsualLeftover(file), "");
             fs::resize_file(UsualLeftover(file), std::uintmax_t{4} << 30);
             wbtest::Own(UsualLeftover(file), kStranger, 0644);
             return UsualLeftover(file);
         }},
        {"a huge sparse file of the saving account's, with nothing to put back",
         [](const fs::path& file) {
             wbtest::WriteFile(UsualLeftover(file), "");
             fs::resize_file(UsualLeftover(file), std::uintmax_t{4} << 30);
             wbtest::Own(UsualLeftover(file), wbtest::kClass, 0660);
             return UsualLeftover(file);
         },
         true},
        {"a file open to everyone, of an account that may not read the file",
         [](const fs::path& file) {
             wbtest::WriteFile(UsualLeftover(file), "the stranger's own notes\n");
             wbtest::Own(UsualLeftover(file), kStranger, 0666);
             return UsualLeftover(file);
         }},
    };
    int n = 0;
    for (const Plant& p : plants) {
        SCOPED_TRACE(p.name);
        const fs::path file = NewClass("class" + std::to_string(++n), kRows);
        const fs::path planted = p.plant(file);
        const auto before = wbtest::PlantedAt(planted);
        ASSERT_TRUE(before.has_value());

        std::string errors;
        const auto [status, printed] = wbtest::Finish(
            wbtest::SpawnSaver(wbtest::kAsPupil, file, "Аня", "a", 0, m_disk->Root() / "out"), &errors);
        EXPECT_EQ(status, 0) << printed << errors;
        EXPECT_EQ(printed, "1\n" + file.string()) << "into the file itself\n" << errors;
        EXPECT_EQ(Rows(file), (std::map<std::string, std::vector<std::string>>{{"Ира", Expected("i", 0, kRows)},
                                                                              {"Аня", Expected("a", 0, 1)}}));
        if (p.cleared) {
            EXPECT_FALSE(fs::exists(fs::symlink_status(planted)));
        } else {
            EXPECT_EQ(wbtest::PlantedAt(planted), before) << "left as it was";
        }
        std::vector<std::string> beside = {"stats.xls"};
        if (!p.cleared && planted.parent_path() == file.parent_path()) {
            beside.insert(beside.begin(), planted.filename().string());
        }
        EXPECT_EQ(wbtest::FilesIn(file.parent_path()), beside) << "nothing of the file's content left beside it";
    }
}
