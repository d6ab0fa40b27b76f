#include "gui/dialogs/loadform.h"

#include <QCoreApplication>
#include <QPainter>
#include <memory>

#include "core/text/codepage.h"
#include "gui/resources/icons.h"

namespace quillon {

namespace {

constexpr int kPictureHeight = 220;
constexpr int kGaugeHeight = 20;
const QColor kSplashBlue(0x1c, 0x3f, 0x94);
const QColor kGaugeBack(0xc0, 0xc0, 0xc0);  // silver
const QColor kGaugeBar(0x00, 0x00, 0x80);   // navy

}  // namespace

LoadResult TLoadForm::reload(const QRect& over, const std::string& catalogFolder, Catalog& catalog,
                             LoadGauge& gauge, std::vector<QString>& errors) {
    std::unique_ptr<TLoadForm> loadForm;
    LoadObserver observer;
    observer.started = [&](int count) {
        gauge = {true, count, 0};
        loadForm = std::make_unique<TLoadForm>(over, count);
    };
    observer.advanced = [&] {
        ++gauge.advances;
        if (loadForm) loadForm->advance();
    };
    observer.error = [&](const std::string& message) {
        errors.push_back(activeCodePage().toUnicode(message));
    };
    gauge = {};
    return ReloadCatalogFolder(catalogFolder, catalog, observer);
}

TLoadForm::TLoadForm(const QRect& over, int maximum)
    : QWidget(nullptr, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_splash(splashPixmap().scaled(kWidth, kPictureHeight, Qt::KeepAspectRatioByExpanding,
                                     Qt::SmoothTransformation)),
      m_maximum(maximum) {
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowTitle(QStringLiteral("Loading..."));
    setFixedSize(kWidth, kHeight);
    move(over.center() - QPoint(kWidth / 2, kHeight / 2));
    show();
    // A new window is mapped asynchronously on X11 and Wayland: let it reach the screen once, without user
    // input, so that the first repaint of the gauge is not lost.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TLoadForm::advance() {
    ++m_progress;
    // Only the gauge and the caption over it change.
    repaint(0, kPictureHeight, kWidth, kGaugeHeight);
}

void TLoadForm::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(0, 0, kWidth, kPictureHeight, kSplashBlue);
    // The picture keeps its proportions and fills the area above the gauge, its middle part shown.
    p.drawPixmap(QRect(0, 0, kWidth, kPictureHeight), m_splash,
                 QRect((m_splash.width() - kWidth) / 2, (m_splash.height() - kPictureHeight) / 2, kWidth,
                       kPictureHeight));

    p.fillRect(0, kPictureHeight, kWidth, kGaugeHeight, kGaugeBack);
    if (m_maximum > 0) {
        const int filled = int(qint64(kWidth) * std::min(m_progress, m_maximum) / m_maximum);
        p.fillRect(0, kPictureHeight, filled, kGaugeHeight, kGaugeBar);
    }
    QFont caption = font();
    caption.setBold(true);
    p.setFont(caption);
    p.setPen(Qt::white);
    p.drawText(QRect(106, 224, kWidth - 106, kHeight - 224), Qt::AlignLeft | Qt::AlignTop,
               QStringLiteral("L   O   A   D   I   N   G . . ."));
}

}  // namespace quillon
