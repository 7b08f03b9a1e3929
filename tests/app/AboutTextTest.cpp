// The About text and how the About box shows it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QMessageBox>

#include "app/AboutText.h"
#include "app/PlatformServices.h"

namespace kestrane {
namespace {

TEST(AboutText, IsSevenLinesSeparatedByLoneCRs) {
  const QString text = AboutText();
  EXPECT_FALSE(text.contains('\n'));
  const QStringList lines = text.split('\r');
  ASSERT_EQ(lines.size(), 7);
  EXPECT_EQ(lines[0], "Kestrane");
  EXPECT_EQ(lines[1], "Version 1.0");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], "An Ostrel Component Example");
  EXPECT_EQ(lines[4], "");
  EXPECT_TRUE(lines[5].contains("Kestrane") && lines[5].contains("2026")) << lines[5].toStdString();
  // The address, then exactly forty spaces (and nothing after them).
  const QString contact = lines[6];
  ASSERT_GT(contact.size(), 40);
  EXPECT_EQ(contact.right(40), QString(40, ' '));
  EXPECT_NE(contact[contact.size() - 41], ' ');
  EXPECT_TRUE(contact.contains('@'));
}

TEST(ForDisplay, TurnsEveryLineEndIntoALineFeed) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a\rb", "a\nb"}, {"a\r\nb", "a\nb"}, {"a\nb", "a\nb"},
      {"\r\r", "\n\n"}, {"", ""},           {"a\r", "a\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ForDisplay(c.in), c.out) << c.in;
}

// Shown in the information box, the text stands on seven lines.
TEST(AboutBox, ShowsSevenLines) {
  const auto box = MakeInformationBox(nullptr, "About", ForDisplay(AboutText()));
  box->show();
  const QLabel* textLabel = nullptr;
  for (const QLabel* label : box->findChildren<QLabel*>())
    if (label->text().startsWith("Kestrane")) textLabel = label;
  ASSERT_NE(textLabel, nullptr);
  EXPECT_EQ(textLabel->text().split('\n').size(), 7);
  const QFontMetrics metrics(textLabel->font());
  const int height = textLabel->sizeHint().height();
  EXPECT_GE(height, 7 * metrics.height()) << "fewer than seven lines laid out";
  EXPECT_LT(height, 8 * metrics.lineSpacing() + 2 * textLabel->margin() + 4)
      << "more than seven lines laid out";
  box->hide();
}

}  // namespace
}  // namespace kestrane
