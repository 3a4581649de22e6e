// Resources by type and id from the program's own module and from a resource pack, and named byte arrays.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/resources/Embedded.h"
#include "platform/resources/ResourcePack.h"
#include "platform/text/Utf8.h"
#include "platform/win/Windows.h"

namespace {

std::string Bytes(HMODULE module, HRSRC res)
{
    const auto* p = static_cast<const char*>(LockResource(LoadResource(module, res)));
    return std::string(p, SizeofResource(module, res));
}

std::filesystem::path TempFile(const char* name)
{
    auto dir = std::filesystem::temp_directory_path() / ("im_res_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

void Write(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

}  // namespace

TEST(Resources, OwnModuleFindsCompiledResourcesByTypeAndId)
{
    HMODULE own = GetModuleHandleW(nullptr);
    HRSRC res = FindResourceW(own, MAKEINTRESOURCEW(102), RT_RCDATA);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(Bytes(own, res), "hello resource 102");
    EXPECT_NE(FindResourceW(own, L"#500", RT_GROUP_ICON), nullptr);
    EXPECT_NE(LoadIconW(own, MAKEINTRESOURCEW(500)), nullptr);

    EXPECT_EQ(FindResourceW(own, MAKEINTRESOURCEW(103), RT_RCDATA), nullptr);
    EXPECT_EQ(FindResourceW(own, MAKEINTRESOURCEW(102), RT_GROUP_ICON), nullptr);
    EXPECT_EQ(FindResourceW(own, L"102", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
}

TEST(Resources, NamedArraysCarryTheirSizeFromTheCompiledData)
{
    const auto* array = platform::FindEmbeddedArray("SampleArray");
    ASSERT_NE(array, nullptr);
    ASSERT_EQ(array->size, 5u);
    EXPECT_EQ(array->data[4], 0xFF);
    EXPECT_EQ(platform::FindEmbeddedArray("Missing"), nullptr);
    EXPECT_EQ(platform::FindEmbeddedArray("102"), nullptr) << "resources are not named arrays";
}

TEST(Resources, DataFileModuleServesItsOwnResources)
{
    const auto path = TempFile("Animations.dll");
    Write(path, platform::ResourcePack::Build({{10, 102, {'p', 'a', 'c', 'k'}}, {10, 7, {}}}));
    HMODULE pack = LoadLibraryExW(platform::FromUtf8(path.string()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(pack, nullptr);
    HRSRC res = FindResourceW(pack, MAKEINTRESOURCEW(102), RT_RCDATA);
    ASSERT_NE(res, nullptr);
    EXPECT_EQ(Bytes(pack, res), "pack");
    HRSRC empty = FindResourceW(pack, MAKEINTRESOURCEW(7), RT_RCDATA);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SizeofResource(pack, empty), 0u);
    EXPECT_EQ(FindResourceW(pack, MAKEINTRESOURCEW(500), RT_GROUP_ICON), nullptr);
    EXPECT_TRUE(FreeLibrary(pack));
    EXPECT_FALSE(FreeLibrary(GetModuleHandleW(nullptr)));
}

TEST(Resources, MissingOrDamagedDataFilesAreRefused)
{
    EXPECT_EQ(LoadLibraryExW(L"Animations.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);

    auto good = platform::ResourcePack::Build({{10, 1, std::vector<std::uint8_t>(64, 7)}});
    struct Damage {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    auto truncated = good;
    truncated.resize(good.size() - 1);
    auto badMagic = good;
    badMagic[0] = 'X';
    auto hugeCount = good;
    hugeCount[8] = 0xFF;
    hugeCount[11] = 0x7F;
    auto offsetOutside = good;
    offsetOutside[20] = 0xFF;
    offsetOutside[21] = 0xFF;
    const Damage cases[] = {{"empty", {}},
                            {"magic only", {'I', 'M', 'R', 'P', 'A', 'C', 'K', '1'}},
                            {"truncated data", truncated},
                            {"bad magic", badMagic},
                            {"count beyond the file", hugeCount},
                            {"offset outside", offsetOutside}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = TempFile("damaged.dll");
        Write(path, c.bytes);
        EXPECT_EQ(LoadLibraryExW(platform::FromUtf8(path.string()).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE),
                  nullptr);
    }
}
