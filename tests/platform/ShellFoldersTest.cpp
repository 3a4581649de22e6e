// The common application-data folder and the file calls the statistics use to find and make their folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/text/Utf8.h"
#include "platform/win/Files.h"
#include "platform/win/Shell.h"
#include "support/ScopedState.h"

namespace fs = std::filesystem;

namespace {

class ShellFoldersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "im_shell_XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root = pattern;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    static std::optional<std::wstring> CommonFolder()
    {
        wchar_t path[MAX_PATH] = {};
        if (!SHGetSpecialFolderPathW(nullptr, path, CSIDL_COMMON_APPDATA, FALSE)) return std::nullopt;
        return std::wstring(path);
    }
    std::wstring Wide(const fs::path& path) const { return platform::FromUtf8(path.string()); }

    fs::path root;
    // Whatever the test sets, the environment is given back.
    testing_support::ScopedEnv home{"HOME", std::getenv("HOME") != nullptr ? std::getenv("HOME") : ""};
    testing_support::ScopedEnv xdg{"XDG_DATA_HOME", ""};
};

}  // namespace

TEST_F(ShellFoldersTest, TheCommonDataFolderIsXdgDataHomeOrTheHomesLocalShare)
{
    const fs::path home = root / "дом";
    const fs::path xdg = root / "данные «1»";
    fs::create_directories(xdg);
    struct Case {
        const char* name;
        std::optional<std::string> xdgValue;
        fs::path expected;
    };
    const Case cases[] = {
        {"absolute", xdg.string(), xdg},
        {"trailing slash", xdg.string() + "/", xdg},
        {"relative is ignored", std::string("relative/data"), home / ".local" / "share"},
        {"empty is ignored", std::string(), home / ".local" / "share"},
        {"unset", std::nullopt, home / ".local" / "share"},
    };
    ::setenv("HOME", home.c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove_all(home);
        if (c.xdgValue) {
            ::setenv("XDG_DATA_HOME", c.xdgValue->c_str(), 1);
        } else {
            ::unsetenv("XDG_DATA_HOME");
        }
        EXPECT_EQ(CommonFolder(), Wide(c.expected));
        EXPECT_TRUE(fs::is_directory(c.expected)) << "a fresh account's folder is made";
    }
    wchar_t path[MAX_PATH] = {};
    EXPECT_FALSE(SHGetSpecialFolderPathW(nullptr, path, 0x001A, FALSE)) << "only the common folder is known";
}

TEST_F(ShellFoldersTest, AFolderPathLongerThanTheBufferFails)
{
    const fs::path deep = root / std::string(200, 'a') / std::string(100, 'b');
    fs::create_directories(deep);
    ::setenv("XDG_DATA_HOME", deep.c_str(), 1);
    EXPECT_EQ(CommonFolder(), std::nullopt);
}

TEST_F(ShellFoldersTest, FoldersAreFoundAndMadeUnderTheirFullNames)
{
    const fs::path folder = root / "Папка «Ё» \U0001F600";
    const std::wstring wide = Wide(folder);
    WIN32_FIND_DATAW found{};
    EXPECT_EQ(FindFirstFileW(wide.c_str(), &found), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);

    ASSERT_TRUE(CreateDirectoryW(wide.c_str(), nullptr));
    EXPECT_TRUE(fs::is_directory(folder)) << "the name on disk is the UTF-8 of every character";
    const HANDLE find = FindFirstFileW(wide.c_str(), &found);
    ASSERT_NE(find, INVALID_HANDLE_VALUE);
    EXPECT_EQ(found.dwFileAttributes, FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(std::wstring(found.cFileName), L"Папка «Ё» \U0001F600");
    EXPECT_TRUE(FindClose(find));

    EXPECT_FALSE(CreateDirectoryW(wide.c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS);
    EXPECT_FALSE(CreateDirectoryW(Wide(root / "нет" / "папки").c_str(), nullptr));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}
