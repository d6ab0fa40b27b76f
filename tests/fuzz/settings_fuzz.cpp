// Settings files are edited by hand: any bytes read as a file, come back byte for byte, hold no line break in
// a value, and a file rewritten with the settings read from it gives those settings again.
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "core/settings/inifile.h"
#include "core/settings/settings.h"

using namespace quillon;

namespace {

const QString& settingsPath() {
    // In memory where there is such a folder: saving syncs the file to its disk.
    const QString folder =
        QDir(QStringLiteral("/dev/shm")).exists() ? QStringLiteral("/dev/shm") : QDir::tempPath();
    static QTemporaryDir dir(folder + QStringLiteral("/quillon-fuzz-XXXXXX"));
    static const QString path = dir.filePath(QStringLiteral("quillon.ini"));
    return path;
}

void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    IniFile ini = IniFile::fromText(bytes);
    check(ini.text() == bytes);
    for (const std::string_view section : {"General", "View"}) {
        for (const std::string_view key : {"FirstStart", "CatalogFolder", "LV_ViewStyle"}) {
            if (const auto value = ini.value(section, key))
                check(value->find_first_of("\r\n") == std::string::npos);
        }
    }
    if (ini.writeString("General", "CatalogFolder", " a \"b\" ")) {
        check(ini.value("General", "CatalogFolder") == " a \"b\" ");
        check(IniFile::fromText(ini.text()).value("General", "CatalogFolder") == " a \"b\" ");
    }

    // The same bytes as the settings file.
    const QString& path = settingsPath();
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    check(file.write(reinterpret_cast<const char*>(data), qint64(size)) == qint64(size));
    file.close();
    Settings settings;
    check(settings.load(path));
    if (settings.save(path)) {
        Settings reread;
        check(reread.load(path));
        check(reread == settings);
    }
    return 0;
}
