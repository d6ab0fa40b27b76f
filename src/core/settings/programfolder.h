#pragma once

#include <QDir>
#include <QString>

namespace quillon {

// The folder the program keeps its things in: the settings file, the default catalog folder, the help and the
// converter are all named relative to it. A folder that holds a settings file or a Catalogs folder is a
// program folder of its own (portable use, the demo, the tests); a program started anywhere else, as from a
// desktop menu, whose current directory is the home folder, uses the per-user data folder.
class ProgramFolder final {
public:
    // The program folder for a program started in startFolder.
    static ProgramFolder locate(const QString& startFolder = QDir::currentPath());
    // $XDG_DATA_HOME/quillon, by default ~/.local/share/quillon.
    static QString perUserFolder();

    const QString& path() const { return m_path; }
    // True when the program folder is the start folder itself, so relative paths already lead into it.
    bool isStartFolder() const { return m_isStartFolder; }

    // Makes the folder and its missing parents; false when it cannot be made.
    bool make() const;
    // A relative path of the program's (a catalog folder from the settings file) as seen from the start
    // folder. The result stays a plain prefix: "./Disks" becomes "<folder>/Disks", not "<folder>/Disks/".
    QString resolve(const QString& relativePath) const;

private:
    ProgramFolder(QString path, bool isStartFolder);

    QString m_path;
    bool m_isStartFolder;
};

}  // namespace quillon
