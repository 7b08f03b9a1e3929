#pragma once
// Reading an angle that the user pastes into an angle field, in any of the
// forms people write angles in (as kestrane-convert reads them on its command
// line): signed decimal degrees ("-33.6618513917"), or degrees, minutes and
// seconds marked with their symbols ("33°39'42.665\"S", "33d39m42.665s S",
// with the look-alikes ° º ˚ ′ ’ ‘ ″ ” “ '' of other keyboards and fonts), apart
// by colons ("33:39:42.665S") or by blanks ("33 39 42.665 S"), with a sign
// first ("+", "-" or the minus sign U+2212) or a hemisphere letter (N, S, E, W,
// either case) first or last; blanks around and between the parts are
// ignored. Each form is read exactly as the field reads its own text. No Qt.

#include <optional>
#include <string_view>

#include "kestrane/AngleMask.h"

namespace kestrane {

// The angle (decimal degrees) that `utf8` stands for, in a field of layout
// `mask`: nullopt for a text that is no angle, and for one whose hemisphere
// letter is of the other axis (E or W in a latitude's layout, N or S in a
// longitude's).
std::optional<long double> ReadPastedAngle(std::string_view utf8, TAngleMask mask);

}  // namespace kestrane
