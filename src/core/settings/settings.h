#pragma once

#include <QLatin1StringView>
#include <QString>
#include <string>

namespace quillon {

// The settings file, in the current directory.
inline constexpr QLatin1StringView kDefaultSettingsPath{"./quillon.ini"};

// The styles of the contents and search lists, numbered as the settings file stores them.
enum class ViewStyle { LargeIcons = 0, SmallIcons = 1, List = 2, Details = 3 };

// The program's settings: read once at start-up, written once at shutdown. Members carry the names of their
// keys.
class Settings final {
public:
    // [General]
    bool FirstStart = true;
    // The prefix of every catalog file path, used exactly as stored: file names are appended with nothing in
    // between, so "./Disks" and "CD1.qvl" make "./DisksCD1.qvl".
    QString CatalogFolder = QStringLiteral("./Catalogs/");
    bool AutoOpen = true;    // open the CD drive's door after cataloging a CD
    bool AskForLast = true;  // ask whether another volume is to be cataloged

    // [View]
    ViewStyle LV_ViewStyle = ViewStyle::Details;   // the contents list
    ViewStyle SLV_ViewStyle = ViewStyle::Details;  // the search results list
    bool StdBar = true;                            // standard toolbar shown
    bool PathBar = true;                           // path bar shown
    bool AutoAdjust = true;                        // resize the contents columns after every fill

    // [Cataloging]
    bool RecordChecksums = false;  // read every file's content and keep its checksum in the volume data file
    bool CatalogArchives = false;  // list the members of archives into the volume data file

    // [Window]: where the main window was when the program last ended, in pixels; the defaults are the
    // window's first place. Left and Top are the frame's corner, Width and Height the client area's size,
    // both of the window as it is when not maximized.
    int Left = 191;
    int Top = 132;
    int Width = 539;
    int Height = 391;
    bool Maximized = false;
    int Splitter = 225;  // the width of the folders pane
    // The media columns shown after the contents list's and the search results list's own columns, their
    // names separated by commas ("Album,Duration"); none by default.
    std::string LV_MediaColumns;
    std::string SLV_MediaColumns;

    // Replaces every value with the file's, or with its default where the file, the section or the key is
    // missing or the value is not a number; a view style outside 0 to 3 is taken as details. True when the
    // file was read.
    bool load(const QString& path = kDefaultSettingsPath);
    // Writes every value, keeping the rest of an existing file as it is. False when the file could not be
    // written, or could not be read first (rewriting it would lose its other contents): the old file is then
    // unchanged. Also false when a value does not fit on one line; the other values are written.
    bool save(const QString& path = kDefaultSettingsPath) const;

    // A stored view style number; anything outside 0 to 3 is details.
    static ViewStyle viewStyleFromNumber(int number);

    friend bool operator==(const Settings&, const Settings&) = default;
};

}  // namespace quillon
