// Times cataloging a folder through the new catalog dialog, offscreen, as File > New Catalog does it: the
// dialog's OK on the folder, its progress labels and event processing included; against the cataloging engine
// alone on the same folder, and with the longest the event loop waited during the dialog's scan (the dialog
// processes events on a time budget, so Cancel and the labels stay live).
//   quillon-newcat-bench TREE CATALOG_DIR [--runs N]
// Each run writes CATALOG_DIR/dialog/bench.qvl and CATALOG_DIR/engine/bench.qvl into emptied folders; the
// best and the median of the runs are printed in milliseconds.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/catalog/catalog.h"
#include "core/cataloging/volumecataloger.h"
#include "core/settings/settings.h"
#include "gui/dialogs/seldirform.h"
#include "gui/lists/catalogtreemodel.h"
#include "support/recordingmessageboxes.h"

namespace {

// The engine answers every question yes: the bench catalogs into an emptied folder, where none comes.
struct Quiet final : quillon::ScanObserver {
    bool ask(quillon::Question, std::string_view) override { return true; }
};

struct Figures {
    qint64 best = 0;
    qint64 median = 0;
    qint64 worst = 0;
};

Figures figures(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return {values.front(), values[values.size() / 2], values.back()};
}

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: quillon-newcat-bench TREE CATALOG_DIR [--runs N]\n");
        return 2;
    }
    const QString tree = QDir(args.at(1)).absolutePath();
    const QString dialogCatalogs = QDir(args.at(2)).absolutePath() + QStringLiteral("/dialog/");
    const QString engineCatalogs = QDir(args.at(2)).absolutePath() + QStringLiteral("/engine/");
    const qsizetype runsAt = args.indexOf(QStringLiteral("--runs"));
    const int runs = runsAt > 0 && runsAt + 1 < args.size() ? std::max(1, args.at(runsAt + 1).toInt()) : 5;

    std::vector<qint64> dialogTimes;
    std::vector<qint64> engineTimes;
    std::vector<qint64> longestWaits;
    std::vector<qint64> turns;
    int files = 0;
    for (int run = 0; run < runs; ++run) {
        {
            QDir(engineCatalogs).removeRecursively();
            QDir().mkpath(engineCatalogs);
            quillon::Catalog catalog;
            Quiet quiet;
            quillon::VolumeCataloger engine(catalog, quiet);
            QElapsedTimer timer;
            timer.start();
            const quillon::CatalogResult result =
                engine.run({tree.toStdString(), "bench", "bench", engineCatalogs.toStdString()});
            engineTimes.push_back(timer.elapsed());
            if (result.outcome != quillon::CatalogOutcome::Cataloged) {
                std::fprintf(stderr, "the engine did not catalog the folder: %s\n", result.message.c_str());
                return 1;
            }
        }

        QDir(dialogCatalogs).removeRecursively();
        quillon::Catalog catalog;
        quillon::CatalogTreeModel model(catalog);
        quillon::Settings settings;
        settings.CatalogFolder = dialogCatalogs;
        settings.AskForLast = false;
        quillon::RecordingMessageBoxes boxes;
        quillon::TSelDirForm dialog(catalog, model, settings, {&boxes, nullptr, {}, {}, {}});
        dialog.show();
        if (!dialog.selectFolder(tree)) {
            std::fprintf(stderr, "not a folder: %s\n", qPrintable(tree));
            return 1;
        }
        dialog.VolumeName->setText(QStringLiteral("bench"));
        QApplication::processEvents();

        // A timer due every millisecond marks each turn of the event loop; the longest gap between turns
        // (from OK to the first, and from the last to the end of the scan included) is the longest the
        // window did not answer.
        QElapsedTimer sinceTurn;
        qint64 longestWait = 0;
        qint64 turnCount = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, &ticker, [&] {
            ++turnCount;
            longestWait = std::max(longestWait, sinceTurn.restart());
        });
        ticker.start();
        QElapsedTimer timer;
        timer.start();
        sinceTurn.start();
        dialog.OKButClick();
        dialogTimes.push_back(timer.elapsed());
        longestWaits.push_back(std::max(longestWait, sinceTurn.elapsed()));
        turns.push_back(turnCount);
        ticker.stop();
        files = dialog.FileCount;
        if (catalog.volumeCount() != 1) {
            std::fprintf(stderr, "the dialog did not catalog the folder\n");
            return 1;
        }
    }
    const Figures dialog = figures(dialogTimes);
    const Figures engine = figures(engineTimes);
    const Figures wait = figures(longestWaits);
    std::printf("%d files, %d runs\n", files, runs);
    std::printf("  dialog:       best %lld ms, median %lld ms\n", static_cast<long long>(dialog.best),
                static_cast<long long>(dialog.median));
    std::printf("  engine alone: best %lld ms, median %lld ms; dialog/engine (medians) %.2f\n",
                static_cast<long long>(engine.best), static_cast<long long>(engine.median),
                engine.median > 0 ? double(dialog.median) / double(engine.median) : 0.0);
    std::printf(
        "  event loop during the dialog's scan: longest wait median %lld ms, worst %lld ms; %lld turns "
        "in the median run (budget %d ms)\n",
        static_cast<long long>(wait.median), static_cast<long long>(wait.worst),
        static_cast<long long>(figures(turns).median), quillon::TSelDirForm::kRepaintBudgetMs);
    return 0;
}
