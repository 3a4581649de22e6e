// A printer device context: records the text of each page, measures it with the printer's font, and at the end
// of a document renders the pages as PDF and submits them to the printer's CUPS queue.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/gdi/DeviceContext.h"
#include "platform/print/PrintFailure.h"
#include "platform/print/PrintFont.h"

namespace platform {

struct PrintedText {
    int x;
    int y;
    std::wstring text;
};
using PrintedPage = std::vector<PrintedText>;

// The edges of the paper that the printer cannot reach, in device pixels.
struct PaperMargins {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// What became of the documents a context ended. It outlives the context, so that whoever hands the context on to
// a command that prints and deletes it still learns whether a job went out.
struct PrintOutcome {
    int sent = 0;                         // documents the queue took
    std::optional<PrintFailure> failure;  // why the last one did not go out
};

class PrinterDC final : public HDC__ {
public:
    static constexpr int kDpi = 300;
    static constexpr int kA4Width = 2480;   // 210 mm
    static constexpr int kA4Height = 3508;  // 297 mm
    static constexpr int kFontPoints = 12;
    static constexpr const char* kFontFace = "Arial";

    // With an empty destination documents are rendered but go nowhere (LastPdf keeps them). width and height are
    // the paper's; the page the caller draws on is what the margins leave of it, its corner the origin.
    explicit PrinterDC(std::string destination, int width = kA4Width, int height = kA4Height,
                       PaperMargins margins = {});

    const std::string& Destination() const { return m_destination; }
    const PrintFont& Font() const { return m_font; }
    // The pages, title and PDF of the last document that ended.
    const std::vector<PrintedPage>& Pages() const { return m_pages; }
    const std::wstring& LastTitle() const { return m_title; }
    const std::string& LastPdf() const { return m_pdf; }
    std::shared_ptr<const PrintOutcome> Outcome() const { return m_outcome; }

    int DeviceCaps(int index) const override;
    TEXTMETRICW TextMetrics() const override;
    SIZE TextExtent(std::wstring_view text) const override;
    bool TextOut(int x, int y, std::wstring_view text) override;
    int StartDoc(const DOCINFOW& info) override;
    int StartPage() override;
    int EndPage() override;
    int EndDoc() override;

private:
    std::string m_destination;
    int m_width;
    int m_height;
    PaperMargins m_margins;
    PrintFont m_font;
    bool m_inDocument = false;
    bool m_inPage = false;
    int m_documents = 0;
    std::wstring m_title;
    std::vector<PrintedPage> m_pages;
    std::string m_pdf;
    std::shared_ptr<PrintOutcome> m_outcome = std::make_shared<PrintOutcome>();
};

// The pages as a PDF document of width x height device pixels at PrinterDC::kDpi, text in the given font, placed
// relative to origin.
std::string RenderPdf(const PrintFont& font, const std::vector<PrintedPage>& pages, int width, int height, POINT origin,
                      const std::wstring& title);

}  // namespace platform
