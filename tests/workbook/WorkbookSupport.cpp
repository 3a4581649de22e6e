#include "WorkbookSupport.h"

#include "platform/text/Utf8.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <grp.h>
#include <regex>
#include <signal.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <cups/cups.h>

#include "support/Spawn.h"
#include "support/Waiting.h"

namespace wbtest {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    std::string pattern = (fs::temp_directory_path() / "im_workbook_XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    m_path = pattern;
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

std::wstring Wide(const fs::path& path) { return platform::FromUtf8(path.string()); }

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::vector<std::string> FilesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::string Unescape(const std::string& text)
{
    static const std::regex entity("&(lt|gt|amp|quot|apos|#([0-9]+)|#x([0-9A-Fa-f]+));");
    std::string out;
    auto begin = std::sregex_iterator(text.begin(), text.end(), entity);
    std::size_t last = 0;
    for (auto it = begin; it != std::sregex_iterator(); ++it) {
        out += text.substr(last, static_cast<std::size_t>(it->position()) - last);
        const std::string name = (*it)[1];
        if (name == "lt") out += '<';
        else if (name == "gt") out += '>';
        else if (name == "amp") out += '&';
        else if (name == "quot") out += '"';
        else if (name == "apos") out += '\'';
        else {
            const unsigned long code = (*it)[2].matched ? std::stoul((*it)[2]) : std::stoul((*it)[3], nullptr, 16);
            if (code < 0x80) out += static_cast<char>(code);
            else out += "\xEF\xBF\xBD";  // not needed by these tests
        }
        last = static_cast<std::size_t>(it->position() + it->length());
    }
    return out + text.substr(last);
}

namespace {

// The text between from and the next occurrence of end (exclusive), advancing at past it; empty when missing.
std::string Between(const std::string& text, std::size_t& at, const std::string& begin, const std::string& end)
{
    const std::size_t open = text.find(begin, at);
    if (open == std::string::npos) {
        at = std::string::npos;
        return {};
    }
    const std::size_t close = text.find(end, open + begin.size());
    at = close == std::string::npos ? close : close + end.size();
    return close == std::string::npos ? std::string() : text.substr(open + begin.size(), close - open - begin.size());
}

}  // namespace

// A plain scan rather than std::regex, whose recursion overflows the stack on large workbooks.
std::vector<Sheet> ReadSheets(const std::string& xml)
{
    std::vector<Sheet> sheets;
    std::size_t at = 0;
    while (true) {
        const std::size_t open = xml.find("<Worksheet ss:Name=\"", at);
        if (open == std::string::npos) break;
        std::size_t pos = open;
        Sheet sheet;
        sheet.name = Unescape(Between(xml, pos, "<Worksheet ss:Name=\"", "\">"));
        const std::string body = Between(xml, pos, "", "</Worksheet>");
        at = pos;
        std::size_t c = 0;
        while (c != std::string::npos) {
            const std::string column = Between(body, c, "<Column ", "/>");
            if (c == std::string::npos) break;
            std::size_t w = 0;
            sheet.columnWidths.push_back(Between(column, w, "ss:Width=\"", "\""));
        }
        std::size_t r = 0;
        while ((r = body.find("<Row", r)) != std::string::npos) {
            Row row;
            if (body.compare(r, 6, "<Row/>") == 0) {
                r += 6;
            } else {
                const std::string cells = Between(body, r, "<Row>", "</Row>");
                std::size_t d = 0;
                while (true) {
                    const std::string type = Between(cells, d, "<Data ss:Type=\"", "\">");
                    if (d == std::string::npos) break;
                    row.emplace_back(type, Unescape(Between(cells, d, "", "</Data>")));
                }
            }
            sheet.rows.push_back(row);
        }
        sheets.push_back(sheet);
    }
    return sheets;
}

std::string PdfText::LineAt(int page, double y) const
{
    std::vector<const PdfWord*> line;
    for (const auto& word : words) {
        if (word.page == page && std::abs(word.yMin - y) < 1.0) line.push_back(&word);
    }
    std::sort(line.begin(), line.end(), [](auto* a, auto* b) { return a->xMin < b->xMin; });
    std::string text;
    for (const auto* word : line) text += (text.empty() ? "" : " ") + word->text;
    return text;
}

const PdfWord* PdfText::Find(const std::string& text) const
{
    for (const auto& word : words) {
        if (word.text == text) return &word;
    }
    return nullptr;
}

PdfText ReadPdf(const std::string& pdf)
{
    TempDir dir;
    WriteFile(dir / "in.pdf", pdf);
    std::string output;
    PdfText text;
    if (Run({"pdftotext", "-bbox", (dir / "in.pdf").string(), "-"}, {}, &output) != 0) return text;
    static const std::regex pageRe("<page width=\"([0-9.]+)\" height=\"([0-9.]+)\"");
    static const std::regex wordRe(
        "<word xMin=\"([0-9.]+)\" yMin=\"([0-9.]+)\" xMax=\"([0-9.]+)\" yMax=\"([0-9.]+)\">([^<]*)</word>");
    std::istringstream lines(output);
    std::string line;
    while (std::getline(lines, line)) {
        std::smatch m;
        if (std::regex_search(line, m, pageRe)) {
            if (++text.pages == 1) {
                text.pageWidth = std::stod(m[1]);
                text.pageHeight = std::stod(m[2]);
            }
        } else if (std::regex_search(line, m, wordRe)) {
            text.words.push_back(
                {text.pages - 1, std::stod(m[1]), std::stod(m[2]), Unescape(m[5]), std::stod(m[3]), std::stod(m[4])});
        }
    }
    return text;
}

namespace {

// Standard output and error into the descriptor, or to /dev/null when it is -1.
pid_t SpawnInto(const std::vector<std::string>& argv, const testing_support::EnvironmentChanges& env, int outputFd)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outputFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDOUT_FILENO);
        posix_spawn_file_actions_adddup2(&actions, outputFd, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    const pid_t pid = testing_support::Spawn(argv, env, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

}  // namespace

int Run(const std::vector<std::string>& argv, const testing_support::EnvironmentChanges& env, std::string* output)
{
    int pipeFds[2] = {-1, -1};
    if (output != nullptr && ::pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
    const pid_t pid = SpawnInto(argv, env, output != nullptr ? pipeFds[1] : -1);
    if (output != nullptr) {
        ::close(pipeFds[1]);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) output->append(buffer, static_cast<std::size_t>(n));
        ::close(pipeFds[0]);
    }
    int status = 0;
    if (pid == 0 && output != nullptr) *output += argv.at(0) + " could not be started\n";
    if (pid == 0 || ::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

void PointClientAt(const fs::path& socket, const fs::path& root)
{
    ::setenv("CUPS_SERVER", socket.c_str(), 1);
    // Client settings and lpoptions come from here, never from the machine's own configuration.
    ::setenv("CUPS_SERVERROOT", root.c_str(), 1);
    ::setenv("HOME", root.c_str(), 1);
    // The client keeps the server it first found and a connection to it for the whole process: forget both.
    cupsSetServer(nullptr);
}

}  // namespace

void UseNoCupsServer(const TempDir& dir) { PointClientAt(dir / "no-server.sock", dir.Path()); }

namespace {

bool Listening(const fs::path& socket)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const bool connected = fd >= 0 && ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0) ::close(fd);
    return connected;
}

// The group of the account that runs the server, which administers it; empty when the group has no name.
std::string OwnGroup()
{
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(::getegid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) return {};
    return found->gr_name;
}

}  // namespace

PrivateCupsd::PrivateCupsd(const std::vector<std::string>& driver) : m_dir(m_temp.Path())
{
    // Filters run as the lp user when cupsd runs as root: they must reach the spool and temporary folders.
    fs::permissions(m_dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                               fs::perms::others_read | fs::perms::others_exec);
    for (const char* sub : {"spool", "tmp", "cache", "state", "log"}) fs::create_directories(m_dir / sub);
    fs::permissions(m_dir / "tmp", fs::perms::all | fs::perms::sticky_bit);
    const std::string d = m_dir.string();
    // @SYSTEM, which may administer the server, holds only root's and the admin groups by default: a normal account
    // could not add its own queue.
    const std::string admins = OwnGroup();
    WriteFile(m_dir / "cupsd.conf", "Listen " + d + "/cups.sock\n"
                                     "Browsing No\n"
                                     "WebInterface No\n"
                                     "LogLevel info\n"
                                     "DefaultAuthType None\n"
                                     "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n");
    WriteFile(m_dir / "cups-files.conf", "ServerRoot " + d + "\n"
                                         "RequestRoot " + d + "/spool\n"
                                         "TempDir " + d + "/tmp\n"
                                         "CacheDir " + d + "/cache\n"
                                         "StateDir " + d + "/state\n"
                                         "Printcap " + d + "/printcap\n"
                                         "AccessLog " + d + "/log/access_log\n"
                                         "ErrorLog " + d + "/log/error_log\n"
                                         "PageLog " + d + "/log/page_log\n"
                                         "FileDevice Yes\n" +
                                         (admins.empty() ? "" : "SystemGroup " + admins + "\n"));
    PointClientAt(m_dir / "cups.sock", m_dir);

    m_pid = SpawnInto({"/usr/sbin/cupsd", "-f", "-c", d + "/cupsd.conf", "-s", d + "/cups-files.conf"}, {}, -1);
    if (m_pid == 0) {
        m_pid = -1;
        m_failure = "cupsd could not be started";
        return;
    }
    // The queue is made through the server once it listens: a refusal then is final, never waited out.
    const bool listening = testing_support::WaitUntil(
        [&] {
            if (::waitpid(m_pid, nullptr, WNOHANG) == m_pid) m_pid = -1;
            return m_pid < 0 || Listening(m_dir / "cups.sock");
        },
        testing_support::kPatience, std::chrono::milliseconds(20));
    if (m_pid < 0) {
        m_failure = "cupsd exited: " + ReadFile(m_dir / "log" / "error_log");
        return;
    }
    if (!listening) {
        m_failure = "cupsd does not listen: " + ReadFile(m_dir / "log" / "error_log");
        return;
    }
    std::vector<std::string> addQueue = {CupsAdmin("lpadmin"), "-p", kQueue, "-E", "-v", "file://" + d + "/out.pdf"};
    addQueue.insert(addQueue.end(), driver.begin(), driver.end());
    std::string output;
    if (Run(addQueue, {}, &output) != 0 || Run({CupsAdmin("lpadmin"), "-d", kQueue}, {}, &output) != 0) {
        m_failure = "lpadmin failed: " + output + ReadFile(m_dir / "log" / "error_log");
        return;
    }
    m_started = true;
}

PrivateCupsd::~PrivateCupsd() { Stop(); }

void PrivateCupsd::Stop()
{
    if (m_pid > 0) {
        ::kill(m_pid, SIGTERM);
        ::waitpid(m_pid, nullptr, 0);
        m_pid = -1;
    }
}

int PrivateCupsd::WaitForCompletedJob(const std::string& title, int afterId, int timeoutSeconds) const
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    while (std::chrono::steady_clock::now() < deadline) {
        cups_job_t* jobs = nullptr;
        const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
        int found = 0;
        bool ended = false;
        for (int i = 0; i < count; ++i) {
            if (jobs[i].id <= afterId || jobs[i].title == nullptr || title != jobs[i].title) continue;
            if (jobs[i].state == IPP_JSTATE_COMPLETED) found = jobs[i].id;
            if (jobs[i].state >= IPP_JSTATE_STOPPED) ended = true;
        }
        cupsFreeJobs(count, jobs);
        if (found != 0) return found;
        if (ended) return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return 0;
}

std::vector<std::string> PrivateCupsd::JobTitles() const
{
    cups_job_t* jobs = nullptr;
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, kQueue, 0, CUPS_WHICHJOBS_ALL);
    std::vector<std::string> titles;
    for (int i = 0; i < count; ++i) titles.push_back(jobs[i].title != nullptr ? jobs[i].title : "");
    cupsFreeJobs(count, jobs);
    return titles;
}

}  // namespace wbtest
