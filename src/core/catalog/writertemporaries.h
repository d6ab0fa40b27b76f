#pragma once

#include <string>
#include <string_view>

namespace quillon {

// Writers of a catalog folder write each of a volume's files (".qvl", and the other files that go with it)
// to a temporary file beside it and rename that into place. Where the file system offers unnamed temporary
// files nothing is left when a writer is killed; elsewhere (FAT file systems, some network shares) the
// temporary file has a name: the file's own name, a dot and six letters or digits ("Music.qvl.Ab12Cd"). The
// loader lists only names ending in ".qvl", so it never takes one for a catalog; the next writer removes the
// ones no writer is still writing.

// True for the name of such a temporary file: a name ending in ".qv", a letter, a dot and six letters or
// digits, in any letter case.
bool isWriterTemporaryName(std::string_view fileName);

// Marks the open temporary file as being written, for as long as fd stays open.
void markTemporaryInUse(int fd);

// Removes the temporary files of the folder that no writer marks as being written and that have not changed
// for a minute (writers of older versions mark nothing, but write on without long pauses). The caller holds
// the folder's lock. Returns how many were removed.
int removeStaleTemporaries(const std::string& catalogFolder);

}  // namespace quillon
