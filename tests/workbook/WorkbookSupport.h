// Helpers of the workbook and printing tests: a private temporary folder, whole-file reads, the worksheets of a
// written workbook, the words of a PDF with their positions, and a private CUPS server.
#pragma once

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

#include "support/Spawn.h"

namespace wbtest {

class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

// Binds the prefix ss to SpreadsheetML, for a root element's start tag.
inline constexpr const char* kXmlnsSs = " xmlns:ss=\"urn:schemas-microsoft-com:office:spreadsheet\"";

// A path as the workbook takes it.
std::wstring Wide(const std::filesystem::path& path);
std::string ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::string& bytes);
std::vector<std::string> FilesIn(const std::filesystem::path& folder);

// XML text with its entities resolved (character references above ASCII become U+FFFD).
std::string Unescape(const std::string& text);

// A cell as written: its ss:Type and its text, UTF-8 (entities resolved).
using Cell = std::pair<std::string, std::string>;
using Row = std::vector<Cell>;
struct Sheet {
    std::string name;
    std::vector<std::string> columnWidths;
    std::vector<Row> rows;
};
// The worksheets of a SpreadsheetML file, in document order.
std::vector<Sheet> ReadSheets(const std::string& xml);

// Positions in points from the top left corner of the page.
struct PdfWord {
    int page;  // from 0
    double xMin;
    double yMin;
    std::string text;
    double xMax;
    double yMax;
};
struct PdfText {
    int pages = 0;
    double pageWidth = 0;  // of the first page
    double pageHeight = 0;
    std::vector<PdfWord> words;
    // The words of one page whose top lies within 1 point of y, joined by spaces, left to right.
    std::string LineAt(int page, double y) const;
    const PdfWord* Find(const std::string& text) const;
};
// Runs pdftotext -bbox on the PDF bytes.
PdfText ReadPdf(const std::string& pdf);

// Runs a command (argv) with changes to the environment, waits for it; returns its exit status. With output,
// its standard output and error are collected there.
int Run(const std::vector<std::string>& argv, const testing_support::EnvironmentChanges& env = {},
        std::string* output = nullptr);

// A CUPS administration tool (lpadmin, cupsreject) by its path: a normal account's PATH on Debian leaves out /usr/sbin.
inline std::string CupsAdmin(const std::string& tool) { return "/usr/sbin/" + tool; }

// A cupsd of the test's own, listening only on a unix socket in its own folder, with one PDF queue whose
// output is a file. The process's CUPS_SERVER, CUPS_SERVERROOT and HOME point at it while it lives.
class PrivateCupsd {
public:
    static constexpr const char* kQueue = "WorkbookPDF";
    // The queue's driver as lpadmin takes it: the generic PDF printer on A4, {"-P", file} for a PPD of the test's
    // own, nothing for a raw queue.
    static inline const std::vector<std::string> kGenericPdf = {
        "-m", "lsb/usr/cupsfilters/Generic-PDF_Printer-PDF.ppd", "-o", "PageSize=A4"};

    explicit PrivateCupsd(const std::vector<std::string>& driver = kGenericPdf);
    ~PrivateCupsd();
    bool Started() const { return m_started; }
    // Ends the server as it would stop on its own: the client still looks for it, and finds no server.
    void Stop();
    const std::string& Failure() const { return m_failure; }
    std::filesystem::path OutputFile() const { return m_dir / "out.pdf"; }
    // Waits for a job with this title and an id above afterId to complete; returns its id, or 0.
    int WaitForCompletedJob(const std::string& title, int afterId, int timeoutSeconds = 60) const;
    // The jobs the queue has seen, by title.
    std::vector<std::string> JobTitles() const;

private:
    TempDir m_temp;
    std::filesystem::path m_dir;
    pid_t m_pid = -1;
    bool m_started = false;
    std::string m_failure;
};

// Points the CUPS client at a socket where no server listens.
void UseNoCupsServer(const TempDir& dir);

}  // namespace wbtest
