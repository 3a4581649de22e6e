// What others may do with a file, given to another file: its extended attributes (the ACL among them), and for a
// file that cannot take the first one's owner and group, ACL entries that let them in all the same; and who may
// write a file.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

namespace workbook {

// The file open as to takes exactly the extended attributes of the one open as from: its own (a folder's default
// ACL, say) go. False where any of them is refused, the others copied all the same; where the file system keeps
// none, there is nothing to copy.
bool CopyAttributes(int from, int to);

// The file open as fd, owned by another account or group than the file open as fileFd (described by file), gets an
// ACL with which that file's owner, group and named accounts may read and write it as they may that file, and
// everyone else as that file allows; its own owner may read and write it. False where the file system keeps no
// ACL or refuses it.
bool GrantAsFile(int fd, int fileFd, const struct stat& file);

// Whether the account may write the file open as fd (described by file): root, its owner, or an account that its
// ACL or mode lets write it by name, by one of its groups or as anyone.
bool MayWrite(int fd, const struct stat& file, uid_t account);

}  // namespace workbook
