#pragma once

#include <QIcon>

namespace quillon {

// The images of the catalog tree, the lists and the path box: 0 root, 1 volume, 2 folder, 3 open folder,
// 4 file, 5 search results, 6 archive. The folder image carries the open folder as its selected state, so a
// view draws a selected folder open without asking the model.
QIcon catalogImage(int index);

// The image with the online mark in its lower right corner: a green disc with a light rim, which reads on
// light and dark backgrounds alike.
QIcon withOnlineMark(const QIcon& image);

// The image with the archive mark in its lower left corner: a small brown box, for what lies inside an
// archive.
QIcon withArchiveMark(const QIcon& image);

enum class ToolImage { Back, Forward, Up, Search, Folders, Views };
QIcon toolImage(ToolImage image);

}  // namespace quillon
