/*
 * Tests the settings file in two layers. IniFile parses INI text, looks up values, reads integers
 * and booleans, edits keys in place, and saves atomically. Settings maps its fields onto keys in
 * the [General], [View] and [Window] sections, plus [Cataloging] and the media-column keys once
 * those are used. The IniFile tests feed text through fromText and compare the text written back,
 * checking case-insensitive names, comments, quoting, hexadecimal numbers, where new keys and
 * sections go, and that the file's own line endings are kept. The on-disk tests use a temporary
 * folder and a file-size limit to make writes fail part-way, and check that the old file survives
 * unchanged.
 */
#include "core/settings/settings.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QFileInfo>
#include <QTemporaryDir>
#include <csignal>
#include <string>

#include "core/settings/inifile.h"

using namespace quillon;

namespace {

// --- IniFile -----------------------------------------------------------------------------------------------

TEST(IniFile, NamesMatchWithoutRegardToCase) {
    // Sections and keys are matched without regard to case, and the text keeps the case it was
    // written with.
    const IniFile ini = IniFile::fromText("[general]\nfirststart=0\n[VIEW]\nStdBar=5\n");
    EXPECT_EQ(ini.value("General", "FirstStart"), "0");
    EXPECT_EQ(ini.value("GENERAL", "FIRSTSTART"), "0");
    EXPECT_EQ(ini.value("view", "stdbar"), "5");
    // A key belongs to its own section only.
    EXPECT_EQ(ini.value("View", "FirstStart"), std::nullopt);
    EXPECT_EQ(ini.value("General", "StdBar"), std::nullopt);
}

TEST(IniFile, KeysOutsideTheirSectionCommentsAndOtherLinesAreNotValues) {
    const IniFile ini = IniFile::fromText(
        "Stray=1\n"
        "[General]\n"
        "; FirstStart=0\n"
        "  ;AutoOpen=0\n"
        "no equals sign\n"
        "=orphan\n"
        "[Other]\n"
        "AskForLast=0\n");
    // A key before the first section header belongs to no section.
    EXPECT_EQ(ini.value("General", "Stray"), std::nullopt);
    // A line whose first non-blank character is a semicolon is a comment; its text is not read as
    // a key.
    EXPECT_EQ(ini.value("General", "FirstStart"), std::nullopt);
    EXPECT_EQ(ini.value("General", "; FirstStart"), std::nullopt);
    EXPECT_EQ(ini.value("General", "AutoOpen"), std::nullopt);
    EXPECT_EQ(ini.value("General", "AskForLast"), std::nullopt);
    // A line without an equals sign, and one with nothing before it, give no key.
    EXPECT_EQ(ini.value("General", ""), std::nullopt);
    EXPECT_EQ(ini.value("Other", "AskForLast"), "0");
}

TEST(IniFile, ValuesAreTrimmedAndLoseOneMatchingPairOfQuotes) {
    const IniFile ini = IniFile::fromText(
        "[S]\n"
        "  Plain  =  a b  \t\n"
        "Double=\"  x y \"\n"
        "Single= 'q' \n"
        "Mixed=\"abc'\n"
        "Lone=\"\n"
        "Twice=\"\"in\"\"\n"
        "Empty=\n"
        "Inner=a\"b\"\n");
    EXPECT_EQ(ini.value("S", "Plain"), "a b");
    // Outer blanks and tabs are trimmed first; then one pair of matching quotes is removed, and
    // anything inside it, blanks included, is kept.
    EXPECT_EQ(ini.value("S", "Double"), "  x y ");
    EXPECT_EQ(ini.value("S", "Single"), "q");
    // The quotes must be the same character at both ends: a double quote paired with a single
    // quote stays, as does a lone quote, which cannot form a pair.
    EXPECT_EQ(ini.value("S", "Mixed"), "\"abc'");
    EXPECT_EQ(ini.value("S", "Lone"), "\"");
    // Only the outermost pair is removed, and quotes that do not start the value are kept.
    EXPECT_EQ(ini.value("S", "Twice"), "\"in\"");
    EXPECT_EQ(ini.value("S", "Empty"), "");
    EXPECT_EQ(ini.value("S", "Inner"), "a\"b\"");
    // A key that is present but empty gives the empty string, not the default; only a missing key
    // or section gives the default.
    EXPECT_EQ(ini.readString("S", "Empty", "default"), "");
    EXPECT_EQ(ini.readString("S", "Missing", "default"), "default");
    EXPECT_EQ(ini.readString("Missing", "Plain", "default"), "default");
}

TEST(IniFile, FirstOfRepeatedSectionsAndKeysWins) {
    const IniFile ini = IniFile::fromText("[S]\nK=1\nK=2\n[s]\nK=3\nOnlyLater=4\n");
    // A repeated section counts as the same section even in another case; the whole later copy is
    // ignored, so its extra keys are not found either.
    EXPECT_EQ(ini.value("S", "K"), "1");
    EXPECT_EQ(ini.value("S", "OnlyLater"), std::nullopt);
}

TEST(IniFile, IntegersAreDecimalOrHexadecimalWithAnOptionalSign) {
    EXPECT_EQ(IniFile::parseInteger("0"), 0);
    EXPECT_EQ(IniFile::parseInteger("42"), 42);
    EXPECT_EQ(IniFile::parseInteger("007"), 7);
    EXPECT_EQ(IniFile::parseInteger("+7"), 7);
    EXPECT_EQ(IniFile::parseInteger("-12"), -12);
    EXPECT_EQ(IniFile::parseInteger("0x1F"), 31);
    EXPECT_EQ(IniFile::parseInteger("0X1f"), 31);
    EXPECT_EQ(IniFile::parseInteger("$ff"), 255);
    EXPECT_EQ(IniFile::parseInteger("-$10"), -16);
    EXPECT_EQ(IniFile::parseInteger("-0x10"), -16);
    EXPECT_EQ(IniFile::parseInteger("2147483647"), 2147483647);
    // The minimum is written as an expression because the literal 2147483648 does not fit in an
    // int. The accepted range is exactly the signed 32-bit range, checked at both ends.
    EXPECT_EQ(IniFile::parseInteger("-2147483648"), -2147483647 - 1);
    EXPECT_EQ(IniFile::parseInteger("0x7FFFFFFF"), 2147483647);
}

TEST(IniFile, TextsThatAreNotWholeNumbersAreNotIntegers) {
    for (const char* text :
         {"", "abc", "12abc", "1.5", "1 2", "--1", "+-1", "-", "0x", "$", "0xG", "$-1", "1e3", "ff",
          "2147483648", "-2147483649", "0x80000000", "99999999999999999999"}) {
        // The whole text must be an optional sign, then decimal digits or a 0x/0X/$ prefix with
        // hex digits. Anything else fails, including a sign after the prefix, a prefix with no
        // digits, hex digits without a prefix, and values just outside the 32-bit range.
        EXPECT_EQ(IniFile::parseInteger(text), std::nullopt) << text;
    }
}

TEST(IniFile, ReadsIntegersAndBooleansWithTheirDefaults) {
    const IniFile ini = IniFile::fromText(
        "[S]\n"
        "Hex = 0x10 \n"
        "Quoted=\"5\"\n"
        "Word=yes\n"
        "Zero=0\n"
        "HexZero=$0\n"
        "Two=2\n"
        "Minus=-1\n"
        "Blank=\n");
    EXPECT_EQ(ini.readInteger("S", "Hex", 3), 16);
    // The value is trimmed and unquoted before it is parsed, so the quoted «5» reads as 5.
    EXPECT_EQ(ini.readInteger("S", "Quoted", 3), 5);
    EXPECT_EQ(ini.readInteger("S", "Word", 3), 3);
    EXPECT_EQ(ini.readInteger("S", "Blank", 3), 3);
    EXPECT_EQ(ini.readInteger("S", "Missing", 3), 3);

    // A boolean is any integer, with 0 as false and every other number, negative or hex included,
    // as true.
    EXPECT_FALSE(ini.readBool("S", "Zero", true));
    EXPECT_FALSE(ini.readBool("S", "HexZero", true));
    EXPECT_TRUE(ini.readBool("S", "Two", false));
    EXPECT_TRUE(ini.readBool("S", "Minus", false));
    EXPECT_TRUE(ini.readBool("S", "Hex", false));
    // Not numbers: the default, whichever it is.
    EXPECT_TRUE(ini.readBool("S", "Word", true));
    EXPECT_FALSE(ini.readBool("S", "Word", false));
    EXPECT_FALSE(ini.readBool("S", "Blank", false));
    EXPECT_FALSE(ini.readBool("S", "Missing", false));
    EXPECT_TRUE(ini.readBool("S", "Missing", true));
}

TEST(IniFile, WritingReplacesTheKeysLineAndNothingElse) {
    IniFile ini = IniFile::fromText(
        "; my settings\n"
        "[general]\n"
        "catalogfolder = /old/  \n"
        "\n"
        "[View]\n"
        "LV_ViewStyle=7\n");
    ASSERT_TRUE(ini.writeString("General", "CatalogFolder", "/new/"));
    ASSERT_TRUE(ini.writeInteger("VIEW", "lv_viewstyle", 1));
    // The existing line keeps its key spelling and the blanks around the equals sign. Only the
    // value changes, and its trailing blanks go; other lines stay byte for byte.
    EXPECT_EQ(ini.text(),
              "; my settings\n"
              "[general]\n"
              "catalogfolder = /new/\n"
              "\n"
              "[View]\n"
              "LV_ViewStyle=1\n");
}

TEST(IniFile, NewKeysGoToTheEndOfTheirSectionBeforeItsTrailingBlankLines) {
    IniFile ini = IniFile::fromText(
        "[General]\n"
        "A=1\n"
        "; note\n"
        "\n"
        "[View]\n"
        "B=2\n");
    ASSERT_TRUE(ini.writeString("General", "New", "x"));
    ASSERT_TRUE(ini.writeString("View", "Last", "y"));
    // A new key goes after the section's last non-blank line, a comment included, and before the
    // blank lines that separate sections.
    EXPECT_EQ(ini.text(),
              "[General]\n"
              "A=1\n"
              "; note\n"
              "New=x\n"
              "\n"
              "[View]\n"
              "B=2\n"
              "Last=y\n");
}

TEST(IniFile, NewSectionsGoToTheEndOfTheFile) {
    IniFile ini = IniFile::fromText("; only a comment, no line break");
    ASSERT_TRUE(ini.writeBool("General", "FirstStart", false));
    ASSERT_TRUE(ini.writeBool("General", "AutoOpen", true));
    ASSERT_TRUE(ini.writeInteger("View", "LV_ViewStyle", -2));
    // Text with no final line break gets one before the first new section. New sections are added
    // in the order they are first written, and booleans are written as 0 and 1.
    EXPECT_EQ(ini.text(),
              "; only a comment, no line break\n"
              "[General]\n"
              "FirstStart=0\n"
              "AutoOpen=1\n"
              "[View]\n"
              "LV_ViewStyle=-2\n");

    IniFile empty;
    ASSERT_TRUE(empty.writeString("S", "K", "v"));
    EXPECT_EQ(empty.text(), "[S]\nK=v\n");
}

TEST(IniFile, AKeyAfterAnUnterminatedLastLineGetsItsOwnLine) {
    IniFile ini = IniFile::fromText("[S]\r\nA=1");
    ASSERT_TRUE(ini.writeString("S", "B", "2"));
    // The unterminated last line first gets the file's own line ending (CRLF here), and the new
    // key follows on its own line.
    EXPECT_EQ(ini.text(), "[S]\r\nA=1\r\nB=2\r\n");
}

TEST(IniFile, KeepsTheLineEndingStyleOfTheFile) {
    const std::string crlf = "; c\r\n[General]\r\nFirstStart=1\r\n\r\n[Other]\r\nX=1\r\n";
    IniFile ini = IniFile::fromText(crlf);
    // An unchanged file comes back byte for byte.
    EXPECT_EQ(ini.text(), crlf);
    EXPECT_EQ(ini.value("General", "FirstStart"), "1");  // no stray carriage return in the value
    ASSERT_TRUE(ini.writeBool("General", "FirstStart", false));
    ASSERT_TRUE(ini.writeBool("General", "AutoOpen", true));
    ASSERT_TRUE(ini.writeInteger("View", "LV_ViewStyle", 2));
    EXPECT_EQ(ini.text(),
              "; c\r\n[General]\r\nFirstStart=0\r\nAutoOpen=1\r\n\r\n"
              "[Other]\r\nX=1\r\n[View]\r\nLV_ViewStyle=2\r\n");

    IniFile lf = IniFile::fromText("[General]\nA=1\n");
    ASSERT_TRUE(lf.writeString("View", "B", "2"));
    EXPECT_EQ(lf.text(), "[General]\nA=1\n[View]\nB=2\n");
}

TEST(IniFile, ALoneCarriageReturnEndsALine) {
    // Last line, middle line, and a file of lone carriage returns only: no value keeps a CR, and the bytes
    // come back as they were.
    for (const std::string text :
         {"[General]\nCatalogFolder=./Catalogs/\r", "[General]\rCatalogFolder=./Catalogs/\r\nX=1",
          "[General]\rCatalogFolder=./Catalogs/\rX=1\r"}) {
        IniFile ini = IniFile::fromText(text);
        EXPECT_EQ(ini.value("General", "CatalogFolder"), "./Catalogs/") << text;
        // Whichever ending a line uses, the stored bytes come back unchanged.
        EXPECT_EQ(ini.text(), text);
    }
    IniFile cr = IniFile::fromText("[General]\rA=1\r");
    ASSERT_TRUE(cr.writeString("General", "B", "2"));
    // In a file that ends its lines with lone carriage returns, a new key is also ended with one.
    EXPECT_EQ(cr.text(), "[General]\rA=1\rB=2\r");
}

TEST(IniFile, ValuesThatWouldChangeOnReadingAreQuoted) {
    IniFile ini;
    for (const char* value : {" lead", "trail ", "\"quoted\"", "'single'", "\"", "a\"b", "", "plain"}) {
        ASSERT_TRUE(ini.writeString("S", "K", value)) << value;
        // Each value, including ones with leading or trailing blanks, quotes at both ends, a lone
        // quote or an empty string, reads back exactly as written. Writing the same key again
        // replaces its value, so the section keeps a single K line.
        EXPECT_EQ(ini.readString("S", "K", "default"), value);
    }
    ASSERT_TRUE(ini.writeString("S", "K", "plain"));
    // A value that reading would leave unchanged is written without quotes.
    EXPECT_EQ(ini.text(), "[S]\nK=plain\n");
    ASSERT_TRUE(ini.writeString("S", "K", " x "));
    EXPECT_EQ(ini.text(), "[S]\nK=\" x \"\n");
}

TEST(IniFile, RefusesNamesAndValuesThatDoNotFitOnALine) {
    const std::string original = "[S]\nK=1\n";
    IniFile ini = IniFile::fromText(original);
    // Values with a line break are refused. So are key names that are empty, hold an equals sign,
    // or start with a semicolon, a bracket or a blank, and section names with a closing bracket or
    // a line break. The text is unchanged after every refusal.
    EXPECT_FALSE(ini.writeString("S", "K", "two\nlines"));
    EXPECT_FALSE(ini.writeString("S", "K", "cr\r"));
    EXPECT_FALSE(ini.writeString("S", "", "v"));
    EXPECT_FALSE(ini.writeString("S", "a=b", "v"));
    EXPECT_FALSE(ini.writeString("S", ";K", "v"));
    EXPECT_FALSE(ini.writeString("S", "[K", "v"));
    EXPECT_FALSE(ini.writeString("S", " K", "v"));
    EXPECT_FALSE(ini.writeString("S]", "K", "v"));
    EXPECT_FALSE(ini.writeString("S\n", "K", "v"));
    EXPECT_EQ(ini.text(), original);
}

// Lets no file grow past a few bytes while it lives, so every write of a settings file fails part-way.
class FileSizeLimit final {
public:
    // Lowers only the soft limit; the hard limit is taken from the current one unchanged. active()
    // reports whether setrlimit succeeded, and the tests assert it so that they cannot pass
    // without the limit in place.
    explicit FileSizeLimit(rlim_t bytes) {
        // The write then fails with EFBIG instead of the signal ending the process.
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    // Restores the limit first, then the signal handler, so that a write after the limit is lifted
    // cannot raise the signal while it is still ignored.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    // Copying is deleted so that the old limit and handler are restored exactly once.
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool active() const { return m_active; }

private:
    // The limits in force before construction, restored by the destructor.
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_active = false;
};

class IniFileOnDisk : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

TEST_F(IniFileOnDisk, LoadsAndSavesTheExactBytes) {
    // CRLF endings, a blank line and an unterminated comment at the end must all survive a load
    // followed by a save.
    const QByteArray bytes = "[A]\r\nx=1\r\n\r\n; end";
    {
        QFile f(path(QStringLiteral("a.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    IniFile ini;
    ASSERT_EQ(ini.load(path(QStringLiteral("a.ini"))), IniFile::LoadResult::Read);
    EXPECT_EQ(ini.value("A", "x"), "1");
    ASSERT_TRUE(ini.save(path(QStringLiteral("b.ini"))));
    QFile b(path(QStringLiteral("b.ini")));
    ASSERT_TRUE(b.open(QIODevice::ReadOnly));
    EXPECT_EQ(b.readAll(), bytes);
}

TEST_F(IniFileOnDisk, AWriteThatFailsPartWayKeepsTheOldFile) {
    const QByteArray old = "; old\n";
    {
        QFile f(path(QStringLiteral("a.ini")));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    IniFile ini = IniFile::fromText("[Section]\nKey=a value longer than the limit\n");
    bool saved = true;
    {
        // The limit lives only in this block, so it is lifted before the file is read back and
        // checked.
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        // 16 bytes is smaller than the new text, so the save fails part-way.
        saved = ini.save(path(QStringLiteral("a.ini")));
    }
    EXPECT_FALSE(saved);
    QFile f(path(QStringLiteral("a.ini")));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), old);
    // No other entry may be left in the folder, hidden ones included.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("a.ini")});
}

TEST_F(IniFileOnDisk, AMissingFileIsEmptyAndADirectoryIsUnreadable) {
    IniFile ini = IniFile::fromText("[S]\nK=1\n");
    EXPECT_EQ(ini.load(path(QStringLiteral("none.ini"))), IniFile::LoadResult::Missing);
    // A load that finds no file still clears the earlier content.
    EXPECT_EQ(ini.text(), "");

    ini = IniFile::fromText("[S]\nK=1\n");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.ini")));
    // A directory at the path is reported as unreadable, not as missing, and also clears the
    // content.
    EXPECT_EQ(ini.load(path(QStringLiteral("folder.ini"))), IniFile::LoadResult::Unreadable);
    EXPECT_EQ(ini.text(), "");
}

// --- Settings ----------------------------------------------------------------------------------------------

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString iniPath() const { return m_dir.filePath(QStringLiteral("quillon.ini")); }

    void writeIni(const QByteArray& bytes) const {
        QFile f(iniPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(bytes), bytes.size());
    }

    QByteArray readIni() const {
        QFile f(iniPath());
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    }

    Settings loaded(const QByteArray& bytes) const {
        writeIni(bytes);
        Settings s;
        // A failed load is reported, but the object is still returned so the test can go on
        // comparing it.
        EXPECT_TRUE(s.load(iniPath()));
        return s;
    }

    QTemporaryDir m_dir;
};

// A settings object with every value off its default.
Settings changedSettings() {
    // Every field differs from its default, so a comparison with this object catches any field
    // that is not read or written.
    Settings s;
    s.FirstStart = false;
    s.CatalogFolder = QStringLiteral("/media/archive/Catalogs");
    s.AutoOpen = false;
    s.AskForLast = false;
    s.LV_ViewStyle = ViewStyle::List;
    s.SLV_ViewStyle = ViewStyle::LargeIcons;
    s.StdBar = false;
    s.PathBar = false;
    s.AutoAdjust = false;
    s.Left = -8;
    s.Top = 40;
    s.Width = 1024;
    s.Height = 700;
    s.Maximized = true;
    s.Splitter = 310;
    return s;
}

TEST_F(SettingsFile, AMissingFileGivesTheDefaults) {
    Settings s = changedSettings();
    // load returns false for a missing file and resets every field to its default, even on an
    // object that held other values.
    EXPECT_FALSE(s.load(iniPath()));
    EXPECT_TRUE(s.FirstStart);
    EXPECT_EQ(s.CatalogFolder, QStringLiteral("./Catalogs/"));
    EXPECT_TRUE(s.AutoOpen);
    EXPECT_TRUE(s.AskForLast);
    EXPECT_EQ(s.LV_ViewStyle, ViewStyle::Details);
    EXPECT_EQ(s.SLV_ViewStyle, ViewStyle::Details);
    EXPECT_TRUE(s.StdBar);
    EXPECT_TRUE(s.PathBar);
    EXPECT_TRUE(s.AutoAdjust);
    EXPECT_EQ(s, Settings());
}

TEST_F(SettingsFile, OnlyFirstStartOffIsANormalStartWithEverythingElseDefault) {
    Settings expected;
    expected.FirstStart = false;
    EXPECT_EQ(loaded("[General]\nFirstStart=0\n"), expected);
}

TEST_F(SettingsFile, EveryValueIsReadFromItsSection) {
    const Settings s = loaded(
        "[General]\nFirstStart=0\nCatalogFolder=/media/archive/Catalogs\nAutoOpen=0\nAskForLast=0\n"
        "[View]\nLV_ViewStyle=2\nSLV_ViewStyle=0\nStdBar=0\nPathBar=0\nAutoAdjust=0\n"
        "[Window]\nLeft=-8\nTop=40\nWidth=1024\nHeight=700\nMaximized=1\nSplitter=310\n");
    // LV_ViewStyle 2 reads as List and SLV_ViewStyle 0 as LargeIcons.
    EXPECT_EQ(s, changedSettings());

    // The same keys in the wrong sections are not the settings.
    const Settings swapped = loaded(
        "[View]\nFirstStart=0\nCatalogFolder=/x/\nAutoOpen=0\nAskForLast=0\n"
        "[General]\nLV_ViewStyle=2\nSLV_ViewStyle=0\nStdBar=0\nPathBar=0\nAutoAdjust=0\n");
    // Keys are looked up only in their own section, so after the swap every field keeps its
    // default.
    EXPECT_EQ(swapped, Settings());
}

TEST_F(SettingsFile, ViewStylesOutsideTheRangeAreDetails) {
    Settings s = loaded("[View]\nLV_ViewStyle=7\nSLV_ViewStyle=-1\n");
    // Numbers 0 to 3 map to LargeIcons, SmallIcons, List and Details; any other number, down to
    // the 32-bit minimum, falls back to Details.
    EXPECT_EQ(s.LV_ViewStyle, ViewStyle::Details);
    EXPECT_EQ(s.SLV_ViewStyle, ViewStyle::Details);

    s = loaded("[View]\nLV_ViewStyle=4\nSLV_ViewStyle=1\n");
    EXPECT_EQ(s.LV_ViewStyle, ViewStyle::Details);
    EXPECT_EQ(s.SLV_ViewStyle, ViewStyle::SmallIcons);

    EXPECT_EQ(Settings::viewStyleFromNumber(0), ViewStyle::LargeIcons);
    EXPECT_EQ(Settings::viewStyleFromNumber(3), ViewStyle::Details);
    EXPECT_EQ(Settings::viewStyleFromNumber(-2147483647 - 1), ViewStyle::Details);
}

TEST_F(SettingsFile, HexadecimalValuesAreNumbers) {
    const Settings s = loaded(
        "[General]\nFirstStart=0x0\nAutoOpen=$0\nAskForLast=0X00\n"
        "[View]\nLV_ViewStyle=$1\nSLV_ViewStyle=0x2\nStdBar=$A\nPathBar=-0x0\n");
    // Hex counts as a number: $A is 10 and so true, -0x0 is 0 and so false, $1 is SmallIcons and
    // 0x2 is List.
    EXPECT_FALSE(s.FirstStart);
    EXPECT_FALSE(s.AutoOpen);
    EXPECT_FALSE(s.AskForLast);
    EXPECT_EQ(s.LV_ViewStyle, ViewStyle::SmallIcons);
    EXPECT_EQ(s.SLV_ViewStyle, ViewStyle::List);
    EXPECT_TRUE(s.StdBar);
    EXPECT_FALSE(s.PathBar);
}

TEST_F(SettingsFile, ValuesThatAreNotNumbersGiveTheDefaults) {
    const Settings s = loaded(
        "[General]\nFirstStart=no\nAutoOpen=false\nAskForLast=\n"
        "[View]\nLV_ViewStyle=two\nSLV_ViewStyle=1.0\nStdBar=off\nPathBar=0 ; hidden\nAutoAdjust=0x\n");
    // A semicolon after a value is not removed, so «0 ; hidden» is not a number; like «1.0», «0x»
    // and words, it gives the default.
    EXPECT_EQ(s, Settings());
}

TEST_F(SettingsFile, NamesAreReadWithoutRegardToCase) {
    const Settings s = loaded(
        "[GENERAL]\nfirststart=0\ncatalogfolder=/m/\n[view]\nLv_ViewStyle=1\nslv_viewstyle=2\nSTDBAR=0\n");
    EXPECT_FALSE(s.FirstStart);
    EXPECT_EQ(s.CatalogFolder, QStringLiteral("/m/"));
    EXPECT_EQ(s.LV_ViewStyle, ViewStyle::SmallIcons);
    EXPECT_EQ(s.SLV_ViewStyle, ViewStyle::List);
    EXPECT_FALSE(s.StdBar);
}

TEST_F(SettingsFile, TheCatalogFolderIsKeptExactlyAsStored) {
    EXPECT_EQ(loaded("[General]\nCatalogFolder=/data/cds\n").CatalogFolder, QStringLiteral("/data/cds"));
    // The folder keeps the trimming and unquoting of IniFile. An empty value stays empty and does
    // not fall back to the default.
    EXPECT_EQ(loaded("[General]\nCatalogFolder=  \"./My Disks/\"  \n").CatalogFolder,
              QStringLiteral("./My Disks/"));
    EXPECT_EQ(loaded("[General]\nCatalogFolder=\n").CatalogFolder, QString());
    // UTF-8 bytes in the file become the matching QString characters.
    EXPECT_EQ(loaded("[General]\nCatalogFolder=./Disques \xC3\xA9t\xC3\xA9/\n").CatalogFolder,
              QStringLiteral(u"./Disques \u00e9t\u00e9/"));
}

TEST_F(SettingsFile, ACatalogFolderOnALastLineEndingInACarriageReturnLosesIt) {
    // The carriage return at the end of the last line ends the line, so it does not become part of
    // the folder.
    EXPECT_EQ(loaded("[General]\nFirstStart=0\nCatalogFolder=./Catalogs/\r").CatalogFolder,
              QStringLiteral("./Catalogs/"));
}

TEST_F(SettingsFile, LoadingReplacesEveryEarlierValue) {
    writeIni("[General]\nAutoOpen=0\n");
    Settings s = changedSettings();
    ASSERT_TRUE(s.load(iniPath()));
    Settings expected;
    expected.AutoOpen = false;
    // Fields missing from the file fall back to their defaults, not to the values the object held
    // before.
    EXPECT_EQ(s, expected);
}

TEST_F(SettingsFile, ANewFileHoldsTheThreeSectionsInOrder) {
    Settings s;
    s.FirstStart = false;
    ASSERT_TRUE(s.save(iniPath()));
    // A new file gets the keys in this fixed order. The defaults include Details (3) for both view
    // styles and 191, 132, 539 and 391 for the window position and size. There is no [Cataloging]
    // section and no media-column key while those are unused.
    EXPECT_EQ(readIni(),
              "[General]\n"
              "FirstStart=0\n"
              "CatalogFolder=./Catalogs/\n"
              "AutoOpen=1\n"
              "AskForLast=1\n"
              "[View]\n"
              "LV_ViewStyle=3\n"
              "SLV_ViewStyle=3\n"
              "StdBar=1\n"
              "PathBar=1\n"
              "AutoAdjust=1\n"
              "[Window]\n"
              "Left=191\n"
              "Top=132\n"
              "Width=539\n"
              "Height=391\n"
              "Maximized=0\n"
              "Splitter=225\n");
    // Nothing else is left in the folder, such as the temporary file.
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("quillon.ini")});
}

// The checksum option goes to a section of its own once turned on, and stays there when turned off.
TEST_F(SettingsFile, TheChecksumOptionOnceTurnedOn) {
    Settings s;
    s.FirstStart = false;
    ASSERT_TRUE(s.save(iniPath()));
    const QByteArray plain = readIni();
    s.RecordChecksums = true;
    ASSERT_TRUE(s.save(iniPath()));
    // The option is left out while it is off and the file lacks it. Once on, the [Cataloging]
    // section is added at the end of the file.
    EXPECT_EQ(readIni(), plain + "[Cataloging]\nRecordChecksums=1\n");
    Settings read;
    ASSERT_TRUE(read.load(iniPath()));
    EXPECT_TRUE(read.RecordChecksums);
    read.RecordChecksums = false;
    ASSERT_TRUE(read.save(iniPath()));
    // Once the key is in the file, turning the option off writes 0 instead of removing the key.
    EXPECT_EQ(readIni(), plain + "[Cataloging]\nRecordChecksums=0\n");
}

// The media columns go to the end of [Window] once chosen, and stay there, empty, when all are hidden again.
TEST_F(SettingsFile, TheMediaColumnsOnceChosen) {
    Settings s;
    s.FirstStart = false;
    ASSERT_TRUE(s.save(iniPath()));
    const QByteArray plain = readIni();
    s.LV_MediaColumns = "Album,DateTaken";
    ASSERT_TRUE(s.save(iniPath()));
    // [Window] is the last section of this file, so its new key also ends up at the end of the
    // file.
    EXPECT_EQ(readIni(), plain + "LV_MediaColumns=Album,DateTaken\n");
    Settings read;
    ASSERT_TRUE(read.load(iniPath()));
    EXPECT_EQ(read.LV_MediaColumns, "Album,DateTaken");
    EXPECT_EQ(read.SLV_MediaColumns, "");
    read.LV_MediaColumns.clear();
    ASSERT_TRUE(read.save(iniPath()));
    // The key stays with an empty value once all columns are hidden; the unused SLV_MediaColumns
    // reads back as empty.
    EXPECT_EQ(readIni(), plain + "LV_MediaColumns=\n");
}

// So does the archives option, beside the checksums one.
TEST_F(SettingsFile, TheArchivesOptionOnceTurnedOn) {
    Settings s;
    s.FirstStart = false;
    ASSERT_TRUE(s.save(iniPath()));
    const QByteArray plain = readIni();
    s.CatalogArchives = true;
    ASSERT_TRUE(s.save(iniPath()));
    EXPECT_EQ(readIni(), plain + "[Cataloging]\nCatalogArchives=1\n");
    Settings read;
    ASSERT_TRUE(read.load(iniPath()));
    EXPECT_TRUE(read.CatalogArchives);
    EXPECT_FALSE(read.RecordChecksums);
    read.CatalogArchives = false;
    read.RecordChecksums = true;
    ASSERT_TRUE(read.save(iniPath()));
    // RecordChecksums, written for the first time here, goes after CatalogArchives at the end of
    // the existing section.
    EXPECT_EQ(readIni(), plain + "[Cataloging]\nCatalogArchives=0\nRecordChecksums=1\n");
}

TEST_F(SettingsFile, SavedValuesReadBack) {
    const Settings original = changedSettings();
    ASSERT_TRUE(original.save(iniPath()));
    Settings s;
    ASSERT_TRUE(s.load(iniPath()));
    EXPECT_EQ(s, original);

    Settings blanks;
    blanks.CatalogFolder = QStringLiteral(" ./with blanks/ ");
    ASSERT_TRUE(blanks.save(iniPath()));
    ASSERT_TRUE(s.load(iniPath()));
    // Blanks around the folder survive the round trip, because writeString quotes such values.
    EXPECT_EQ(s.CatalogFolder, blanks.CatalogFolder);
}

TEST_F(SettingsFile, RewritingKeepsCommentsOtherSectionsAndUnknownKeys) {
    writeIni(
        "; Quillon settings\n"
        "[View]\n"
        "LV_ViewStyle = 7\n"
        "Columns=120,80\n"
        "\n"
        "[general]\n"
        "Language=en\n"
        "firststart=1\n"
        "\n"
        "[Plugins]\n"
        "; none yet\n");
    ASSERT_TRUE(changedSettings().save(iniPath()));
    // Existing keys are rewritten in place in their original spelling and spacing. Missing keys go
    // after the last non-blank line of their section. Unknown keys, comments and other sections
    // stay. The missing [Window] section is added after the last section.
    EXPECT_EQ(readIni(),
              "; Quillon settings\n"
              "[View]\n"
              "LV_ViewStyle = 2\n"
              "Columns=120,80\n"
              "SLV_ViewStyle=0\n"
              "StdBar=0\n"
              "PathBar=0\n"
              "AutoAdjust=0\n"
              "\n"
              "[general]\n"
              "Language=en\n"
              "firststart=0\n"
              "CatalogFolder=/media/archive/Catalogs\n"
              "AutoOpen=0\n"
              "AskForLast=0\n"
              "\n"
              "[Plugins]\n"
              "; none yet\n"
              "[Window]\n"
              "Left=-8\n"
              "Top=40\n"
              "Width=1024\n"
              "Height=700\n"
              "Maximized=1\n"
              "Splitter=310\n");
}

TEST_F(SettingsFile, ACrlfFileStaysCrlf) {
    writeIni("[General]\r\nFirstStart=1\r\n; keep\r\n");
    Settings s;
    ASSERT_TRUE(s.load(iniPath()));
    s.FirstStart = false;
    ASSERT_TRUE(s.save(iniPath()));
    // Added keys and the new sections take the file's CRLF endings.
    EXPECT_EQ(readIni(),
              "[General]\r\n"
              "FirstStart=0\r\n"
              "; keep\r\n"
              "CatalogFolder=./Catalogs/\r\n"
              "AutoOpen=1\r\n"
              "AskForLast=1\r\n"
              "[View]\r\n"
              "LV_ViewStyle=3\r\n"
              "SLV_ViewStyle=3\r\n"
              "StdBar=1\r\n"
              "PathBar=1\r\n"
              "AutoAdjust=1\r\n"
              "[Window]\r\n"
              "Left=191\r\n"
              "Top=132\r\n"
              "Width=539\r\n"
              "Height=391\r\n"
              "Maximized=0\r\n"
              "Splitter=225\r\n");
}

TEST_F(SettingsFile, SavingIntoAMissingFolderFails) {
    // save does not create missing folders.
    EXPECT_FALSE(Settings().save(m_dir.filePath(QStringLiteral("no/such/folder/quillon.ini"))));
}

TEST_F(SettingsFile, AFolderWeMayNotWriteKeepsTheOldFile) {
    const QByteArray old = "[General]\nFirstStart=1\n; old\n";
    writeIni(old);
    // Read and search permission without write permission on the folder.
    QFile::Permissions readOnly = QFileDevice::ReadOwner | QFileDevice::ExeOwner;
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), readOnly));
    const QString probe = m_dir.filePath(QStringLiteral("probe"));
    // If a file can still be created in the folder, the process is not held to folder permissions
    // and the test cannot make the save fail.
    const bool enforced = !QFile(probe).open(QIODevice::WriteOnly);
    QFile::remove(probe);
    if (!enforced) {
        // Write permission is given back before skipping, so the temporary folder can still be
        // removed.
        QFile::setPermissions(m_dir.path(), readOnly | QFileDevice::WriteOwner);
        GTEST_SKIP() << "folder permissions are not enforced for this user";
    }

    const bool saved = changedSettings().save(iniPath());
    // Permission is restored before the checks, so the folder can be read back and cleaned up
    // whatever the result.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), readOnly | QFileDevice::WriteOwner));
    EXPECT_FALSE(saved);
    EXPECT_EQ(readIni(), old);
}

TEST_F(SettingsFile, AWriteThatFailsPartWayKeepsTheOldFile) {
    const QByteArray old = "[General]\nFirstStart=1\n; old\n";
    writeIni(old);
    bool saved = true;
    {
        const FileSizeLimit limit(16);
        ASSERT_TRUE(limit.active());
        saved = changedSettings().save(iniPath());
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readIni(), old);
    EXPECT_EQ(QDir(m_dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
              QStringList{QStringLiteral("quillon.ini")});
}

TEST_F(SettingsFile, AFileWeMayNotReadIsNotReplaced) {
    const QByteArray old = "[General]\nFirstStart=1\n; old\n";
    writeIni(old);
    // A write-only file; if it can still be opened for reading, the test skips, because
    // permissions are not enforced.
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFileDevice::WriteOwner));
    if (QFile(iniPath()).open(QIODevice::ReadOnly)) {
        QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        GTEST_SKIP() << "file permissions are not enforced for this user";
    }

    const bool saved = changedSettings().save(iniPath());
    ASSERT_TRUE(QFile::setPermissions(iniPath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The save fails and leaves the file as it was, even though the file itself could be written.
    EXPECT_FALSE(saved);
    EXPECT_EQ(readIni(), old);
}

TEST_F(SettingsFile, AFolderWithALineBreakIsNotWrittenButTheOtherValuesAre) {
    Settings s = changedSettings();
    s.CatalogFolder = QStringLiteral("/two\nlines/");
    // A line break in the folder value is refused by IniFile, so save returns false.
    EXPECT_FALSE(s.save(iniPath()));
    Settings back;
    ASSERT_TRUE(back.load(iniPath()));
    // The refused folder is not written, so it reads back as the default; after putting the folder
    // back, every other field matches what was saved.
    EXPECT_EQ(back.CatalogFolder, QStringLiteral("./Catalogs/"));
    back.CatalogFolder = s.CatalogFolder;
    EXPECT_EQ(back, s);
}

}  // namespace
