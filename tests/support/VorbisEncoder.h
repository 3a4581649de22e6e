// Makes Ogg Vorbis sounds in memory for tests and benchmarks: tones of a given rate, length and channel count.
#pragma once

#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace testing_support {

// Interleaved samples in [-1, 1].
inline std::vector<float> Tone(double hz, double seconds, long rate, int channels, float amplitude = 0.5f)
{
    const auto frames = static_cast<std::size_t>(std::llround(seconds * static_cast<double>(rate)));
    std::vector<float> out(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        const float v = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
        for (int c = 0; c < channels; ++c) out[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] = v;
    }
    return out;
}

// One page per analysis block, so a damaged page loses only a few milliseconds.
inline std::vector<unsigned char> EncodeVorbis(const std::vector<float>& samples, long rate, int channels)
{
    vorbis_info vi;
    vorbis_info_init(&vi);
    std::vector<unsigned char> out;
    if (vorbis_encode_init_vbr(&vi, channels, rate, 0.4f) != 0) {
        vorbis_info_clear(&vi);
        return out;
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_dsp_state vd;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block vb;
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    ogg_stream_init(&os, 20240);
    auto append = [&](const ogg_page& og) {
        out.insert(out.end(), og.header, og.header + og.header_len);
        out.insert(out.end(), og.body, og.body + og.body_len);
    };

    ogg_packet header, comment, code;
    vorbis_analysis_headerout(&vd, &vc, &header, &comment, &code);
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &comment);
    ogg_stream_packetin(&os, &code);
    ogg_page og;
    while (ogg_stream_flush(&os, &og) != 0) append(og);

    const std::size_t frames = samples.size() / static_cast<std::size_t>(channels);
    std::size_t done = 0;
    bool eos = false;
    while (!eos) {
        const std::size_t n = std::min<std::size_t>(1024, frames - done);
        if (n == 0) {
            vorbis_analysis_wrote(&vd, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
            for (std::size_t i = 0; i < n; ++i) {
                for (int c = 0; c < channels; ++c) {
                    buffer[c][i] = samples[(done + i) * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)];
                }
            }
            vorbis_analysis_wrote(&vd, static_cast<int>(n));
            done += n;
        }
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op) != 0) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_flush(&os, &og) != 0) {
                    append(og);
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
    }
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

inline std::vector<unsigned char> EncodeTone(double hz, double seconds, long rate, int channels)
{
    return EncodeVorbis(Tone(hz, seconds, rate, channels), rate, channels);
}

// Damages the payload of the first audio page whose end lies at or after the given frame, so that the decoder
// reports a hole there. Returns false when there is no such page.
inline bool DamagePageAt(std::vector<unsigned char>& ogg, std::int64_t frame)
{
    std::size_t pos = 0;
    int page = 0;
    while (pos + 27 <= ogg.size() && std::memcmp(&ogg[pos], "OggS", 4) == 0) {
        std::int64_t granule = 0;
        std::memcpy(&granule, &ogg[pos + 6], 8);
        const std::size_t segments = ogg[pos + 26];
        std::size_t body = 0;
        for (std::size_t s = 0; s < segments; ++s) body += ogg[pos + 27 + s];
        const std::size_t header = 27 + segments;
        if (page >= 2 && granule >= frame && body > 0) {
            ogg[pos + header + body / 2] ^= 0x5A;
            return true;
        }
        pos += header + body;
        ++page;
    }
    return false;
}

}  // namespace testing_support
