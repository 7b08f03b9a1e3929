#pragma once
// The number separators of a Qt locale, for the window's parameter fields and outputs.

#include <QLocale>

#include "kestrane/LocaleNumber.h"

namespace kestrane {

// The locale's decimal and thousands separators. The program's texts are 8-bit,
// so a separator outside Latin-1 is replaced by its nearest Latin-1 character:
// a space of any width by the no-break space, anything else by the English one.
TFormatSettings FormatSettingsFromLocale(const QLocale& locale);

}  // namespace kestrane
