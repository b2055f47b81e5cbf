/*
 * Draws and caches a small icon for each message type. LookOf picks a colour and a letter for the
 * type, and TypeIcon paints the letter in white on a disc of that colour. Each icon is kept in a
 * process-wide hash, so a type is painted only on its first request.
 */
#include "TypeIcons.h"

#include <quillmar/QuillmarMessage.h>

#include <QHash>
#include <QPainter>
#include <QPixmap>

namespace quillmar::viewer {

namespace {

struct TLook {
  QColor Color;
  QChar Letter;
};

TLook LookOf(std::int32_t Type) {
  switch (Type) {
    case qmmInfo: return {QColor(0x3A, 0x7B, 0xD5), u'i'};
    case qmmWarning: return {QColor(0xE6, 0x9A, 0x00), u'!'};
    case qmmError: return {QColor(0xD0, 0x30, 0x30), u'x'};
    case qmmException: return {QColor(0x90, 0x10, 0x10), u'E'};
    case qmmCheckPoint: return {QColor(0x20, 0x90, 0xA0), u'\u2713'};
    case qmmNote: return {QColor(0x60, 0x60, 0x60), u'n'};
    case qmmReminder: return {QColor(0x8E, 0x44, 0xAD), u'r'};
    case qmmEnterMethod: return {QColor(0x2E, 0x8B, 0x57), u'\u2192'};
    case qmmExitMethod:
    case qmmExitMethodCollapse: return {QColor(0x2E, 0x8B, 0x57), u'\u2190'};
    case qmmSeparator:
    case qmmResetSeparator: return {QColor(0xA0, 0xA0, 0xA0), u'-'};
    case qmmTiming: return {QColor(0xC0, 0x60, 0x20), u't'};
    // Other types show the last digit of their number, kept within 0 to 9 for negative numbers: 42
    // shows "2" and -3 shows "7".
    default: return {QColor(0x80, 0x80, 0x80), QChar(u'0' + (Type % 10 + 10) % 10)};
  }
}

}  // namespace

QIcon TypeIcon(std::int32_t MsgType) {
  // Never destroyed: pixmaps must not outlive the application object.
  static auto* const icons = new QHash<std::int32_t, QIcon>();
  if (const auto it = icons->constFind(MsgType); it != icons->constEnd()) return *it;
  const TLook look = LookOf(MsgType);
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setBrush(look.Color);
  painter.setPen(Qt::NoPen);
  // The 14-pixel disc is inset by one pixel on each side of the transparent 16-pixel square.
  painter.drawEllipse(1, 1, 14, 14);
  painter.setPen(Qt::white);
  QFont font = painter.font();
  font.setPixelSize(11);
  font.setBold(true);
  painter.setFont(font);
  // The letter is centred over the whole square, which is also the centre of the disc.
  painter.drawText(QRect(0, 0, 16, 16), Qt::AlignCenter, QString(look.Letter));
  painter.end();
  return *icons->insert(MsgType, QIcon(pixmap));
}

}  // namespace quillmar::viewer
