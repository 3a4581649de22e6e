// Where the owner's save puts the new content: a folder that takes new files but refuses to let one replace
// another gets it written into the file itself; a file that is replaced keeps exactly its own ACL, and takes none
// from its folder's default ACL.
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>
#include <sys/xattr.h>

#include "SavingSupport.h"
#include "WorkbookSupport.h"
#include "framework/workbook/IMWorkbook.h"

using wbtest::Expected;
using wbtest::Inode;
using wbtest::Rows;
using wbtest::TempDir;
using wbtest::Wide;
namespace fs = std::filesystem;

namespace {

void SaveRows(const fs::path& file, int from, int to)
{
    IMWorkbook book(Wide(file), L"Ира");
    wbtest::AddRows(book, L"i", from, to);
    book.Save(L"");
    EXPECT_EQ(WidenString(book), Wide(file)) << "saved at its own name";
}

// A folder made append-only (new entries may come, none may go or be replaced) for as long as this lives.
class AppendOnlyFolder {
public:
    explicit AppendOnlyFolder(const fs::path& folder) : m_folder(folder)
    {
        m_set = wbtest::Run({"chattr", "+a", folder.string()}) == 0;
    }
    ~AppendOnlyFolder()
    {
        if (m_set) wbtest::Run({"chattr", "-a", m_folder.string()});
    }
    AppendOnlyFolder(const AppendOnlyFolder&) = delete;
    AppendOnlyFolder& operator=(const AppendOnlyFolder&) = delete;
    bool Set() const { return m_set; }

private:
    fs::path m_folder;
    bool m_set = false;
};

}  // namespace

TEST(ReplacedFile, AFolderThatRefusesReplacingGetsTheOwnersSaveIntoTheFileItself)
{
    if (::geteuid() != 0) GTEST_SKIP() << "making a folder append-only takes root";
    TempDir dir;
    const auto file = dir / "stats.xls";
    SaveRows(file, 0, 3);
    const ino_t inode = Inode(file);
    {
        const AppendOnlyFolder folder(dir.Path());
        if (!folder.Set()) GTEST_SKIP() << "the file system keeps no append-only folders";
        SaveRows(file, 3, 5);
    }
    EXPECT_EQ(Inode(file), inode) << "written into the file itself";
    EXPECT_EQ(Rows(file), (std::map<std::string, std::vector<std::string>>{{"Ира", Expected("i", 0, 5)}}));
    EXPECT_FALSE(fs::exists(dir / "stats (2).xls"));
}

TEST(ReplacedFile, AReplacedFileGainsNoAclEntriesFromItsFoldersDefaultAcl)
{
    TempDir dir;
    const auto file = dir / "stats.xls";
    SaveRows(file, 0, 1);
    const auto mode = wbtest::Mode(file);
    if (wbtest::Run({"setfacl", "-d", "-m", "u:nobody:rw", dir.Path().string()}) != 0) {
        GTEST_SKIP() << "the file system keeps no ACLs";
    }
    const ino_t inode = Inode(file);
    SaveRows(file, 1, 2);
    ASSERT_NE(Inode(file), inode) << "the save replaced the file";
    EXPECT_LT(::getxattr(file.c_str(), "system.posix_acl_access", nullptr, 0), 0) << "no ACL of its own";
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(wbtest::Mode(file), mode);
    EXPECT_EQ(Rows(file).at("Ира"), Expected("i", 0, 2));
}
