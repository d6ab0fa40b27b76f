#include "core/settings/programfolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cctype>
#include <optional>
#include <string>

using namespace quillon;

namespace {

// Sets an environment variable, or removes it, for the life of the object.
class ScopedEnv final {
public:
    // The old value is captured before set runs; an unset variable is kept as nullopt, so the
    // destructor removes it instead of leaving it empty.
    ScopedEnv(const char* name, const std::optional<QString>& value)
        : m_name(name),
          m_old(qEnvironmentVariableIsSet(name) ? std::optional(qEnvironmentVariable(name)) : std::nullopt) {
        set(value);
    }
    ~ScopedEnv() { set(m_old); }
    // Copies are deleted so that the old value is restored exactly once.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    void set(const std::optional<QString>& value) {
        if (value)
            qputenv(m_name, value->toLocal8Bit());
        else
            qunsetenv(m_name);
    }

    const char* m_name;
    // m_old is declared after m_name, so its initializer can read name.
    std::optional<QString> m_old;
};

struct LocateCase {
    const char* what;
    bool settingsFile;        // quillon.ini in the start folder
    bool catalogsFolder;      // Catalogs/ in the start folder
    bool catalogsIsFile;      // a plain file named Catalogs
    const char* xdgDataHome;  // nullptr: unset; "xdg": a folder of the test's; anything else as it stands
    const char* expected;     // "start", "xdg" or "home"
};

class ProgramFolderLocate : public ::testing::TestWithParam<LocateCase> {};

// Checks that ProgramFolder::locate picks the start folder when it holds quillon.ini or a Catalogs
// folder, else an absolute, non-empty XDG_DATA_HOME plus /quillon, else HOME plus
// /.local/share/quillon. ScopedEnv changes the environment only for the life of each test.
TEST_P(ProgramFolderLocate, PicksTheStartFolderOnlyWhenItHoldsTheProgramsFiles) {
    const LocateCase& c = GetParam();
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString start = root.filePath(QStringLiteral("start"));
    const QString home = root.filePath(QStringLiteral("home"));
    const QString xdg = root.filePath(QStringLiteral("xdg"));
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(home));
    if (c.settingsFile) {
        QFile ini(start + QStringLiteral("/quillon.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
    }
    if (c.catalogsFolder) {
        ASSERT_TRUE(QDir().mkpath(start + QStringLiteral("/Catalogs")));
    }
    if (c.catalogsIsFile) {
        QFile plain(start + QStringLiteral("/Catalogs"));
        ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    }
    // HOME points inside the test's folder, so the home fallback can be checked and never touches
    // the real home.
    const ScopedEnv homeEnv("HOME", home);
    std::optional<QString> xdgValue;
    if (c.xdgDataHome)
        xdgValue = qstrcmp(c.xdgDataHome, "xdg") == 0 ? xdg : QString::fromLatin1(c.xdgDataHome);
    const ScopedEnv xdgEnv("XDG_DATA_HOME", xdgValue);

    const ProgramFolder folder = ProgramFolder::locate(start);
    const QString expected = QString::fromLatin1(c.expected) == QStringLiteral("start") ? start
                             : QString::fromLatin1(c.expected) == QStringLiteral("xdg")
                                 ? xdg + QStringLiteral("/quillon")
                                 : home + QStringLiteral("/.local/share/quillon");
    EXPECT_EQ(folder.path(), expected);
    EXPECT_EQ(folder.isStartFolder(), expected == start);
    // Locating never makes anything; the program makes its folder when it needs it.
    EXPECT_FALSE(QDir(root.filePath(QStringLiteral("xdg"))).exists());
    EXPECT_FALSE(QDir(home + QStringLiteral("/.local")).exists());
}

INSTANTIATE_TEST_SUITE_P(
    Rule, ProgramFolderLocate,
    ::testing::Values(LocateCase{"settings file", true, false, false, "xdg", "start"},
                      LocateCase{"catalog folder", false, true, false, "xdg", "start"},
                      LocateCase{"both", true, true, false, nullptr, "start"},
                      LocateCase{"neither", false, false, false, "xdg", "xdg"},
                      LocateCase{"a file named Catalogs is no catalog folder", false, false, true, "xdg",
                                 "xdg"},
                      LocateCase{"neither and no XDG_DATA_HOME", false, false, false, nullptr, "home"},
                      LocateCase{"an empty XDG_DATA_HOME is unset", false, false, false, "", "home"},
                      LocateCase{"a relative XDG_DATA_HOME is ignored", false, false, false, "data", "home"}),
    [](const ::testing::TestParamInfo<LocateCase>& info) {
        // Case names come from the description with every non-alphanumeric byte turned into '_';
        // for example "settings file" becomes settings_file.
        std::string name = info.param.what;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
        return name;
    });

TEST(ProgramFolder, MakeCreatesTheMissingParents) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // Neither a nor a/b exists yet, and the start folder holds none of the program's files, so
    // make has to create the whole chain.
    const ScopedEnv xdgEnv("XDG_DATA_HOME", root.filePath(QStringLiteral("a/b")));
    const ProgramFolder folder = ProgramFolder::locate(root.path());
    ASSERT_FALSE(folder.isStartFolder());
    EXPECT_TRUE(folder.make());
    EXPECT_TRUE(QDir(root.filePath(QStringLiteral("a/b/quillon"))).exists());
    // A second make on an existing folder still succeeds.
    EXPECT_TRUE(folder.make());  // already there
}

TEST(ProgramFolder, MakeFailsWhereNoFolderCanBe) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    // A plain file sits where XDG_DATA_HOME points, so no quillon folder can be made under it.
    QFile blocker(root.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    const ScopedEnv xdgEnv("XDG_DATA_HOME", root.filePath(QStringLiteral("file")));
    EXPECT_FALSE(ProgramFolder::locate(root.path()).make());
}

TEST(ProgramFolder, ResolvesRelativeCatalogFoldersAgainstTheProgramFolder) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString data = root.filePath(QStringLiteral("data"));
    const ScopedEnv xdgEnv("XDG_DATA_HOME", data);
    const ProgramFolder perUser = ProgramFolder::locate(root.path());
    const QString base = data + QStringLiteral("/quillon/");
    // A relative path is joined to the program folder with its ./ dropped, an empty path gives the
    // folder itself with a trailing slash, and an absolute path is kept unchanged.
    EXPECT_EQ(perUser.resolve(QStringLiteral("./Catalogs/")), base + QStringLiteral("Catalogs/"));
    EXPECT_EQ(perUser.resolve(QStringLiteral("Disks")), base + QStringLiteral("Disks"));
    EXPECT_EQ(perUser.resolve(QString()), base);
    EXPECT_EQ(perUser.resolve(QStringLiteral("/mnt/cat/")), QStringLiteral("/mnt/cat/"));

    // In a portable folder the relative paths already lead into it and stay as the settings file has them.
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Catalogs"))));
    const ProgramFolder portable = ProgramFolder::locate(root.path());
    ASSERT_TRUE(portable.isStartFolder());
    EXPECT_EQ(portable.resolve(QStringLiteral("./Catalogs/")), QStringLiteral("./Catalogs/"));
}

}  // namespace
