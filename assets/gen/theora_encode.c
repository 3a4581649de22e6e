/* Encodes raw BGRA frames (cairo's ARGB32 layout) from standard input into an Ogg Theora file, one packet per
 * frame, without sound. Usage: theora_encode WIDTH HEIGHT FPS FRAMES QUALITY SERIAL OUT.ogg */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

static void fail(const char* what)
{
    fprintf(stderr, "theora_encode: %s\n", what);
    exit(1);
}

static void write_page(FILE* out, const ogg_page* page)
{
    if (fwrite(page->header, 1, page->header_len, out) != (size_t)page->header_len ||
        fwrite(page->body, 1, page->body_len, out) != (size_t)page->body_len)
        fail("write failed");
}

static unsigned char clamp(int v)
{
    return (unsigned char)(v < 0 ? 0 : v > 255 ? 255 : v);
}

/* Studio-range BT.601 in 16.16 fixed point, so that the bytes do not depend on floating point. */
static unsigned char luma(int r, int g, int b)
{
    return clamp((16829 * r + 33039 * g + 6416 * b + (16 << 16) + 32768) >> 16);
}

static void chroma(int r, int g, int b, unsigned char* cb, unsigned char* cr)
{
    *cb = clamp((-9714 * r - 19070 * g + 28784 * b + (128 << 16) + 32768) >> 16);
    *cr = clamp((28784 * r - 24103 * g - 4681 * b + (128 << 16) + 32768) >> 16);
}

int main(int argc, char** argv)
{
    if (argc != 8)
        fail("usage: theora_encode WIDTH HEIGHT FPS FRAMES QUALITY SERIAL OUT.ogg");
    int w = atoi(argv[1]), h = atoi(argv[2]), fps = atoi(argv[3]), frames = atoi(argv[4]);
    int quality = atoi(argv[5]), serial = atoi(argv[6]);
    if (w <= 0 || h <= 0 || (w & 1) || (h & 1) || fps <= 0 || frames <= 0)
        fail("bad size, rate or frame count");

    th_info info;
    th_info_init(&info);
    info.frame_width = (ogg_uint32_t)((w + 15) & ~15);
    info.frame_height = (ogg_uint32_t)((h + 15) & ~15);
    info.pic_width = (ogg_uint32_t)w;
    info.pic_height = (ogg_uint32_t)h;
    /* Centred, so that the offset counted from the top and the one counted from the bottom name the same rows. */
    info.pic_x = ((info.frame_width - (ogg_uint32_t)w) / 2) & ~1u;
    info.pic_y = ((info.frame_height - (ogg_uint32_t)h) / 2) & ~1u;
    info.fps_numerator = (ogg_uint32_t)fps;
    info.fps_denominator = 1;
    info.aspect_numerator = 1;
    info.aspect_denominator = 1;
    info.colorspace = TH_CS_ITU_REC_470BG;
    info.pixel_fmt = TH_PF_420;
    info.target_bitrate = 0;
    info.quality = quality;
    info.keyframe_granule_shift = 6;

    th_enc_ctx* enc = th_encode_alloc(&info);
    if (!enc)
        fail("th_encode_alloc refused the settings");
    int keyframe_frequency = 64;
    th_encode_ctl(enc, TH_ENCCTL_SET_KEYFRAME_FREQUENCY_FORCE, &keyframe_frequency, sizeof keyframe_frequency);

    FILE* out = fopen(argv[7], "wb");
    if (!out)
        fail("cannot open the output");
    ogg_stream_state os;
    ogg_stream_init(&os, serial);
    ogg_page page;
    ogg_packet packet;

    th_comment comment;
    th_comment_init(&comment);
    int first = 1;
    while (th_encode_flushheader(enc, &comment, &packet) > 0) {
        ogg_stream_packetin(&os, &packet);
        if (first) {  /* the identification header sits alone on the first page */
            while (ogg_stream_flush(&os, &page))
                write_page(out, &page);
            first = 0;
        }
    }
    while (ogg_stream_flush(&os, &page))
        write_page(out, &page);

    size_t fw = info.frame_width, fh = info.frame_height;
    unsigned char* rgba = malloc((size_t)w * h * 4);
    unsigned char* planes[3] = {malloc(fw * fh), malloc(fw * fh / 4), malloc(fw * fh / 4)};
    if (!rgba || !planes[0] || !planes[1] || !planes[2])
        fail("out of memory");
    th_ycbcr_buffer ycbcr;
    for (int p = 0; p < 3; ++p) {
        ycbcr[p].width = (int)(p ? fw / 2 : fw);
        ycbcr[p].height = (int)(p ? fh / 2 : fh);
        ycbcr[p].stride = ycbcr[p].width;
        ycbcr[p].data = planes[p];
    }
    size_t px0 = info.pic_x, py0 = info.pic_y;

    for (int f = 0; f < frames; ++f) {
        if (fread(rgba, 1, (size_t)w * h * 4, stdin) != (size_t)w * h * 4)
            fail("short frame on standard input");
        /* the coded frame outside the picture repeats the picture's edge pixels */
        for (size_t y = 0; y < fh; ++y) {
            size_t sy = y < py0 ? 0 : y - py0 >= (size_t)h ? (size_t)h - 1 : y - py0;
            for (size_t x = 0; x < fw; ++x) {
                size_t sx = x < px0 ? 0 : x - px0 >= (size_t)w ? (size_t)w - 1 : x - px0;
                const unsigned char* s = rgba + (sy * w + sx) * 4;
                planes[0][y * fw + x] = luma(s[2], s[1], s[0]);
            }
        }
        for (size_t y = 0; y < fh / 2; ++y) {
            for (size_t x = 0; x < fw / 2; ++x) {
                int r = 0, g = 0, b = 0;
                for (int k = 0; k < 4; ++k) {
                    size_t yy = 2 * y + (k >> 1), xx = 2 * x + (k & 1);
                    size_t sy = yy < py0 ? 0 : yy - py0 >= (size_t)h ? (size_t)h - 1 : yy - py0;
                    size_t sx = xx < px0 ? 0 : xx - px0 >= (size_t)w ? (size_t)w - 1 : xx - px0;
                    const unsigned char* s = rgba + (sy * w + sx) * 4;
                    r += s[2];
                    g += s[1];
                    b += s[0];
                }
                chroma((r + 2) / 4, (g + 2) / 4, (b + 2) / 4, &planes[1][y * (fw / 2) + x], &planes[2][y * (fw / 2) + x]);
            }
        }
        if (th_encode_ycbcr_in(enc, ycbcr) != 0)
            fail("th_encode_ycbcr_in failed");
        int packets = 0;
        while (th_encode_packetout(enc, f == frames - 1, &packet) > 0) {
            ogg_stream_packetin(&os, &packet);
            ++packets;
        }
        if (packets != 1)
            fail("a frame did not give exactly one packet");
        while (ogg_stream_pageout(&os, &page))
            write_page(out, &page);
    }
    while (ogg_stream_flush(&os, &page))
        write_page(out, &page);
    if (fclose(out) != 0)
        fail("write failed");
    ogg_stream_clear(&os);
    th_comment_clear(&comment);
    th_encode_free(enc);
    th_info_clear(&info);
    free(rgba);
    for (int p = 0; p < 3; ++p)
        free(planes[p]);
    return 0;
}
