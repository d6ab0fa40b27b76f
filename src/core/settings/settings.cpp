/*
 * Maps the members of Settings to keys in four sections of an INI file through IniFile. load
 * assigns every member, using a default-constructed Settings as the fallback for each key. save
 * loads the existing file first so that its other lines survive, applies each write in place and
 * then saves the whole file. Paths are carried as bytes through Qt's file-name encoding, and four
 * keys are written only once they have a value worth keeping.
 */
#include "core/settings/settings.h"

#include <QFile>

#include "core/settings/inifile.h"

namespace quillon {

namespace {

// IniFile matches these names without regard to the case of a to z, so a file holding "[general]"
// reads the same.
constexpr std::string_view kGeneral = "General";
constexpr std::string_view kView = "View";
constexpr std::string_view kCataloging = "Cataloging";
constexpr std::string_view kWindow = "Window";

// File-system paths are bytes in the file, converted the way Qt converts file names.
QString pathFromBytes(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), qsizetype(bytes.size())));
}

// The default CatalogFolder also goes through this, so the fallback passed to readString is the
// same bytes a stored value would be.
std::string pathToBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

}  // namespace

ViewStyle Settings::viewStyleFromNumber(int number) {
    // 2 gives List; -1 or 4 give Details, which is also the default, so a bad stored number looks
    // like a file without the key.
    return number >= 0 && number <= 3 ? ViewStyle(number) : ViewStyle::Details;
}

bool Settings::load(const QString& path) {
    // A fresh Settings supplies every fallback, so the defaults are kept only in the header's
    // member initializers.
    const Settings defaults;
    IniFile ini;
    // A missing or unreadable file leaves ini empty, so every read below yields its default: load
    // still resets every member and returns false.
    const bool read = ini.load(path) == IniFile::LoadResult::Read;

    FirstStart = ini.readBool(kGeneral, "FirstStart", defaults.FirstStart);
    CatalogFolder =
        pathFromBytes(ini.readString(kGeneral, "CatalogFolder", pathToBytes(defaults.CatalogFolder)));
    AutoOpen = ini.readBool(kGeneral, "AutoOpen", defaults.AutoOpen);
    AskForLast = ini.readBool(kGeneral, "AskForLast", defaults.AskForLast);

    // A stored "7" reads as 7 and becomes Details; "abc" is not a number, gives the default 3 and
    // also becomes Details.
    LV_ViewStyle = viewStyleFromNumber(ini.readInteger(kView, "LV_ViewStyle", int(defaults.LV_ViewStyle)));
    SLV_ViewStyle = viewStyleFromNumber(ini.readInteger(kView, "SLV_ViewStyle", int(defaults.SLV_ViewStyle)));
    StdBar = ini.readBool(kView, "StdBar", defaults.StdBar);
    PathBar = ini.readBool(kView, "PathBar", defaults.PathBar);
    AutoAdjust = ini.readBool(kView, "AutoAdjust", defaults.AutoAdjust);
    RecordChecksums = ini.readBool(kCataloging, "RecordChecksums", defaults.RecordChecksums);
    CatalogArchives = ini.readBool(kCataloging, "CatalogArchives", defaults.CatalogArchives);

    Left = ini.readInteger(kWindow, "Left", defaults.Left);
    Top = ini.readInteger(kWindow, "Top", defaults.Top);
    Width = ini.readInteger(kWindow, "Width", defaults.Width);
    Height = ini.readInteger(kWindow, "Height", defaults.Height);
    Maximized = ini.readBool(kWindow, "Maximized", defaults.Maximized);
    Splitter = ini.readInteger(kWindow, "Splitter", defaults.Splitter);
    // Column lists are plain bytes and are stored without the path conversion.
    LV_MediaColumns = ini.readString(kWindow, "LV_MediaColumns", defaults.LV_MediaColumns);
    SLV_MediaColumns = ini.readString(kWindow, "SLV_MediaColumns", defaults.SLV_MediaColumns);
    return read;
}

bool Settings::save(const QString& path) const {
    // Missing is accepted: the writes start from empty contents and save creates the file.
    IniFile ini;
    // Rewriting a file we could not read would throw away its comments and other sections.
    if (ini.load(path) == IniFile::LoadResult::Unreadable) return false;

    // &= keeps going after a refused write, so the other values are still stored, while the result
    // records the failure.
    bool allWritten = true;
    allWritten &= ini.writeBool(kGeneral, "FirstStart", FirstStart);
    // A path holding a line break cannot be put on one line; writeString refuses it and the file
    // keeps its old CatalogFolder.
    allWritten &= ini.writeString(kGeneral, "CatalogFolder", pathToBytes(CatalogFolder));
    allWritten &= ini.writeBool(kGeneral, "AutoOpen", AutoOpen);
    allWritten &= ini.writeBool(kGeneral, "AskForLast", AskForLast);

    allWritten &= ini.writeInteger(kView, "LV_ViewStyle", int(LV_ViewStyle));
    allWritten &= ini.writeInteger(kView, "SLV_ViewStyle", int(SLV_ViewStyle));
    allWritten &= ini.writeBool(kView, "StdBar", StdBar);
    allWritten &= ini.writeBool(kView, "PathBar", PathBar);
    allWritten &= ini.writeBool(kView, "AutoAdjust", AutoAdjust);
    // Only once it was turned on: a file of a user who never did stays as older versions wrote it.
    if (RecordChecksums || ini.value(kCataloging, "RecordChecksums"))
        allWritten &= ini.writeBool(kCataloging, "RecordChecksums", RecordChecksums);
    // If the key is present, even false is written, so turning the option off is stored; false
    // with no key adds no line.
    if (CatalogArchives || ini.value(kCataloging, "CatalogArchives"))
        allWritten &= ini.writeBool(kCataloging, "CatalogArchives", CatalogArchives);

    allWritten &= ini.writeInteger(kWindow, "Left", Left);
    allWritten &= ini.writeInteger(kWindow, "Top", Top);
    allWritten &= ini.writeInteger(kWindow, "Width", Width);
    allWritten &= ini.writeInteger(kWindow, "Height", Height);
    allWritten &= ini.writeBool(kWindow, "Maximized", Maximized);
    allWritten &= ini.writeInteger(kWindow, "Splitter", Splitter);
    // Only once columns were chosen: a file of a user who never did stays as older versions wrote it.
    if (!LV_MediaColumns.empty() || ini.value(kWindow, "LV_MediaColumns"))
        allWritten &= ini.writeString(kWindow, "LV_MediaColumns", LV_MediaColumns);
    // An empty list is written only over an existing key, so clearing the columns is stored while
    // a file that never had the key is left without it.
    if (!SLV_MediaColumns.empty() || ini.value(kWindow, "SLV_MediaColumns"))
        allWritten &= ini.writeString(kWindow, "SLV_MediaColumns", SLV_MediaColumns);

    // ini.save runs before allWritten is tested, so the file is written even when a value was
    // refused.
    return ini.save(path) && allWritten;
}

}  // namespace quillon
