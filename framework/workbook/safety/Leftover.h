// The old content that a rewrite in place keeps beside the file until the new is on the disk (the leftover): it
// belongs to one version of one file, and only over that version, as the rewrite left it, is it ever put back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace workbook {

class Leftover {
public:
    // Keeps old, the content of the file at path (open for writing as fd), beside it: on the disk and in its folder,
    // with what identifies the file and what the rewrite is about to write, readable and removable by every account
    // that may write the file. Throws std::system_error when it cannot be kept; the file is then untouched.
    Leftover(int fd, const std::string& path, std::string_view old, std::string_view written);
    // Closes it; one that Clear did not clear stays for whoever next takes the lock or reads the file.
    ~Leftover();
    Leftover(const Leftover&) = delete;
    Leftover& operator=(const Leftover&) = delete;

    // Once the file holds the old content or the new whole: removed, or emptied where the folder keeps it (the
    // sticky bit).
    void Clear();

private:
    int m_file;
    std::string m_name;
    int m_fd = -1;
    bool m_pointed = false;
};

// What the file at path, opened for reading as fd, holds once the leftover of a rewrite of it that died is settled:
// the old content where the rewrite left it cut, its own where the rewrite had finished; nothing when no leftover
// of this version of the file is there (the usual case costs one failed stat). Throws std::system_error when a
// leftover is there but cannot be read.
std::optional<std::string> InterruptedContent(int fd, const std::string& path);

// Puts the old content back into the file, locked and open for writing as fd, where a rewrite of this version of
// it died midway, and clears away the leftover and any other in its folder that belongs to no file there any more;
// throws std::system_error when the leftover cannot be read or the file cannot take it.
void RestoreInterrupted(int fd, const std::string& path);

}  // namespace workbook
