#include "gui/dialogs/seldirform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileIconProvider>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStorageInfo>
#include <QTreeView>
#include <QVBoxLayout>
#include <algorithm>

#include "core/archives/archivenodes.h"
#include "core/settings/settings.h"
#include "core/text/codepage.h"
#include "gui/dialogs/placesmodel.h"
#include "gui/lists/catalogtreemodel.h"
#include "gui/messages/messageboxasker.h"
#include "gui/messages/messageboxes.h"
#include "gui/resources/icons.h"

namespace quillon {

namespace {

QString fromBytes(std::string_view text) {
    return activeCodePage().toUnicode(text);
}

std::string pathBytes(const QString& path) {
    return QFile::encodeName(path).toStdString();
}

QString pathText(std::string_view path) {
    return QFile::decodeName(QByteArray(path.data(), qsizetype(path.size())));
}

// Folders and drives with the theme's icons where the desktop has a theme, else ours, so the tree shows
// pictures on a bare X display or a minimal desktop too. A mount point (a drive, a disc) is a drive.
class FolderIcons final : public QFileIconProvider {
public:
    QIcon icon(const QFileInfo& info) const override {
        QIcon themed = QFileIconProvider::icon(info);
        const bool drive =
            info.isRoot() || QStorageInfo(info.absoluteFilePath()).rootPath() == info.absoluteFilePath();
        if (drive)
            return QIcon::fromTheme(QStringLiteral("drive-harddisk"), catalogIcon(int(CatalogImage::Volume)));
        if (!themed.isNull() && !themed.availableSizes().isEmpty()) return themed;
        return QIcon::fromTheme(QStringLiteral("folder"), catalogIcon(int(CatalogImage::Folder)));
    }
    QIcon icon(IconType type) const override { return QFileIconProvider::icon(type); }
};

const MountTable& mountsOf(const SelDirServices& services, std::unique_ptr<MountTable>& own) {
    if (services.mounts) return *services.mounts;
    if (!own) own = std::make_unique<SystemMountTable>();
    return *own;
}

// Home, then the drives and discs mounted for the user, then the whole file system.
std::vector<PlacesModel::Place> folderPlaces(const MountTable& mounts) {
    std::vector<PlacesModel::Place> places{{QStringLiteral("Home"), QDir::cleanPath(QDir::homePath())}};
    for (const MountEntry& mount : mounts.mounts()) {
        const QString path = pathText(mount.mountPoint);
        const bool forUser = path.startsWith(QStringLiteral("/media/")) ||
                             path.startsWith(QStringLiteral("/run/media/")) ||
                             path.startsWith(QStringLiteral("/mnt/")) || isOpticalMount(mount);
        if (!forUser || path == u'/' || !QFileInfo(path).isDir()) continue;
        const QString label = mount.label.empty() ? QFileInfo(path).fileName() : fromBytes(mount.label);
        places.push_back({label, path});
    }
    places.push_back({QStringLiteral("File System"), QStringLiteral("/")});
    return places;
}

}  // namespace

TSelDirForm::TSelDirForm(Catalog& catalog, CatalogTreeModel& treeModel, const Settings& settings,
                         SelDirServices services, QWidget* tree, QWidget* parent)
    : QDialog(parent),
      m_catalog(catalog),
      m_treeModel(treeModel),
      m_settings(settings),
      m_services(std::move(services)),
      m_drives(mountsOf(m_services, m_ownMounts)),
      m_cataloger(catalog, *this),
      m_tree(tree) {
    setObjectName(QStringLiteral("SelDirForm"));
    setWindowTitle(QStringLiteral("Browse For Folder"));
    // A tool window without title-bar buttons that stays above the main window.
    setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint);
    setSizeGripEnabled(true);
    // Wide enough for long folder names beside the panel.
    resize(620, 380);

    // One for the program's life: a model made by an earlier dialog may still be asked for icons.
    static FolderIcons icons;
    m_folders = new PlacesModel(folderPlaces(mountsOf(m_services, m_ownMounts)), icons, this);

    ShellTreeView1 = new QTreeView;
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(m_folders);
    ShellTreeView1->setHeaderHidden(true);
    ShellTreeView1->setUniformRowHeights(true);
    // The home folder open and in view, where most folders to catalog are; the drives follow it.
    const QModelIndex home = m_folders->index(0, 0);
    ShellTreeView1->expand(home);
    ShellTreeView1->scrollTo(home);
    // Long names scroll sideways instead of being cut.
    ShellTreeView1->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    ShellTreeView1->header()->setStretchLastSection(false);

    StatusLbl = new QLabel(QStringLiteral(" Selecting..."));
    StatusLbl->setObjectName(QStringLiteral("StatusLbl"));
    QFont bold = StatusLbl->font();
    bold.setBold(true);
    StatusLbl->setFont(bold);
    StatusLbl->setAutoFillBackground(true);
    QPalette silver = StatusLbl->palette();
    silver.setColor(QPalette::Window, QColor(0xC0, 0xC0, 0xC0));
    StatusLbl->setPalette(silver);

    auto* nameLabel = new QLabel(QStringLiteral("Enter New Volume Name:"));
    VolumeName = new QLineEdit(QStringLiteral("New Volume"));
    VolumeName->setObjectName(QStringLiteral("VolumeName"));
    nameLabel->setBuddy(VolumeName);
    auto* label1 = new QLabel(QStringLiteral("Current Folder:"));
    CurDir = new QLabel(QDir::toNativeSeparators(QDir::homePath()));
    CurDir->setObjectName(QStringLiteral("CurDir"));
    auto* label2 = new QLabel(QStringLiteral("Current File:"));
    CurFile = new QLabel;
    CurFile->setObjectName(QStringLiteral("CurFile"));
    auto* label4 = new QLabel(QStringLiteral("Cataloged folders:"));
    NumFolders = new QLabel(QStringLiteral("0"));
    NumFolders->setObjectName(QStringLiteral("NumFolders"));
    auto* label6 = new QLabel(QStringLiteral("Cataloged files:"));
    NumFiles = new QLabel(QStringLiteral("0"));
    NumFiles->setObjectName(QStringLiteral("NumFiles"));
    // Long names must not widen the dialog while a scan runs.
    for (QLabel* text : {CurDir, CurFile}) text->setMinimumWidth(1);

    OKBut = new QPushButton(QStringLiteral("&OK"));
    OKBut->setObjectName(QStringLiteral("OKBut"));
    CancelBut = new QPushButton(QStringLiteral("&Cancel"));
    CancelBut->setObjectName(QStringLiteral("CancelBut"));
    // The focus passes to Cancel while OK is disabled during a run; Cancel does not take the default with
    // it, so an Enter meant for OK never cancels the run or closes the dialog.
    CancelBut->setAutoDefault(false);

    Bevel1 = new QFrame;
    Bevel1->setFrameShape(QFrame::StyledPanel);
    auto* panel = new QVBoxLayout(Bevel1);
    panel->addWidget(StatusLbl);
    panel->addWidget(nameLabel);
    panel->addWidget(VolumeName);
    panel->addWidget(label1);
    panel->addWidget(CurDir);
    panel->addWidget(label2);
    panel->addWidget(CurFile);
    auto* counts = new QGridLayout;
    counts->addWidget(label4, 0, 0);
    counts->addWidget(NumFolders, 0, 1, Qt::AlignRight);
    counts->addWidget(label6, 1, 0);
    counts->addWidget(NumFiles, 1, 1, Qt::AlignRight);
    panel->addLayout(counts);
    panel->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(OKBut);
    buttons->addWidget(CancelBut);
    panel->addLayout(buttons);

    auto* layout = new QHBoxLayout(this);
    layout->addWidget(ShellTreeView1, 1);
    layout->addWidget(Bevel1);
    // Only a button already inside the dialog becomes its lasting default, the one that any other button
    // that had the focus gives the default back to.
    OKBut->setDefault(true);

    connect(ShellTreeView1, &QTreeView::clicked, this, &TSelDirForm::ShellTreeView1Click);

    // The folder chosen last time, selected and in view, so a series of discs is cataloged from one place.
    if (!m_services.lastFolder.isEmpty() && QDir(m_services.lastFolder).exists()) {
        const QModelIndex last = m_folders->index(m_services.lastFolder);
        for (QModelIndex up = last.parent(); up.isValid(); up = up.parent()) ShellTreeView1->expand(up);
        ShellTreeView1->setCurrentIndex(last);
        ShellTreeView1->scrollTo(last);
        ShellTreeView1Click();
    }
    connect(OKBut, &QPushButton::clicked, this, &TSelDirForm::OKButClick);
    connect(CancelBut, &QPushButton::clicked, this, &TSelDirForm::CancelButClick);
}

TSelDirForm::~TSelDirForm() {
    // Closing the window while a scan runs (the dialog is then deleted only after OKButClick unwinds, as
    // exec() returns) must not leave the main tree frozen.
    m_cataloger.cancel();
}

bool TSelDirForm::selectFolder(const QString& path) {
    const QModelIndex index = m_folders->index(path);
    if (!index.isValid()) return false;
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1Click();
    return true;
}

QString TSelDirForm::selectedPath() const {
    const QModelIndex index = ShellTreeView1->currentIndex();
    return index.isValid() ? m_folders->filePath(index) : QString();
}

void TSelDirForm::ShellTreeView1Click() {
    if (selectedPath().isEmpty()) return;
    CheckCDDrive();
    VolumeName->setText(GetVolumeLabel());
    ShowProgressPath(QDir::toNativeSeparators(selectedPath()), {});
}

void TSelDirForm::CheckCDDrive() {
    IsCDROM = m_drives.CheckCDDrive(pathBytes(selectedPath()));
}

QString TSelDirForm::GetVolumeLabel() const {
    const QString path = selectedPath();
    if (path.isEmpty()) return {};
    // A disc's label is in the active code page; a folder's name is a file name.
    const std::string label = m_drives.GetVolumeLabel(pathBytes(path));
    return IsCDROM ? fromBytes(label) : pathText(label);
}

void TSelDirForm::ShowProgressPath(const QString& folder, const QString& file) {
    CurDir->setText(pathText(progressFolderText(pathBytes(folder))));
    CurFile->setText(file);
}

void TSelDirForm::OKButClick() {
    // A press that reaches us from the event processing of a running scan starts nothing.
    if (m_scanning || selectedPath().isEmpty()) return;
    const QString path = selectedPath();
    const bool wasCDROM = IsCDROM;
    Cancelled = false;
    VolumeName->setEnabled(false);
    OKBut->setEnabled(false);
    FileCount = 0;
    FolderCount = 0;

    CatalogRequest request;
    request.sourcePath = pathBytes(path);
    request.volumeName = activeCodePage().fromUnicode(VolumeName->text());
    request.label = IsCDROM ? activeCodePage().fromUnicode(GetVolumeLabel()) : pathBytes(GetVolumeLabel());
    request.catalogFolder = pathBytes(m_settings.CatalogFolder);
    request.mounts = m_services.mounts ? m_services.mounts : m_ownMounts.get();
    request.checksums = m_settings.RecordChecksums;
    request.archives = m_settings.CatalogArchives;

    m_scanning = true;
    m_scanStarted = false;
    m_sinceEvents.start();
    const CatalogResult result = m_cataloger.run(request);
    m_scanning = false;
    OKBut->setEnabled(true);

    switch (result.outcome) {
        case CatalogOutcome::Refused:
        case CatalogOutcome::Declined:
            refuse();
            return;
        case CatalogOutcome::Busy:
            return;
        case CatalogOutcome::Cancelled:
        case CatalogOutcome::Failed:
            // Cancel has already asked the window to close; a failed write was reported by error().
            VolumeName->setEnabled(true);
            FolderCount = result.folders;
            FileCount = result.files;
            showCounts();
            return;
        case CatalogOutcome::Cataloged:
            break;
    }

    FolderCount = result.folders;
    FileCount = result.files;
    showCounts();
    emit volumeCataloged(result.volume);
    // Seldom needed, and the dialog may close at once: a box the user cannot miss.
    if (result.unreadableFolders > 0)
        m_services.boxes->warning(this, fromBytes(unreadableFoldersText(result.unreadableFolders)));
    if (result.foldedFolders > 0)
        m_services.boxes->information(this, fromBytes(foldedFoldersText(result.foldedFolders)));
    // Their members up to the damage are kept: a note, not a warning.
    if (result.unreadableArchives > 0)
        m_services.boxes->information(this, fromBytes(unreadableArchivesText(result.unreadableArchives)));

    VolumeName->setEnabled(true);
    CurDir->clear();
    CurFile->clear();
    if (wasCDROM && m_settings.AutoOpen) {
        setStatus(QStringLiteral(" Opening CD-ROM..."));
        if (m_services.openCDDoor)
            m_services.openCDDoor(request.sourcePath);
        else
            m_drives.OpenCDDoor(request.sourcePath);
    }
    setStatus(fromBytes(kPhaseEnding));
    if (!m_settings.AskForLast ||
        !m_services.boxes->question(this, QStringLiteral("Will you catalog another volume or folder?"))) {
        accept();
        return;
    }
    // Another volume starts with choosing its folder.
    ShellTreeView1->setFocus();
    update();
}

void TSelDirForm::CancelButClick() {
    Cancelled = true;
    m_cataloger.cancel();
    // During a scan this only hides the window; exec() returns once OKButClick has unwound.
    reject();
}

void TSelDirForm::keyPressEvent(QKeyEvent* event) {
    // Escape is not bound to Cancel.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TSelDirForm::closeEvent(QCloseEvent* event) {
    Cancelled = true;
    m_cataloger.cancel();
    QDialog::closeEvent(event);
}

void TSelDirForm::refuse() {
    VolumeName->setEnabled(true);
    // Selected, so the refused name is seen to be the thing to change and typing replaces it.
    VolumeName->selectAll();
    VolumeName->setFocus();
}

void TSelDirForm::showCounts() {
    NumFolders->setText(QString::number(FolderCount));
    NumFiles->setText(QString::number(FileCount));
}

void TSelDirForm::setStatus(const QString& text) {
    StatusLbl->setText(text);
    StatusLbl->repaint();
}

bool TSelDirForm::ask(Question question, std::string_view text) {
    return MessageBoxAsker(*m_services.boxes, this).ask(question, text);
}

void TSelDirForm::phase(std::string_view text) {
    m_scanStarted = true;
    m_readingContents = text == kPhaseReadingContents;
    if (m_readingContents) m_sinceReading.start();
    setStatus(fromBytes(text));
}

void TSelDirForm::progress(const ScanProgress& where) {
    // The counts of the scan stand while the contents are read; the status says how much and how fast.
    if (!m_readingContents) {
        FolderCount = where.folders;
        FileCount = where.files;
    }
    if (m_services.entrySeen) m_services.entrySeen(FolderCount, FileCount);
    // Labels and events on a time budget, not per entry: a 100,000-file scan would otherwise spend most of
    // its time repainting.
    if (m_sinceEvents.elapsed() < kRepaintBudgetMs) return;
    ShowProgressPath(pathText(where.folder), pathText(where.entry));
    showCounts();
    if (m_readingContents) {
        const double seconds = std::max<qint64>(m_sinceReading.elapsed(), 1) / 1000.0;
        StatusLbl->setText(fromBytes(kPhaseReadingContents) +
                           QStringLiteral(" %1 MB, %2 MB/s")
                               .arg(where.bytesRead / 1'000'000)
                               .arg(qint64(double(where.bytesRead) / 1e6 / seconds)));
    }
    QCoreApplication::processEvents();
    m_sinceEvents.restart();
}

void TSelDirForm::error(std::string_view message) {
    // Before the scan begins an error is a refused name; afterwards, a catalog file that could not be
    // written, which goes to the standard error box like every file error.
    if (m_scanStarted)
        m_services.boxes->standardError(this, fromBytes(message));
    else
        m_services.boxes->error(this, fromBytes(message));
}

void TSelDirForm::beginTreeUpdate() {
    if (m_treeUpdates++ > 0) return;
    if (m_tree) m_tree->setUpdatesEnabled(false);
    m_treeModel.beginReload();
}

void TSelDirForm::endTreeUpdate() {
    if (--m_treeUpdates > 0) return;
    m_treeModel.endReload();
    if (m_tree) m_tree->setUpdatesEnabled(true);
}

}  // namespace quillon
