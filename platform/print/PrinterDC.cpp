#include "platform/print/PrinterDC.h"

#include "platform/print/CupsPrinters.h"
#include "platform/text/Utf8.h"
#include "platform/win/Kernel.h"

namespace platform {

PrinterDC::PrinterDC(std::string destination, int width, int height, PaperMargins margins)
    : m_destination(std::move(destination)),
      m_width(width),
      m_height(height),
      m_margins(margins),
      m_font(kFontFace, kFontPoints * kDpi / 72)
{
}

int PrinterDC::DeviceCaps(int index) const
{
    const int printableWidth = m_width - m_margins.left - m_margins.right;
    const int printableHeight = m_height - m_margins.top - m_margins.bottom;
    switch (index) {
    case HORZRES:
        return printableWidth;
    case VERTRES:
        return printableHeight;
    case PHYSICALWIDTH:
        return m_width;
    case PHYSICALHEIGHT:
        return m_height;
    case PHYSICALOFFSETX:
        return m_margins.left;
    case PHYSICALOFFSETY:
        return m_margins.top;
    case HORZSIZE:
        return printableWidth * 254 / (kDpi * 10);
    case VERTSIZE:
        return printableHeight * 254 / (kDpi * 10);
    case LOGPIXELSX:
    case LOGPIXELSY:
        return kDpi;
    default:
        return 0;
    }
}

TEXTMETRICW PrinterDC::TextMetrics() const { return m_font.Metrics(); }

SIZE PrinterDC::TextExtent(std::wstring_view text) const
{
    return SIZE{m_font.Width(text), m_font.Metrics().tmHeight};
}

bool PrinterDC::TextOut(int x, int y, std::wstring_view text)
{
    if (!m_inPage) return false;
    m_pages.back().push_back({x, y, std::wstring(text)});
    return true;
}

int PrinterDC::StartDoc(const DOCINFOW& info)
{
    if (m_inDocument || !m_font.Valid()) return SP_ERROR;
    m_inDocument = true;
    m_title = info.lpszDocName != nullptr ? info.lpszDocName : L"";
    m_pages.clear();
    m_pdf.clear();
    return ++m_documents;
}

int PrinterDC::StartPage()
{
    if (!m_inDocument || m_inPage) return SP_ERROR;
    m_inPage = true;
    m_pages.emplace_back();
    return 1;
}

int PrinterDC::EndPage()
{
    if (!m_inPage) return SP_ERROR;
    m_inPage = false;
    return 1;
}

int PrinterDC::EndDoc()
{
    if (!m_inDocument) return SP_ERROR;
    if (m_inPage) EndPage();
    m_inDocument = false;
    if (m_pages.empty()) return 1;
    m_pdf = RenderPdf(m_font, m_pages, m_width, m_height, POINT{m_margins.left, m_margins.top}, m_title);
    PrintFailure failure;
    if (m_pdf.empty()) {
        failure = PrintFailure(PrintProblem::NotRendered);
    } else if (m_destination.empty()) {
        return 1;
    } else if (SubmitPdfJob(m_destination, ToUtf8(m_title), m_pdf, &failure)) {
        ++m_outcome->sent;
        m_outcome->failure.reset();
        return 1;
    }
    TellPrintFailure(m_destination, failure);
    m_outcome->failure = failure;
    return SP_ERROR;
}

}  // namespace platform
