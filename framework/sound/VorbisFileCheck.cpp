#include "framework/sound/VorbisFileCheck.h"

#include <ogg/ogg.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace {

// Vorbis packs its fields from the least significant bit of each byte up.
class BitReader {
public:
    BitReader(const std::uint8_t* data, std::size_t size) : m_data(data), m_bits(size * 8) {}

    // Up to 32 bits; nothing when the packet ends first, and from then on, so that checking the last of a run of
    // reads checks them all.
    std::optional<std::uint32_t> Read(int count)
    {
        if (m_ended || static_cast<std::size_t>(count) > m_bits - m_position) {
            m_ended = true;
            return std::nullopt;
        }
        std::uint32_t value = 0;
        for (int i = 0; i < count; ++i, ++m_position) {
            const std::uint32_t bit = (m_data[m_position >> 3] >> (m_position & 7)) & 1u;
            value |= bit << i;
        }
        return value;
    }
    bool Skip(std::uint64_t count)
    {
        if (m_ended || count > m_bits - m_position) {
            m_ended = true;
            return false;
        }
        m_position += static_cast<std::size_t>(count);
        return true;
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_bits;
    std::size_t m_position = 0;
    bool m_ended = false;
};

int BitsFor(std::uint32_t value)
{
    int bits = 0;
    for (; value != 0; value >>= 1) ++bits;
    return bits;
}

// r^dimensions, or entries + 1 once it passes entries.
std::uint64_t PowerUpTo(std::uint64_t r, std::uint32_t dimensions, std::uint32_t entries)
{
    std::uint64_t power = 1;
    for (std::uint32_t d = 0; d < dimensions; ++d) {
        power *= r;
        if (power > entries) return std::uint64_t{entries} + 1;
    }
    return power;
}

// The greatest r with r^dimensions <= entries: how many values a type 1 lookup table holds.
std::uint64_t Lookup1Values(std::uint32_t entries, std::uint32_t dimensions)
{
    auto r = static_cast<std::uint64_t>(std::pow(static_cast<double>(entries), 1.0 / dimensions));
    while (PowerUpTo(r + 1, dimensions, entries) <= entries) ++r;
    while (r > 0 && PowerUpTo(r, dimensions, entries) > entries) --r;
    return r;
}

// One codebook; its dimensions when it is well formed. Its code lengths must make a complete prefix code (the
// sum of 2^-length over the used entries is 1), or be one entry of length 1.
std::optional<std::uint32_t> ReadCodebook(BitReader& bits)
{
    const auto sync = bits.Read(24);
    const auto dimensions = bits.Read(16);
    const auto entries = bits.Read(24);
    const auto ordered = bits.Read(1);
    if (!ordered || *sync != 0x564342) return std::nullopt;
    // The sum in units of 2^-32; it cannot overflow: at most 2^24 entries of at most 2^31 units each.
    constexpr std::uint64_t kWhole = std::uint64_t{1} << 32;
    std::uint64_t sum = 0;
    std::uint64_t used = 0;
    std::uint32_t lastLength = 0;
    if (*ordered == 0) {
        const auto sparse = bits.Read(1);
        if (!sparse) return std::nullopt;
        for (std::uint32_t i = 0; i < *entries; ++i) {
            if (*sparse != 0) {
                const auto flag = bits.Read(1);
                if (!flag) return std::nullopt;
                if (*flag == 0) continue;
            }
            const auto length = bits.Read(5);
            if (!length) return std::nullopt;
            lastLength = *length + 1;
            sum += kWhole >> lastLength;
            ++used;
        }
    } else {
        const auto first = bits.Read(5);
        if (!first) return std::nullopt;
        std::uint32_t length = *first + 1;
        for (std::uint32_t entry = 0; entry < *entries; ++length) {
            const auto number = bits.Read(BitsFor(*entries - entry));
            if (!number || *number > *entries - entry || (*number > 0 && length > 32)) return std::nullopt;
            entry += *number;
            if (*number > 0) lastLength = length;
            sum += std::uint64_t{*number} * (kWhole >> std::min<std::uint32_t>(length, 32));
            used += *number;
        }
    }
    const bool single = used == 1 && lastLength == 1;
    if (used > 0 && sum != kWhole && !single) return std::nullopt;
    const auto lookup = bits.Read(4);
    if (!lookup || *lookup > 2) return std::nullopt;
    if (*lookup != 0) {
        if (!bits.Read(32) || !bits.Read(32)) return std::nullopt;
        const auto valueBits = bits.Read(4);
        if (!valueBits || !bits.Read(1)) return std::nullopt;
        // A lookup table over no dimension has no size that a decoder agrees on.
        if (*dimensions == 0) return std::nullopt;
        const std::uint64_t values = *lookup == 1 ? Lookup1Values(*entries, *dimensions)
                                                  : std::uint64_t{*entries} * *dimensions;
        if (!bits.Skip(values * (*valueBits + 1))) return std::nullopt;
    }
    return *dimensions;
}

bool SkipFloor(BitReader& bits)
{
    const auto type = bits.Read(16);
    if (!type) return false;
    if (*type == 0) {
        // Order, rate, bark map size, amplitude bits and offset, then the books.
        if (!bits.Skip(8 + 16 + 16 + 6 + 8)) return false;
        const auto books = bits.Read(4);
        return books && bits.Skip((*books + 1) * 8u);
    }
    if (*type != 1) return false;
    const auto partitions = bits.Read(5);
    if (!partitions) return false;
    std::vector<std::uint32_t> classOf(*partitions);
    int largestClass = -1;
    for (auto& c : classOf) {
        const auto value = bits.Read(4);
        if (!value) return false;
        c = *value;
        largestClass = std::max(largestClass, static_cast<int>(c));
    }
    std::vector<std::uint32_t> classDimensions(static_cast<std::size_t>(largestClass + 1));
    for (auto& dimensions : classDimensions) {
        const auto value = bits.Read(3);
        const auto subclasses = bits.Read(2);
        if (!subclasses) return false;
        dimensions = *value + 1;
        if (*subclasses != 0 && !bits.Read(8)) return false;
        if (!bits.Skip((1u << *subclasses) * 8u)) return false;
    }
    const auto multiplier = bits.Read(2);
    const auto rangeBits = bits.Read(4);
    if (!rangeBits) return false;
    for (const std::uint32_t c : classOf) {
        if (!bits.Skip(std::uint64_t{classDimensions[c]} * *rangeBits)) return false;
    }
    return multiplier.has_value();
}

// Every book a residue decodes with must exist and have at least one dimension.
bool ResidueIsSafe(BitReader& bits, const std::vector<std::uint32_t>& dimensions)
{
    const auto type = bits.Read(16);
    if (!type || *type > 2) return false;
    // Begin, end and partition size.
    if (!bits.Skip(24 * 3)) return false;
    const auto classifications = bits.Read(6);
    const auto classBook = bits.Read(8);
    if (!classBook) return false;
    auto usable = [&](std::uint32_t book) { return book < dimensions.size() && dimensions[book] > 0; };
    if (!usable(*classBook)) return false;
    std::vector<std::uint32_t> cascades(*classifications + 1);
    for (auto& cascade : cascades) {
        const auto low = bits.Read(3);
        const auto flag = bits.Read(1);
        if (!flag) return false;
        std::uint32_t high = 0;
        if (*flag != 0) {
            const auto value = bits.Read(5);
            if (!value) return false;
            high = *value;
        }
        cascade = high << 3 | *low;
    }
    for (const std::uint32_t cascade : cascades) {
        for (int stage = 0; stage < 8; ++stage) {
            if ((cascade & (1u << stage)) == 0) continue;
            const auto book = bits.Read(8);
            if (!book || !usable(*book)) return false;
        }
    }
    return true;
}

bool IsHeader(const ogg_packet& packet, std::uint8_t type)
{
    return packet.bytes >= 7 && packet.packet[0] == type && std::memcmp(packet.packet + 1, "vorbis", 6) == 0;
}

}  // namespace

bool VorbisSetupResiduesAreSafe(const std::uint8_t* packet, std::size_t size)
{
    if (size < 7 || packet[0] != 5 || std::memcmp(packet + 1, "vorbis", 6) != 0) return false;
    BitReader bits(packet + 7, size - 7);
    const auto books = bits.Read(8);
    if (!books) return false;
    std::vector<std::uint32_t> dimensions;
    for (std::uint32_t i = 0; i <= *books; ++i) {
        const auto d = ReadCodebook(bits);
        if (!d) return false;
        dimensions.push_back(*d);
    }
    const auto times = bits.Read(6);
    if (!times) return false;
    for (std::uint32_t i = 0; i <= *times; ++i) {
        const auto placeholder = bits.Read(16);
        if (!placeholder || *placeholder != 0) return false;
    }
    const auto floors = bits.Read(6);
    if (!floors) return false;
    for (std::uint32_t i = 0; i <= *floors; ++i) {
        if (!SkipFloor(bits)) return false;
    }
    const auto residues = bits.Read(6);
    if (!residues) return false;
    for (std::uint32_t i = 0; i <= *residues; ++i) {
        if (!ResidueIsSafe(bits, dimensions)) return false;
    }
    return true;
}

// What the walk over the pages keeps: the streams whose headers are still being read, by serial number, and the
// link it is in.
struct VorbisFileCheck::Streams {
    struct Headers {
        ogg_stream_state state{};
        int packets = 0;
    };
    ogg_sync_state sync{};
    std::map<int, Headers> open;
    // The serial numbers of the link being read: the streams whose first pages began it.
    std::set<int> link;
    bool lastWasFirst = false;
    bool safe = true;

    Streams() { ogg_sync_init(&sync); }
    ~Streams()
    {
        for (auto& [serial, headers] : open) ogg_stream_clear(&headers.state);
        ogg_sync_clear(&sync);
    }

    void Close(int serial)
    {
        const auto it = open.find(serial);
        if (it == open.end()) return;
        ogg_stream_clear(&it->second.state);
        open.erase(it);
    }

    // Links follow one another whole: a stream's first pages start a link, and every other page belongs to a
    // stream of the link it is in. vorbisfile's search for the links of a file where they interleave ends in
    // libogg moving a negative number of bytes.
    bool InItsLink(int serial, bool first)
    {
        if (first && !lastWasFirst) link.clear();
        lastWasFirst = first;
        if (first) return link.insert(serial).second;
        return link.count(serial) != 0;
    }

    void Page(ogg_page& page)
    {
        const int serial = ogg_page_serialno(&page);
        const bool first = ogg_page_bos(&page) != 0;
        if (!InItsLink(serial, first)) {
            safe = false;
            return;
        }
        if (first) {
            Close(serial);
            ogg_stream_init(&open[serial].state, serial);
        }
        const auto it = open.find(serial);
        if (it == open.end()) return;
        Headers& headers = it->second;
        if (ogg_stream_pagein(&headers.state, &page) != 0) return;
        ogg_packet packet{};
        int got = 0;
        while ((got = ogg_stream_packetout(&headers.state, &packet)) != 0) {
            // A packet lost to a gap leaves the headers unreadable for vorbisfile too.
            if (got < 0) continue;
            ++headers.packets;
            if (headers.packets == 1 && !IsHeader(packet, 1)) break;
            if (headers.packets < 3) continue;
            if (!IsHeader(packet, 5) ||
                !VorbisSetupResiduesAreSafe(packet.packet, static_cast<std::size_t>(packet.bytes))) {
                safe = false;
            }
            break;
        }
        // The loop left early: the stream is not Vorbis, or its setup header has been read.
        if (got != 0) Close(serial);
    }
};

VorbisFileCheck::VorbisFileCheck() : m_streams(std::make_unique<Streams>()) {}

VorbisFileCheck::~VorbisFileCheck() = default;

void VorbisFileCheck::Feed(const std::uint8_t* data, std::size_t size)
{
    while (size > 0 && m_streams->safe) {
        const std::size_t chunk = std::min<std::size_t>(size, 1 << 16);
        char* buffer = ogg_sync_buffer(&m_streams->sync, static_cast<long>(chunk));
        if (buffer == nullptr) return;
        std::memcpy(buffer, data, chunk);
        ogg_sync_wrote(&m_streams->sync, static_cast<long>(chunk));
        data += chunk;
        size -= chunk;
        ogg_page page{};
        int got = 0;
        while ((got = ogg_sync_pageout(&m_streams->sync, &page)) != 0 && m_streams->safe) {
            if (got > 0) m_streams->Page(page);
        }
    }
}

bool VorbisFileCheck::Safe() const { return m_streams->safe; }
