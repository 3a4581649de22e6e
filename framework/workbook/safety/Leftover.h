// The old content that a rewrite in place keeps beside the file until the new is on the disk (the leftover): it
// belongs to one version of one file, and only over that version, as the rewrite left it, is it ever put back.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace workbook {

class Leftover {
public:
    // Keeps old, the content of the file at path (open for writing as fd), beside it: on the disk, in a new file of
    // its folder named after the file's name (under another name, which the file points to, where that one is
    // taken or the file has several names), with what identifies the file and what the rewrite is about to write,
    // readable and removable by every account that may write the file. step is called at each step, the flushes
    // to the disk among them. Throws std::system_error when it cannot be kept; the file is then untouched.
    Leftover(int fd, const std::string& path, std::string_view old, std::string_view written,
             const std::function<void()>& step = {});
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

// A leftover is acted on only where this program may have made it for the file: a regular file of one link, named
// as a leftover of the file in the folder of one of its names, owned by an account that may write the file.
// Anything else there is left as it is and has nothing to say. Its record is read from its end and checked first.

// What the file at path, opened for reading as fd, holds once the leftover of a rewrite of it that died is settled:
// the old content where the rewrite left it cut, its own where the rewrite had finished; nothing when no leftover
// of this version of the file is there (the usual case costs one failed stat). Throws std::system_error when a
// leftover is there but cannot be read.
std::optional<std::string> InterruptedContent(int fd, const std::string& path);

// Puts the old content back into the file, locked and open for writing as fd, where a rewrite of this version of
// it (or the put-back of one) died midway, and clears away the leftover and any other of this account's in its
// folder that belongs to no file there any more; step is called at each step. Throws std::system_error when the
// leftover cannot be read or the file cannot take it.
void RestoreInterrupted(int fd, const std::string& path, const std::function<void()>& step = {});

}  // namespace workbook
