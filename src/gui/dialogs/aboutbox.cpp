/*
 * Builds a fixed-size about box whose labels sit at set positions on a framed panel. makeLabel
 * places every label. placeAfter then moves each caption and link pair by their real widths, and
 * setTextColor recolours labels through their palette. The two link labels are made clickable by
 * an event filter on the dialog, and their clicks go to m_opener rather than straight to the
 * desktop. showEvent centres the box on its screen once.
 */
#include "gui/dialogs/aboutbox.h"

#include <QEvent>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScreen>

#include "core/version.h"
#include "gui/resources/icons.h"

namespace quillon {

namespace {

// Keeps only the text after the first "://"; a text without it is returned whole.
QString withoutScheme(const QString& url) {
    const qsizetype at = url.indexOf(QLatin1StringView("://"));
    return at < 0 ? url : url.mid(at + 3);
}

}  // namespace

TAboutBox::TAboutBox(QWidget* parent, UrlOpener opener) : QDialog(parent), m_opener(std::move(opener)) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(298, 195);
    // The box is laid out for a small 8 point font; the desktop's larger default would make the lines
    // overlap.
    QFont boxFont = font();
    boxFont.setPointSize(8);
    setFont(boxFont);

    // Raised inside, lowered outside: a panel that stands out of a sunken groove.
    m_panel = new QFrame(this);
    m_panel->setObjectName(QStringLiteral("Panel1"));
    m_panel->setGeometry(8, 8, 281, 145);
    m_panel->setFrameShape(QFrame::Panel);
    m_panel->setFrameShadow(QFrame::Sunken);
    auto* inner = new QFrame(m_panel);
    inner->setGeometry(1, 1, 279, 143);
    inner->setFrameShape(QFrame::Panel);
    inner->setFrameShadow(QFrame::Raised);

    // An empty text, so the label only shows the pixmap, sized to the icon.
    auto* image = makeLabel(QStringLiteral("Image1"), QString(), 10, 10);
    image->setPixmap(applicationIcon().pixmap(32, 32));
    image->setFixedSize(32, 32);

    auto* name = makeLabel(QStringLiteral("Label5"), QStringLiteral("Quillon"), 86, 8);
    QFont nameFont(QStringLiteral("Courier New"), 14, QFont::Bold);
    nameFont.setStyleHint(QFont::TypeWriter);
    name->setFont(nameFont);
    setTextColor(name, QColor(0, 0, 128));
    name->adjustSize();

    makeLabel(QStringLiteral("Version"), QStringLiteral("Version: " QUILLON_VERSION), 112, 32);
    makeLabel(QStringLiteral("Author"), QStringLiteral("\u00A9 2026 The Quillon authors"), 64, 48);
    makeLabel(QStringLiteral("Freeware"), QStringLiteral("Quillon is freeware: use it and pass it on."), 20,
              72);

    QLabel* homepageCaption = makeLabel(QStringLiteral("Label6"), QStringLiteral("Homepage: "), 16, 104);
    // The label shows the URL without its scheme, but HomepageClick opens kHomepageUrl itself, not
    // this text.
    m_homepage = makeLabel(QStringLiteral("Homepage"), withoutScheme(kHomepageUrl), 72, 104);
    QLabel* emailCaption =
        makeLabel(QStringLiteral("Label3"), QStringLiteral("Contact me via e-mail:"), 26, 120);
    // This label's text is what maillinkClick passes to mailLinkUrl.
    m_email = makeLabel(QStringLiteral("email"), kContactAddress, 136, 120);
    // Placing reads the widths that makeLabel's adjustSize set, so it runs only after both labels
    // of a pair exist.
    placeAfter(homepageCaption, m_homepage);
    placeAfter(emailCaption, m_email);
    for (QLabel* link : {m_homepage, m_email}) {
        setTextColor(link, linkColor());
        link->setCursor(Qt::PointingHandCursor);
        // The dialog sees their events first: eventFilter turns enter and leave into underlining,
        // and a left-button release into a click.
        link->installEventFilter(this);
    }

    m_okButton = new QPushButton(QStringLiteral("OK"), this);
    m_okButton->setObjectName(QStringLiteral("OKButton"));
    m_okButton->setGeometry(111, 164, 75, 25);
    m_okButton->setDefault(true);
    connect(m_okButton, &QPushButton::clicked, this, &QDialog::accept);
}

void TAboutBox::execute(QWidget* parent, UrlOpener opener) {
    // On the stack, so exec blocks until the box closes and the box is destroyed when execute
    // returns.
    TAboutBox box(parent, std::move(opener));
    box.exec();
}

QColor TAboutBox::linkColor() {
    return {0, 0, 255};
}

QColor TAboutBox::visitedLinkColor() {
    return {128, 0, 128};
}

QLabel* TAboutBox::makeLabel(const QString& name, const QString& text, int x, int y) {
    auto* label = new QLabel(text, m_panel);
    label->setObjectName(name);
    label->move(x, y);
    label->adjustSize();
    return label;
}

void TAboutBox::placeAfter(QLabel* caption, QLabel* link) const {
    // Each link follows its caption on the same line, wherever the caption's width in the desktop's font
    // ends; a pair too wide for the panel moves left as far as needed.
    constexpr int kMargin = 4;
    // A caption ending in a space already has its gap; otherwise 3 pixels keep the link off its
    // last letter.
    const int gap = caption->text().endsWith(u' ') ? 0 : 3;
    const int width = caption->width() + gap + link->width();
    // The panel is 281 wide. A caption at x 16 with width 60, no gap and a 250-wide link needs
    // 310: 281 - 4 - 310 = -33, so the pair starts at the margin, 4, and the link at 64. A pair
    // 100 wide stays at x 16.
    const int left = qMax(kMargin, qMin(caption->x(), m_panel->width() - kMargin - width));
    caption->move(left, caption->y());
    link->move(left + caption->width() + gap, caption->y());
}

void TAboutBox::setTextColor(QLabel* label, const QColor& color) {
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
}

void TAboutBox::maillinkClick() {
    // The colour stays until the box is destroyed; nothing sets it back.
    setTextColor(m_email, visitedLinkColor());
    m_opener(mailLinkUrl(m_email->text()));
}

void TAboutBox::HomepageClick() {
    setTextColor(m_homepage, visitedLinkColor());
    m_opener(QUrl(kHomepageUrl));
}

void TAboutBox::HomepageMouseEnter(QLabel* sender) {
    QFont font = sender->font();
    font.setUnderline(true);
    sender->setFont(font);
}

void TAboutBox::HomepageMouseLeave(QLabel* sender) {
    QFont font = sender->font();
    font.setUnderline(false);
    sender->setFont(font);
}

bool TAboutBox::eventFilter(QObject* watched, QEvent* event) {
    auto* label = qobject_cast<QLabel*>(watched);
    // Only the two link labels are handled; every other object's events go on to QDialog's filter.
    if (label && (label == m_homepage || label == m_email)) {
        switch (event->type()) {
            case QEvent::Enter:
                HomepageMouseEnter(label);
                break;
            case QEvent::Leave:
                HomepageMouseLeave(label);
                break;
            case QEvent::MouseButtonRelease:
                // A click is a release over the label, as with a button.
                if (const auto* mouse = static_cast<QMouseEvent*>(event);
                    mouse->button() == Qt::LeftButton &&
                    label->rect().contains(mouse->position().toPoint())) {
                    // Returning true consumes the release. A release with another button, or one
                    // outside the label, falls through to the base filter.
                    if (label == m_email)
                        maillinkClick();
                    else
                        HomepageClick();
                    return true;
                }
                break;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TAboutBox::showEvent(QShowEvent* event) {
    // Centred on the screen, not over the main window.
    if (!m_placed) {
        // Set before moving, so a box hidden and shown again keeps wherever it then is.
        m_placed = true;
        // The parent's screen when there is a parent, else the primary one; with no screen at all
        // the box is not moved.
        QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
        // Subtracting the box's own centre puts its middle, not its corner, on the middle of the
        // available area.
        if (screen) move(screen->availableGeometry().center() - rect().center());
    }
    QDialog::showEvent(event);
}

}  // namespace quillon
