#pragma once
// The pictures on the window's buttons and the program's icon. A glyph comes from
// the desktop's icon theme when the desktop names one that has it, otherwise from
// our own small drawing.

#include <QIcon>
#include <QPixmap>
#include <QString>

namespace kestrane {

enum class TGlyph {
  Calculator,  // "Calc EN"
  Printer,     // "Print..."
  Books,       // "About..."
  Question,    // "Help..."
  Door,        // "Exit..."
};

// The theme's name for the glyph ("accessories-calculator", "document-print",
// "help-about", "help-contents", "application-exit").
QString GlyphThemeName(TGlyph glyph);

// Our own drawing: 16 by 16 pixels, the open door 18 by 18, on a transparent
// ground (the bottom-left pixel is always transparent).
QPixmap DrawGlyph(TGlyph glyph);

// The theme's icon, or our drawing where the theme has none or the desktop names
// no theme (only the base theme "hicolor", which is not searched).
QIcon ButtonGlyph(TGlyph glyph);

// The program's icon (a grid with a meridian and a point), drawn in the sizes a
// desktop asks for; data/kestrane.svg is the same picture for the desktop entry.
QIcon ApplicationIcon();
QPixmap DrawApplicationIcon(int size);

}  // namespace kestrane
