#include "app/AboutText.h"

namespace kestrane {

QString AboutText() {
  return QStringLiteral(
             "Kestrane\r"
             "Version 1.0\r"
             "\r"
             "An Ostrel Component Example\r"
             "\r"
             "Made by the Kestrane project, 2026\r"
             "kestrane@example.org") +
         QString(40, QLatin1Char(' '));
}

QString ForDisplay(const QString& text) {
  QString shown = text;
  shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

}  // namespace kestrane
