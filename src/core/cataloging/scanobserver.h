#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/catalog/questionasker.h"

namespace quillon {

// Line feed before carriage return and three blanks: the order in which older versions showed the text.
inline constexpr std::string_view kAlreadyCatalogedQuestion =
    "This folder has already been cataloged.\n\r   Do you want to make a new volume?";

inline constexpr std::string_view kPhaseScanning = " Scaning...";
inline constexpr std::string_view kPhaseSaving = " Saving...";
inline constexpr std::string_view kPhaseSorting = " Sorting...";
inline constexpr std::string_view kPhaseEnding = " Ending...";
inline constexpr std::string_view kPhaseReadingContents = " Reading contents...";
inline constexpr std::string_view kPhaseListingArchives = " Reading archives...";

// Where the scan is. The views are valid only during the call: an observer that repaints later copies them.
struct ScanProgress {
    std::string_view folder;  // the folder being listed, as the scan names it
    std::string_view entry;   // the entry about to be recorded
    int folders = 0;
    int files = 0;
    std::uint64_t bytesRead = 0;  // of files' contents, while their checksums are taken
};

// What a cataloging run tells the window that drives it, besides its questions (ReplaceVolume,
// AlreadyCataloged) and messages (a refused name, a catalog file that cannot be created or written).
// progress() comes once per directory entry that the calling thread records (other threads of a scan only
// add to its counts), and every 50 ms while it waits for them, so it must be cheap: the GUI keeps the values
// and repaints on a timer; it may set the run's cancel flag from there.
class ScanObserver : public QuestionAsker {
public:
    // The status label's text: " Scaning...", " Saving...", " Sorting...", " Ending...".
    virtual void phase(std::string_view text) { (void)text; }
    // The current folder and file texts and the counters (the dialog's ShowProgressPath).
    virtual void progress(const ScanProgress& where) { (void)where; }
    // The catalog tree is about to change and has changed (a volume added, removed, the tree sorted); a tree
    // model resets around these rather than following thousands of single insertions.
    virtual void beginTreeUpdate() {}
    virtual void endTreeUpdate() {}
};

// The current folder text of the progress display: a folder path of fewer than 35 characters whole, a longer
// one as its first 3 characters, " ..." and its tail from the last "/" (so the last folder's name stays
// readable in a narrow label).
std::string progressFolderText(std::string_view folder);

}  // namespace quillon
