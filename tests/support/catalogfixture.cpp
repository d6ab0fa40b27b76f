/*
 * Runs each test inside a temporary directory that becomes the current directory and holds a
 * Catalogs folder, and writes settings and catalog files there. The constructor records the old
 * current directory before switching, and the destructor switches back. Because the QTemporaryDir
 * base destructor runs after that, the directory is left before it is removed. The helpers build
 * their paths through filePath, so they write into the temporary directory whatever the current
 * one is.
 */
#include "support/catalogfixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <memory>

#include "core/catalog/catalogfile.h"
#include "core/text/codepage.h"
#include "core/text/localeformat.h"

namespace quillon::test {

// m_previous is filled before the body changes directory, so it holds the directory the test
// started in.
CatalogFixture::CatalogFixture() : m_previous(QDir::currentPath()) {
    QDir(path()).mkdir(QStringLiteral("Catalogs"));
    QDir::setCurrent(path());
}

CatalogFixture::~CatalogFixture() {
    QDir::setCurrent(m_previous);
}

void CatalogFixture::writeSettings(const QString& lines) {
    QFile file(filePath(QStringLiteral("quillon.ini")));
    // When the file cannot be opened, nothing is written and no error is reported.
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(lines.toUtf8());
}

QString CatalogFixture::settingsText() const {
    QFile file(filePath(QStringLiteral("quillon.ini")));
    if (!file.open(QIODevice::ReadOnly)) return {};
    // Carriage returns are removed, so the text compares the same whatever line endings were
    // written.
    return QString::fromUtf8(file.readAll()).remove(u'\r');
}

QString CatalogFixture::catalogFolder() const {
    return filePath(QStringLiteral("Catalogs"));
}

QStringList CatalogFixture::catalogFiles() const {
    // Only regular files matching *.qvl are listed.
    return QDir(catalogFolder()).entryList({QStringLiteral("*.qvl")}, QDir::Files, QDir::Name);
}

void CatalogFixture::writeVolume(const std::string& name, const std::function<void(CatalogNode&)>& fill,
                                 DateTime catalogedAt) {
    Catalog catalog;
    CatalogNode* volume =
        catalog.addVolume(name, NewFolderData(catalogedAt ? catalogedAt : sampleDate()), nullptr);
    if (fill) fill(*volume);
    const std::string path = (catalogFolder() + u'/').toStdString() + name + ".qvl";
    (void)writeVolumeFile(path, *volume, name, "/media/cdrom/");
}

void CatalogFixture::writeRawCatalog(const QString& fileName, const QByteArray& bytes) {
    QFile file(catalogFolder() + u'/' + fileName);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(bytes);
}

void CatalogFixture::addFile(CatalogNode& folder, const std::string& name, std::int64_t bytes, DateTime date,
                             const std::string& artist, const std::string& title) {
    folder.data().Files.push_back(makeFileData(*folder.store(), name, bytes, date, artist, title));
}

DateTime sampleDate(int dayOffset) {
    return encodeDateTime({2003, 5, 17, 14, 3, 8}) + dayOffset;
}

void useFixedTestLocale() {
    QCoreApplication::setApplicationName(QStringLiteral("Quillon"));
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    QLocale::setDefault(english);
    // The formats are fixed explicitly rather than taken from the locale, so dates read the same
    // on every machine.
    setActiveLocaleFormat(LocaleFormat(english, QStringLiteral("M/d/yyyy"), QStringLiteral("h:mm:ss AP")));
    setActiveCodePage(std::make_shared<Utf8CodePage>(english));
}

}  // namespace quillon::test
