#include "app/LocaleSettings.h"

namespace kestrane {

namespace {

char Latin1Separator(const QString& separator, char english) {
  if (separator.size() != 1) return english;
  const QChar c = separator.front();
  if (c.unicode() <= 0xFF) return static_cast<char>(c.unicode());
  return c.isSpace() ? '\xA0' : english;
}

}  // namespace

TFormatSettings FormatSettingsFromLocale(const QLocale& locale) {
  TFormatSettings settings = kEnglishFormatSettings;
  settings.DecimalSeparator = Latin1Separator(locale.decimalPoint(), '.');
  settings.ThousandSeparator = Latin1Separator(locale.groupSeparator(), ',');
  // Two equal separators would make grouped outputs unreadable.
  if (settings.ThousandSeparator == settings.DecimalSeparator)
    settings.ThousandSeparator = settings.DecimalSeparator == ',' ? '.' : ',';
  return settings;
}

}  // namespace kestrane
