// Loading sounds by name: byte arrays, resources of the program and of "Animations.dll", files, and failures.
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "SoundFixture.h"
#include "framework/sound/CSoundSource.h"
#include "platform/resources/Embedded.h"
#include "platform/resources/ResourcePack.h"
#include "platform/text/Utf8.h"
#include "support/ScopedState.h"

using namespace sound_testing;

namespace {

std::filesystem::path TempDir()
{
    auto dir = std::filesystem::temp_directory_path() / ("im_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir;
}

std::wstring WriteFile(const std::string& name, const std::vector<unsigned char>& bytes)
{
    const auto path = TempDir() / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return platform::FromUtf8(path.string());
}

}  // namespace

TEST_F(SoundTest, LoadingANameTwiceGivesTheSameStreamWithoutItsFinishedSlots)
{
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const auto tone = EncodeTone(440, 0.2, 22050, 1);
    const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    EXPECT_EQ(id, 1u) << "ids start at 1";
    system.ConnectFinished(id, [](unsigned long) { return 0L; });
    ASSERT_FALSE(system.FindStream(id)->m_onFinished.empty());

    EXPECT_EQ(system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size())), id);
    EXPECT_TRUE(system.FindStream(id)->m_onFinished.empty());
    EXPECT_EQ(system.LoadSound(L"other", tone.data(), static_cast<unsigned long>(tone.size())), 2u);
    EXPECT_EQ(system.LoadSound(L"tone"), id) << "a registered name is found before any file or resource";

    const CSoundSource* source = system.FindStream(id)->Source();
    EXPECT_EQ(source->Channels(), 1);
    EXPECT_EQ(source->Rate(), 22050);
    EXPECT_EQ(source->TotalFrames(), 4410u);
}

TEST_F(SoundTest, DecimalNamesAreResourcesOfTheProgramThenOfTheDataModule)
{
    static const auto own = EncodeTone(440, 0.3, 44000, 2);
    static const platform::EmbeddedResource table[] = {{"112", 10, 112, own.data(), own.size()}};
    const testing_support::ScopedEmbedded program(table, 1);
    const auto packed = EncodeTone(220, 0.4, 11025, 1);
    const auto dir = TempDir();
    const auto pack = platform::ResourcePack::Build({{10, 4321, packed}});
    std::ofstream(dir / "Animations.dll", std::ios::binary)
        .write(reinterpret_cast<const char*>(pack.data()), static_cast<std::streamsize>(pack.size()));
    const testing_support::WorkingFolder inside(dir);

    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const unsigned long fromProgram = system.LoadSound(L"112");
    ASSERT_NE(fromProgram, 0u);
    EXPECT_EQ(system.FindStream(fromProgram)->Source()->Rate(), 44000);
    const unsigned long fromModule = system.LoadSound(L"4321");
    ASSERT_NE(fromModule, 0u);
    EXPECT_EQ(system.FindStream(fromModule)->Source()->Rate(), 11025);
    EXPECT_EQ(system.LoadSound(L"4322"), 0u);
    EXPECT_TRUE(system.Play(fromModule));
}

TEST_F(SoundTest, FilesOpenByPath)
{
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const auto path = WriteFile("tone.ogg", EncodeTone(440, 0.2, 22050, 2));
    const unsigned long id = system.LoadSound(path);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(system.FindStream(id)->Source()->Channels(), 2);
    EXPECT_TRUE(system.Play(id));
    EXPECT_TRUE(system.Stop(id));
}

TEST_F(SoundTest, WhatCannotBeDecodedGivesZeroAndRegistersNothing)
{
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    const std::vector<unsigned char> junk(5000, 0x41);
    auto truncated = EncodeTone(440, 1.0, 22050, 1);
    truncated.resize(200);
    const auto threeChannels = EncodeTone(440, 0.2, 22050, 3);
    const std::wstring junkFile = WriteFile("junk.ogg", junk);

    EXPECT_EQ(system.LoadSound(L"9999"), 0u) << "a missing resource id";
    EXPECT_EQ(system.LoadSound(L"/no/such/folder/sound.ogg"), 0u) << "a missing file";
    EXPECT_EQ(system.LoadSound(junkFile), 0u) << "a file that is not Ogg";
    EXPECT_EQ(system.LoadSound(L""), 0u) << "an empty name";
    EXPECT_EQ(system.LoadSound(L"junk", junk.data(), static_cast<unsigned long>(junk.size())), 0u);
    EXPECT_EQ(system.LoadSound(L"cut", truncated.data(), static_cast<unsigned long>(truncated.size())), 0u);
    EXPECT_EQ(system.LoadSound(L"3ch", threeChannels.data(), static_cast<unsigned long>(threeChannels.size())), 0u);
    EXPECT_EQ(system.LoadSound(L"null", nullptr, 100), 0u);
    EXPECT_EQ(system.LoadSound(L"junk"), 0u) << "a failed name was not registered";

    EXPECT_FALSE(system.Play(0));
    EXPECT_FALSE(system.Stop(7));
    EXPECT_FALSE(system.ConnectFinished(7, [](unsigned long) { return 0L; }).connected());
    const auto tone = EncodeTone(440, 0.2, 22050, 1);
    EXPECT_EQ(system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size())), 1u)
        << "failures used no id";
}

TEST_F(SoundTest, WithoutADeviceTheSystemIsSilentAndSaysSoOnce)
{
    platform::dsound::SetVirtualDeviceMissing(true);
    EXPECT_EQ(system.Init(hwnd), DSERR_NODRIVER);
    EXPECT_EQ(system.DirectSound(), nullptr);
    EXPECT_NE(system.MsgOnSoundPlay(), 0u);
    EXPECT_NE(system.MsgOnSoundPouse(), 0u);
    const auto tone = EncodeTone(440, 0.2, 22050, 1);
    EXPECT_EQ(system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size())), 0u);
    EXPECT_FALSE(system.Play(1));
    int said = 0;
    for (const auto& line : platform::DebugLog::Instance().Lines()) said += line.find(L"No sound device") == 0 ? 1 : 0;
    EXPECT_EQ(said, 1);
}
