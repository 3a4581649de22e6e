// Renders recorded printer pages with cairo, glyph by glyph at the advances the device context measured, so
// that the PDF shows the text exactly where the program placed it.
#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include "platform/print/PrinterDC.h"
#include "platform/text/Utf8.h"

namespace platform {

namespace {

cairo_status_t AppendToString(void* closure, const unsigned char* data, unsigned int length)
{
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

void DrawRun(cairo_t* cr, const PrintFont& font, const PrintedText& run)
{
    std::vector<cairo_glyph_t> glyphs;
    std::vector<cairo_text_cluster_t> clusters;
    std::string utf8;
    double x = run.x;
    const double baseline = run.y + font.Metrics().tmAscent;
    for (wchar_t c : run.text) {
        const std::string bytes = ToUtf8(std::wstring_view(&c, 1));
        glyphs.push_back({font.GlyphIndex(c), x, baseline});
        clusters.push_back({static_cast<int>(bytes.size()), 1});
        utf8 += bytes;
        x += font.Advance(c);
    }
    if (glyphs.empty()) return;
    cairo_show_text_glyphs(cr, utf8.data(), static_cast<int>(utf8.size()), glyphs.data(), static_cast<int>(glyphs.size()),
                           clusters.data(), static_cast<int>(clusters.size()), cairo_text_cluster_flags_t{});
}

}  // namespace

std::string RenderPdf(const PrintFont& font, const std::vector<PrintedPage>& pages, int width, int height, POINT origin,
                      const std::wstring& title)
{
    std::string pdf;
    const double scale = 72.0 / PrinterDC::kDpi;
    cairo_surface_t* surface =
        cairo_pdf_surface_create_for_stream(AppendToString, &pdf, width * scale, height * scale);
    const std::string utf8Title = ToUtf8(title);
    cairo_pdf_surface_set_metadata(surface, CAIRO_PDF_METADATA_TITLE, utf8Title.c_str());

    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FILE, reinterpret_cast<const FcChar8*>(font.File().c_str()));
    FcPatternAddInteger(pattern, FC_INDEX, font.FaceIndex());
    cairo_font_face_t* face = cairo_ft_font_face_create_for_pattern(pattern);
    FcPatternDestroy(pattern);

    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    cairo_translate(cr, origin.x, origin.y);
    cairo_set_font_face(cr, face);
    cairo_set_font_size(cr, font.EmPixels());
    cairo_set_source_rgb(cr, 0, 0, 0);
    for (const PrintedPage& page : pages) {
        for (const PrintedText& run : page) DrawRun(cr, font, run);
        cairo_show_page(cr);
    }
    const bool ok = cairo_status(cr) == CAIRO_STATUS_SUCCESS;
    cairo_destroy(cr);
    cairo_font_face_destroy(face);
    cairo_surface_finish(surface);
    const bool finished = cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS;
    cairo_surface_destroy(surface);
    if (!ok || !finished) pdf.clear();
    return pdf;
}

}  // namespace platform
