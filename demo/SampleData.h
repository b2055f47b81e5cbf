// SampleData: the demo's text samples, read from the data folder.
#pragma once

#include <QString>
#include <QStringList>

namespace quillmar::demo {

// The lines of a text file (UTF-8, without their line ends); empty when the
// file cannot be read.
QStringList ReadLines(const QString& FileName);

// The data files the window reads, by the names it reads them under.
inline const QStringList kDescriptionFiles = {
    QStringLiteral("Welcome.rtf"),     QStringLiteral("Advanced.rtf"),
    QStringLiteral("Objects.rtf"),     QStringLiteral("Bitmaps.rtf"),
    QStringLiteral("Win32.rtf"),       QStringLiteral("CheckPoints.rtf"),
    QStringLiteral("DataSets.rtf"),    QStringLiteral("Xml.rtf"),
    QStringLiteral("CustomData.rtf"),  QStringLiteral("MethodTracing.rtf"),
    QStringLiteral("ScratchPad.rtf"),  QStringLiteral("Destinations.rtf")};
inline const QString kSongTitlesFile = QStringLiteral("SongTitles.txt");
inline const QString kEmployeesFile = QStringLiteral("Employees.xml");
inline const QString kTabImagesFile = QStringLiteral("TabImages.bmp");
inline const QString kPhotoFile = QStringLiteral("FamilyPhoto.png");
inline const QString kIconFile = QStringLiteral("MsgGen.png");
// The song the check-points page stops at.
inline const QString kStopSong = QStringLiteral("Hysteria");
// The image list's cells.
inline constexpr int kTabImageSize = 16;
inline constexpr int kTabImageCount = 28;

}  // namespace quillmar::demo
