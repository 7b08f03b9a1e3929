#include "app/Glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

namespace kestrane {

namespace {

QPixmap Blank(int size) {
  QPixmap pixmap(size, size);
  pixmap.fill(Qt::transparent);
  return pixmap;
}

const QColor kOutline(40, 40, 40);

void DrawCalculator(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(QColor(190, 190, 190));
  p.drawRect(QRectF(3.5, 0.5, 9, 14));
  p.setBrush(QColor(150, 210, 150));  // the display
  p.drawRect(QRectF(5.5, 2.5, 5, 3));
  p.setPen(Qt::NoPen);
  for (int row = 0; row < 3; ++row)
    for (int col = 0; col < 3; ++col) {
      p.setBrush(row == 2 && col == 2 ? QColor(200, 40, 40) : QColor(60, 60, 60));
      p.drawRect(QRectF(5 + col * 2.3, 7 + row * 2.3, 1.6, 1.6));
    }
}

void DrawPrinter(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(4.5, 0.5, 7, 6));  // paper going in
  p.setBrush(QColor(160, 160, 170));
  p.drawRect(QRectF(1.5, 5.5, 13, 6));  // the body
  p.setBrush(Qt::white);
  p.drawRect(QRectF(3.5, 9.5, 9, 5));  // the printed page
  p.drawLine(QPointF(5, 11.5), QPointF(11, 11.5));
  p.drawLine(QPointF(5, 13), QPointF(9, 13));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(40, 180, 40));
  p.drawRect(QRectF(12, 7, 1.5, 1.5));  // the lamp
}

void DrawBooks(QPainter& p) {
  p.setPen(kOutline);
  const QColor covers[] = {QColor(180, 40, 40), QColor(40, 70, 170), QColor(40, 140, 60)};
  p.setBrush(covers[0]);
  p.drawRect(QRectF(1.5, 3.5, 3, 11));
  p.setBrush(covers[1]);
  p.drawRect(QRectF(5.5, 1.5, 3, 13));
  // The third leans against the second.
  p.setBrush(covers[2]);
  p.drawPolygon(QPolygonF({QPointF(9.5, 4.5), QPointF(12.5, 3.5), QPointF(15.5, 13.5),
                           QPointF(12.5, 14.5)}));
  p.setPen(QColor(230, 200, 90));  // a band on each spine
  p.drawLine(QPointF(2, 6.5), QPointF(4, 6.5));
  p.drawLine(QPointF(6, 4.5), QPointF(8, 4.5));
}

void DrawQuestion(QPainter& p) {
  p.setPen(QPen(QColor(20, 60, 160), 1));
  p.setBrush(QColor(60, 120, 220));
  p.drawEllipse(QRectF(0.5, 0.5, 14, 14));
  QPainterPath hook;
  hook.moveTo(5, 5.5);
  hook.cubicTo(5, 2.5, 11, 2.5, 11, 5.5);
  hook.cubicTo(11, 7.5, 8, 7.5, 8, 9.5);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::FlatCap, Qt::RoundJoin));
  p.drawPath(hook);
  p.setPen(Qt::NoPen);
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(7, 11, 2, 2));
}

void DrawDoor(QPainter& p) {
  p.setPen(kOutline);
  p.setBrush(QColor(30, 30, 30));  // the dark doorway
  p.drawRect(QRectF(3.5, 0.5, 9, 16));
  p.setBrush(QColor(150, 95, 45));  // the leaf, swung open towards us
  p.drawPolygon(QPolygonF({QPointF(12.5, 0.5), QPointF(16.5, 2.5), QPointF(16.5, 17.5),
                           QPointF(12.5, 16.5)}));
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(240, 200, 60));  // the handle
  p.drawRect(QRectF(14, 9, 1.5, 1.5));
}

}  // namespace

QString GlyphThemeName(TGlyph glyph) {
  switch (glyph) {
    case TGlyph::Calculator: return QStringLiteral("accessories-calculator");
    case TGlyph::Printer: return QStringLiteral("document-print");
    case TGlyph::Books: return QStringLiteral("help-about");
    case TGlyph::Question: return QStringLiteral("help-contents");
    case TGlyph::Door: return QStringLiteral("application-exit");
  }
  return {};
}

QPixmap DrawGlyph(TGlyph glyph) {
  QPixmap pixmap = Blank(glyph == TGlyph::Door ? 18 : 16);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  switch (glyph) {
    case TGlyph::Calculator: DrawCalculator(p); break;
    case TGlyph::Printer: DrawPrinter(p); break;
    case TGlyph::Books: DrawBooks(p); break;
    case TGlyph::Question: DrawQuestion(p); break;
    case TGlyph::Door: DrawDoor(p); break;
  }
  p.end();
  return pixmap;
}

QIcon ButtonGlyph(TGlyph glyph) {
  // "hicolor" is only the base theme every desktop has (Qt's default when the
  // desktop names none); it holds application icons, not these. Searching it
  // costs a scan of its folders and of /usr/share/pixmaps at start-up and
  // finds nothing, so our drawings are used at once.
  const QString theme = QIcon::themeName();
  if (theme.isEmpty() || theme == QLatin1String("hicolor")) return QIcon(DrawGlyph(glyph));
  return QIcon::fromTheme(GlyphThemeName(glyph), QIcon(DrawGlyph(glyph)));
}

QPixmap DrawApplicationIcon(int size) {
  QPixmap pixmap = Blank(size);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.scale(size / 64.0, size / 64.0);  // drawn on the 64-unit square of kestrane.svg
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0x1f, 0x4e, 0x79));
  p.drawRoundedRect(QRectF(2, 2, 60, 60), 10, 10);
  p.setPen(QPen(QColor(0x8f, 0xb3, 0xd9), 1.5));
  for (qreal at : {17.0, 32.0, 47.0}) {
    p.drawLine(QPointF(at, 6), QPointF(at, 58));
    p.drawLine(QPointF(6, at), QPointF(58, at));
  }
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0xf0, 0x8c, 0x2e), 3, Qt::SolidLine, Qt::RoundCap));
  p.drawLine(QPointF(32, 6), QPointF(32, 58));  // the central meridian
  QPainterPath meridian;
  meridian.moveTo(46, 6);
  meridian.quadTo(56, 32, 46, 58);
  p.setPen(QPen(QColor(0xf5, 0xb8, 0x7a), 2, Qt::SolidLine, Qt::RoundCap));
  p.drawPath(meridian);
  p.setPen(QPen(Qt::white, 1.5));
  p.setBrush(QColor(0xff, 0xd3, 0x4d));
  p.drawEllipse(QPointF(22, 40), 4, 4);  // the point being converted
  p.end();
  return pixmap;
}

QIcon ApplicationIcon() {
  QIcon icon;
  for (int size : {16, 24, 32, 48, 64, 128}) icon.addPixmap(DrawApplicationIcon(size));
  return icon;
}

}  // namespace kestrane
