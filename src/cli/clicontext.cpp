/*
 * CliContext holds the arguments after the command name and hands them out piece by piece. Each
 * take call finds its flag anywhere in the list and erases it together with its values. Once every
 * take has run, checkNoUnknownOptions and args() see only what is left. A flag missing its value
 * sets a usage error that stays set and makes checkNoUnknownOptions fail. The catalogs are loaded
 * on the first loadCatalogs call and kept in the context for every later call.
 */
#include "cli/clicontext.h"

#include <QFile>
#include <algorithm>
#include <iostream>

#include "core/catalog/catalogloader.h"
#include "core/settings/programfolder.h"
#include "core/settings/settings.h"
#include "core/text/codepage.h"

namespace quillon::cli {

CliContext::CliContext(std::string catalogFolder, std::vector<std::string> args)
    : m_catalogFolder(std::move(catalogFolder)), m_args(std::move(args)) {}

// The load runs once; later calls return the same catalog even when the first load printed errors
// about damaged records.
Catalog& CliContext::loadCatalogs() {
    if (!m_loaded) {
        LoadObserver observer;
        observer.error = [](const std::string& message) { std::cerr << message << '\n'; };
        ReloadCatalogFolder(m_catalogFolder, m_catalog, observer);
        m_loaded = true;
    }
    return m_catalog;
}

bool CliContext::takeFlag(const std::string& flag) {
    // Only the first occurrence is erased, so a repeated flag leaves its second copy behind, which
    // checkNoUnknownOptions then reports as an unknown option.
    const auto it = std::find(m_args.begin(), m_args.end(), flag);
    if (it == m_args.end()) return false;
    m_args.erase(it);
    return true;
}

bool CliContext::takeOption(const std::string& flag, std::string& value) {
    const auto it = std::find(m_args.begin(), m_args.end(), flag);
    if (it == m_args.end()) return false;
    // A flag given as the last word is erased and sets the error, but the value is left untouched,
    // so the caller's default survives.
    if (it + 1 == m_args.end()) {
        m_usageError = true;
        std::cerr << "quillon-cli: " << flag << " needs a value\n";
        m_args.erase(it);
        return false;
    }
    value = *(it + 1);
    m_args.erase(it, it + 2);
    return true;
}

bool CliContext::takeOptionPair(const std::string& flag, std::string& first, std::string& second) {
    const auto it = std::find(m_args.begin(), m_args.end(), flag);
    if (it == m_args.end()) return false;
    // With fewer than two words after the flag, the flag and everything after it are dropped.
    if (m_args.end() - it < 3) {
        m_usageError = true;
        std::cerr << "quillon-cli: " << flag << " needs two values\n";
        m_args.erase(it, m_args.end());
        return false;
    }
    first = *(it + 1);
    second = *(it + 2);
    m_args.erase(it, it + 3);
    return true;
}

bool CliContext::checkNoUnknownOptions() {
    for (const std::string& arg : m_args) {
        // A lone "--" and single-dash words are not taken for options and stay as plain arguments.
        if (arg.size() > 2 && arg.compare(0, 2, "--") == 0) {
            std::cerr << "quillon-cli: unknown option " << arg << '\n';
            m_usageError = true;
        }
    }
    return !m_usageError;
}

int CliContext::fail(ExitCode code, const std::string& message) {
    std::cerr << message << '\n';
    return code;
}

// The core's QString is encoded back into bytes of the active code page, the form the plain-text
// output writes.
std::string toBytes(const QString& text) {
    return activeCodePage().fromUnicode(text);
}

std::string defaultCatalogFolder() {
    // The desktop program's own folder, found by its rule, so both see the same catalogs from anywhere. The
    // working directory stays where the user is: path arguments and reports are relative to it.
    const ProgramFolder folder = ProgramFolder::locate();
    // Cataloging makes the catalog folder, but only that one level; its parent has to be there.
    if (!folder.isStartFolder()) folder.make();
    // The settings file is read from the program folder; a relative CatalogFolder in it is
    // resolved against that same folder.
    Settings settings;
    settings.load(folder.resolve(kDefaultSettingsPath));
    // QFile::encodeName turns the path into file-system bytes for the std::string the rest of the
    // CLI joins names to.
    return QFile::encodeName(folder.resolve(settings.CatalogFolder)).toStdString();
}

}  // namespace quillon::cli
