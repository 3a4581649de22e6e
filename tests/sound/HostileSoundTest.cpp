// Damaged and hostile Ogg Vorbis data: refused when opened, from memory and from files, and the program goes on.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "SoundFixture.h"
#include "framework/sound/CSoundSource.h"
#include "framework/sound/VorbisFileCheck.h"
#include "platform/text/Utf8.h"
#include "support/FixtureFile.h"
#include "support/Watchdog.h"

using namespace sound_testing;

namespace {

std::wstring WriteTempFile(const std::string& name, const std::vector<std::uint8_t>& bytes)
{
    const auto dir = std::filesystem::temp_directory_path() / ("im_hostile_sound_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const auto path = dir / name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return platform::FromUtf8(path.string());
}

void RemoveTempFiles()
{
    std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                ("im_hostile_sound_" + std::to_string(::getpid())));
}

// The Ogg pages of a file, each whole.
std::vector<std::vector<std::uint8_t>> Pages(const std::vector<std::uint8_t>& file)
{
    std::vector<std::vector<std::uint8_t>> pages;
    for (std::size_t at = 0; at + 27 <= file.size();) {
        const std::size_t segments = file[at + 26];
        std::size_t length = 27 + segments;
        for (std::size_t i = 0; i < segments; ++i) length += file.at(at + 27 + i);
        pages.emplace_back(file.begin() + static_cast<long>(at), file.begin() + static_cast<long>(at + length));
        at += length;
    }
    return pages;
}

// Writes Vorbis fields from the least significant bit up.
class BitWriter {
public:
    BitWriter& Put(std::uint32_t value, int bits)
    {
        for (int i = 0; i < bits; ++i, ++m_bit) {
            if (m_bit % 8 == 0) m_bytes.push_back(0);
            m_bytes.back() |= static_cast<std::uint8_t>(((value >> i) & 1u) << (m_bit % 8));
        }
        return *this;
    }
    std::vector<std::uint8_t> Bytes() const { return m_bytes; }

private:
    std::vector<std::uint8_t> m_bytes;
    int m_bit = 0;
};

struct Book {
    std::uint32_t dimensions;
    std::vector<std::uint32_t> lengths;  // unordered and not sparse: one length per entry
    bool ordered = false;                // then lengths hold how many entries have length 1, 2, ...
};

struct SetupCase {
    const char* name;
    std::vector<Book> books;
    std::uint32_t classBook;
    std::uint32_t stageBook;  // the book of stage 0 of the residue's one classification
    bool safe;
    std::size_t cut = 0;      // bytes dropped from the end
};

// A setup header of the given books, one placeholder time transform, one floor of type 1 without partitions,
// and one residue of type 2 with one classification whose first stage uses stageBook.
std::vector<std::uint8_t> SetupHeader(const SetupCase& c)
{
    BitWriter w;
    for (const char ch : std::string("\x05vorbis")) w.Put(static_cast<std::uint8_t>(ch), 8);
    w.Put(static_cast<std::uint32_t>(c.books.size() - 1), 8);
    for (const Book& book : c.books) {
        w.Put(0x564342, 24).Put(book.dimensions, 16);
        std::uint32_t entries = 0;
        for (const std::uint32_t n : book.lengths) entries += book.ordered ? n : 1;
        w.Put(entries, 24).Put(book.ordered ? 1 : 0, 1);
        if (book.ordered) {
            w.Put(0, 5);
            std::uint32_t done = 0;
            for (const std::uint32_t n : book.lengths) {
                int bits = 0;
                for (std::uint32_t left = entries - done; left != 0; left >>= 1) ++bits;
                w.Put(n, bits);
                done += n;
            }
        } else {
            w.Put(0, 1);
            for (const std::uint32_t length : book.lengths) w.Put(length - 1, 5);
        }
        // A type 2 lookup of one-bit values.
        w.Put(2, 4).Put(0, 32).Put(0, 32).Put(0, 4).Put(0, 1);
        for (std::uint32_t i = 0; i < entries * book.dimensions; ++i) w.Put(0, 1);
    }
    w.Put(0, 6).Put(0, 16);                            // one time transform
    w.Put(0, 6).Put(1, 16).Put(0, 5).Put(0, 2).Put(0, 4);  // one floor 1: no partitions
    w.Put(0, 6).Put(2, 16).Put(0, 24).Put(64, 24).Put(7, 24).Put(0, 6).Put(c.classBook, 8);
    w.Put(1, 3).Put(0, 1).Put(c.stageBook, 8);
    auto bytes = w.Bytes();
    bytes.resize(bytes.size() - c.cut);
    return bytes;
}

}  // namespace

TEST(VorbisFileCheck, CodebooksAndResidueBooksThatLibvorbisCannotUseAreFound)
{
    const Book pair{1, {1, 1}};
    const Book flatPair{0, {1, 1}};
    const SetupCase cases[] = {
        {"a complete code in every book", {pair, {2, {2, 2, 2, 2}}}, 0, 1, true},
        {"lengths 1, 2, 3, 3 make a complete code", {pair, {1, {1, 2, 3, 3}}}, 0, 1, true},
        {"one entry of length 1", {pair, {1, {1}}}, 0, 1, true},
        {"a complete ordered code", {pair, {1, {1, 1, 2}, true}}, 0, 1, true},
        {"an incomplete code", {pair, {1, {1, 2}}}, 0, 1, false},
        {"an overfull code", {pair, {1, {1, 1, 1}}}, 0, 1, false},
        {"one entry longer than 1", {pair, {1, {2}}}, 0, 1, false},
        {"an incomplete ordered code", {pair, {1, {1, 0, 1}, true}}, 0, 1, false},
        {"a classification book of dimension 0", {flatPair, pair}, 0, 1, false},
        {"a stage book of dimension 0", {pair, flatPair}, 0, 1, false},
        {"a classification book that does not exist", {pair, pair}, 2, 1, false},
        {"a stage book that does not exist", {pair, pair}, 0, 9, false},
        {"cut before the end of the residue", {pair, pair}, 0, 1, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto setup = SetupHeader(c);
        EXPECT_EQ(VorbisSetupResiduesAreSafe(setup.data(), setup.size()), c.safe);
    }
    const std::uint8_t comment[] = {3, 'v', 'o', 'r', 'b', 'i', 's', 0, 0, 0, 0};
    EXPECT_FALSE(VorbisSetupResiduesAreSafe(comment, sizeof comment)) << "not a setup header";
}

TEST(VorbisFileCheck, EncodedTonesFedInSmallPiecesAreSafe)
{
    for (const int channels : {1, 2}) {
        SCOPED_TRACE(std::to_string(channels) + " channels");
        const auto tone = testing_support::EncodeTone(440, 0.5, 22050, channels);
        VorbisFileCheck check;
        // Pages and packets cross the pieces.
        for (std::size_t at = 0; at < tone.size(); at += 100) {
            check.Feed(tone.data() + at, std::min<std::size_t>(100, tone.size() - at));
        }
        EXPECT_TRUE(check.Safe());
    }
}

TEST(VorbisFileCheck, LinksThatDoNotFollowOneAnotherWholeAreRefused)
{
    // Two links of their own serial numbers: a tone, and a sound whose setup the screen accepts.
    const auto tone = Pages(testing_support::EncodeTone(440, 0.5, 22050, 1));
    const auto other = Pages(FixtureFile("vorbis-seek-outside-data.ogg"));
    ASSERT_GE(tone.size(), 4u);
    ASSERT_GE(other.size(), 3u);
    auto join = [](std::initializer_list<std::vector<std::uint8_t>> pages) {
        std::vector<std::uint8_t> out;
        for (const auto& page : pages) out.insert(out.end(), page.begin(), page.end());
        return out;
    };
    const std::pair<const char*, std::vector<std::uint8_t>> cases[] = {
        {"one link after the other", join({tone[0], tone[1], tone[2], tone[3], other[0], other[1], other[2]})},
        {"a page of the first link after the second began",
         join({tone[0], tone[1], tone[2], other[0], other[1], tone[3]})},
        {"a stream begun twice in one link", join({tone[0], tone[0], tone[1], tone[2]})},
        {"a page before any stream began", join({tone[1], tone[0], tone[2]})},
    };
    for (const auto& [name, bytes] : cases) {
        SCOPED_TRACE(name);
        VorbisFileCheck check;
        check.Feed(bytes.data(), bytes.size());
        EXPECT_EQ(check.Safe(), name == cases[0].first);
    }
}

TEST_F(SoundTest, HostileSoundsAreRefusedWhenOpenedAndTheProgramGoesOn)
{
    // Opened from memory, a seek outside the data once searched for ever; a codebook that libvorbis cannot set
    // up once ended the process with SIGFPE at the first read after a rewind. In the second link of a chain it
    // is met only while playing, after the open.
    auto chain = EncodeTone(440, 0.3, 22050, 2);
    const auto badCodebook = FixtureFile("vorbis-residue-divides-by-zero.ogg");
    chain.insert(chain.end(), badCodebook.begin(), badCodebook.end());
    const std::pair<const char*, std::vector<std::uint8_t>> inputs[] = {
        {"vorbis-seek-outside-data.ogg", FixtureFile("vorbis-seek-outside-data.ogg")},
        {"vorbis-residue-divides-by-zero.ogg", badCodebook},
        {"a good link, then the bad codebook", chain},
    };
    ASSERT_EQ(system.Init(hwnd), DS_OK);
    {
        Watchdog watchdog(std::chrono::seconds(30), "opening the hostile sounds");
        for (const auto& [name, bytes] : inputs) {
            SCOPED_TRACE(name);
            ASSERT_FALSE(bytes.empty());
            CSoundSource fromMemory;
            EXPECT_FALSE(fromMemory.OpenMemory(bytes.data(), bytes.size()));
            // Whatever the open said, a rewind and a read must come back.
            fromMemory.Rewind();
            char pcm[4096];
            while (fromMemory.ReadPcm(pcm, sizeof pcm) > 0) {
            }
            CSoundSource fromFile;
            EXPECT_FALSE(fromFile.OpenFile(WriteTempFile(name, bytes)));
            EXPECT_EQ(system.LoadSound(platform::FromUtf8(name), bytes.data(), static_cast<unsigned long>(bytes.size())),
                      0u);
        }
    }
    RemoveTempFiles();

    const auto tone = EncodeTone(440, 0.3, 22050, 1);
    const unsigned long id = system.LoadSound(L"tone", tone.data(), static_cast<unsigned long>(tone.size()));
    ASSERT_EQ(id, 1u) << "the refused sounds used no id";
    ASSERT_TRUE(system.FindStream(id)->Play());
    EXPECT_EQ(MillisUntilBufferStops(), 1020);
}
