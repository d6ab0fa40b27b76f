/*
 * Adapts the catalog and toolbar pictures for the views. A folder icon gets the open folder as its
 * Selected image, and marks are painted over an icon at both sizes. Each tool image maps one to
 * one onto a toolbar icon.
 */
#include "gui/resources/imagelists.h"

#include <QPainter>
#include <QPixmap>

#include "gui/resources/icons.h"

namespace quillon {

QIcon catalogImage(int index) {
    QIcon icon = catalogIcon(index);
    // Only the folder gains a Selected mode, so a selected folder shows as open.
    if (index == int(CatalogImage::Folder)) {
        for (const int size : {kSmallIconSize, kLargeIconSize})
            icon.addPixmap(catalogPixmap(int(CatalogImage::OpenFolder), size), QIcon::Selected);
    }
    return icon;
}

QIcon withOnlineMark(const QIcon& image) {
    QIcon marked;
    for (const int size : {kSmallIconSize, kLargeIconSize}) {
        QPixmap pixmap = image.pixmap(size, size);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // The mark is half the icon but at least 6 pixels: 8 at 16 and 16 at 32. It is inset half
        // a pixel so the pen stays inside.
        const int mark = std::max(6, size / 2);
        const QRectF disc(size - mark + 0.5, size - mark + 0.5, mark - 1.0, mark - 1.0);
        // The pen width grows with the size: 1 pixel at 16 and 2 at 32.
        painter.setPen(QPen(QColor(255, 255, 255), std::max(1.0, size / 16.0)));
        painter.setBrush(QColor(0x2e, 0xa0, 0x43));
        painter.drawEllipse(disc);
        // Painting ends before addPixmap, so the icon gets the finished picture.
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

QIcon withArchiveMark(const QIcon& image) {
    QIcon marked;
    for (const int size : {kSmallIconSize, kLargeIconSize}) {
        QPixmap pixmap = image.pixmap(size, size);
        QPainter painter(&pixmap);
        const int mark = std::max(6, size / 2);
        // The archive mark sits in the bottom-left corner, opposite the online mark, so both can
        // show together.
        const QRectF box(0.5, size - mark + 0.5, mark - 1.0, mark - 1.0);
        painter.setPen(QPen(QColor(60, 40, 20), std::max(1.0, size / 16.0)));
        painter.setBrush(QColor(205, 160, 95));
        painter.drawRect(box);
        painter.drawLine(QPointF(box.center().x(), box.top()), QPointF(box.center().x(), box.bottom()));
        painter.end();
        marked.addPixmap(pixmap);
    }
    return marked;
}

QIcon toolImage(ToolImage image) {
    switch (image) {
        case ToolImage::Back:
            return toolbarIcon(ToolbarImage::Back);
        case ToolImage::Forward:
            return toolbarIcon(ToolbarImage::Forward);
        case ToolImage::Up:
            return toolbarIcon(ToolbarImage::Up);
        case ToolImage::Search:
            return toolbarIcon(ToolbarImage::Search);
        case ToolImage::Folders:
            return toolbarIcon(ToolbarImage::Folders);
        case ToolImage::Views:
            return toolbarIcon(ToolbarImage::Views);
    }
    // This line is reached only for a value outside the enumerators, and it gives a null icon.
    return {};
}

}  // namespace quillon
