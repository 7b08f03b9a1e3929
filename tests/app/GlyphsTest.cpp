// The button glyphs and the program's icon.
#include <gtest/gtest.h>

#include <QFile>
#include <QIcon>
#include <QImage>
#include <QTemporaryDir>
#include <QXmlStreamReader>

#include "app/Glyphs.h"

namespace kestrane {
namespace {

const TGlyph kAll[] = {TGlyph::Calculator, TGlyph::Printer, TGlyph::Books, TGlyph::Question,
                       TGlyph::Door};

int OpaquePixels(const QImage& image) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) count += qAlpha(image.pixel(x, y)) > 128;
  return count;
}

TEST(Glyphs, AreOurOwnSmallDrawings) {
  const struct {
    TGlyph glyph;
    int size;
    const char* themeName;
  } cases[] = {
      {TGlyph::Calculator, 16, "accessories-calculator"},
      {TGlyph::Printer, 16, "document-print"},
      {TGlyph::Books, 16, "help-about"},
      {TGlyph::Question, 16, "help-contents"},
      {TGlyph::Door, 18, "application-exit"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.themeName);
    EXPECT_EQ(GlyphThemeName(c.glyph), c.themeName);
    const QImage image = DrawGlyph(c.glyph).toImage();
    EXPECT_EQ(image.size(), QSize(c.size, c.size));
    EXPECT_EQ(qAlpha(image.pixel(0, image.height() - 1)), 0) << "bottom-left not transparent";
    // A picture, not a blank or a filled square.
    EXPECT_GT(OpaquePixels(image), image.width() * image.height() / 5);
    EXPECT_LT(OpaquePixels(image), image.width() * image.height());
  }
}

TEST(Glyphs, DifferFromOneAnother) {
  for (TGlyph a : kAll)
    for (TGlyph b : kAll)
      if (a != b) {
        EXPECT_NE(DrawGlyph(a).toImage(), DrawGlyph(b).toImage())
            << GlyphThemeName(a).toStdString() << " looks like " << GlyphThemeName(b).toStdString();
      }
}

// A desktop without an icon theme gets our drawings.
TEST(Glyphs, FallBackToOurDrawingsWithoutATheme) {
  QTemporaryDir empty;
  ASSERT_TRUE(empty.isValid());
  QIcon::setThemeSearchPaths({empty.path()});
  QIcon::setFallbackSearchPaths({});
  QIcon::setThemeName("kestrane-test-no-such-theme");
  for (TGlyph glyph : kAll) {
    const QPixmap drawn = DrawGlyph(glyph);
    const QIcon icon = ButtonGlyph(glyph);
    ASSERT_FALSE(icon.isNull());
    EXPECT_EQ(icon.pixmap(drawn.size()).toImage().convertToFormat(QImage::Format_ARGB32),
              drawn.toImage().convertToFormat(QImage::Format_ARGB32))
        << GlyphThemeName(glyph).toStdString();
  }
}

TEST(ApplicationIcon, ComesInTheSizesADesktopAsksFor) {
  const QIcon icon = ApplicationIcon();
  for (int size : {16, 32, 48, 64}) {
    EXPECT_TRUE(icon.availableSizes().contains(QSize(size, size))) << size;
    const QImage image = DrawApplicationIcon(size).toImage();
    EXPECT_GT(OpaquePixels(image), size * size / 2) << size;
  }
}

// The desktop entry's icon is a well-formed SVG on the same 64-unit square.
TEST(ApplicationIcon, SvgIsWellFormed) {
  QFile file(KESTRANE_SOURCE_DIR "/data/kestrane.svg");
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  QXmlStreamReader xml(&file);
  bool sawRoot = false;
  while (!xml.atEnd()) {
    if (xml.readNext() == QXmlStreamReader::StartElement && !sawRoot) {
      sawRoot = true;
      EXPECT_EQ(xml.name(), QLatin1String("svg"));
      EXPECT_EQ(xml.attributes().value("viewBox"), QLatin1String("0 0 64 64"));
    }
  }
  EXPECT_FALSE(xml.hasError()) << xml.errorString().toStdString();
  EXPECT_TRUE(sawRoot);
}

}  // namespace
}  // namespace kestrane
