#include "kestrane/AngleText.h"

#include <algorithm>
#include <cmath>

#include "kestrane/Errors.h"
#include "platform/Latin1.h"
#include "platform/NumberText.h"

namespace kestrane {
namespace {

constexpr char kMinuteSign = '\'';
constexpr char kSecondSign = '"';

long double Int(long double x) { return std::trunc(x); }
long double Frac(long double x) { return x - std::trunc(x); }  // exact

std::string PadLeft(std::string text, std::size_t width) {
  if (text.size() < width) text.insert(0, width - text.size(), '0');
  return text;
}

// The width of the last component: two whole digits, "." and the decimals.
std::size_t LastComponentWidth(int pods) { return pods != 0 ? std::size_t(pods) + 3 : 2; }

// The total of seconds x * 60 * 60, rounded to pods decimals and 14 significant
// digits by writing and reading it, then reduced to whole turns.
long double RoundedReducedSeconds(long double x, int pods) {
  const long double t = x * 60 * 60;
  return ReduceToWholeTurns(ReadNumber(FixedPointText(t, pods)));
}

bool IsKnown(TAngleMask mask) { return mask > amNone && mask < kAngleMaskCount; }

}  // namespace

TDMSTexts DegreesToDMS(long double x, int pods) {
  pods = EffectiveAnglePods(pods);
  const long double s = RoundedReducedSeconds(x, pods);
  const long double q = s / 60 / 60;     // signed degrees
  const long double m = Frac(q) * 60;    // signed minutes
  const long double f = Frac(m) * 60;    // signed seconds
  TDMSTexts texts{PadLeft(WholeNumberText(std::fabs(Int(q))), 3),
                  PadLeft(WholeNumberText(std::fabs(Int(m))), 2),
                  FixedPointText(std::fabs(f), pods)};
  if (Int(ReadNumber(texts.Seconds)) == 60) {
    // The seconds rounded up to a full minute.
    long double minutes = ReadNumber(texts.Minutes) + 1;
    if (minutes == 60) {
      minutes = 0;
      long double degrees = ReadNumber(texts.Degrees) + 1;
      if (degrees == 360) degrees = 0;
      texts.Degrees = PadLeft(WholeNumberText(degrees), 3);
    }
    texts.Minutes = PadLeft(WholeNumberText(minutes), 2);
    texts.Seconds = FixedPointText(0, pods);
  }
  texts.Seconds = PadLeft(std::move(texts.Seconds), LastComponentWidth(pods));
  return texts;
}

TDMTexts DegreesToDM(long double x, int pods) {
  pods = EffectiveAnglePods(pods);
  const long double s = RoundedReducedSeconds(x, pods);
  const long double q = s / 60 / 60;
  const long double m = Frac(q) * 60;
  TDMTexts texts{PadLeft(WholeNumberText(Int(std::fabs(q))), 3),
                 FixedPointText(std::fabs(m), pods)};
  if (Int(ReadNumber(texts.Minutes)) == 60) {
    // The minutes rounded up to a full degree.
    long double degrees = ReadNumber(texts.Degrees) + 1;
    if (degrees == 360) degrees = 0;
    texts.Degrees = PadLeft(WholeNumberText(degrees), 3);
    texts.Minutes = FixedPointText(0, pods);
  }
  texts.Minutes = PadLeft(std::move(texts.Minutes), LastComponentWidth(pods));
  return texts;
}

long double DMSToDegrees(long double d, long double m, long double s, int pods) {
  pods = EffectiveAnglePods(pods);
  const long double t = (std::fabs(d) * 60 * 60 + std::fabs(m) * 60) + std::fabs(s);
  long double r = ReadNumber(FixedPointText(t, pods));
  if (std::signbit(d)) r = -r;  // a negative zero of degrees counts as negative
  return r / 60 / 60;
}

long double DMToDegrees(long double d, long double m, int pods) {
  // Adding no seconds leaves the total exactly as it was.
  return DMSToDegrees(d, m, 0, pods);
}

std::string DegText(long double x, int pods) {
  pods = EffectiveAnglePods(pods);
  std::string text = FixedPointText(std::fabs(x), pods);
  if (text.find('E') == std::string::npos) {
    // At least three whole digits.
    const std::size_t whole = std::min(text.find('.'), text.size());
    if (whole < 3) text.insert(0, 3 - whole, '0');
  }
  text += kDegreeSign;
  return text;
}

std::optional<std::string> AngleToText(long double value, TAngleMask mask, int pods) {
  if (!IsKnown(mask)) return std::nullopt;
  const bool negative = value < 0;  // a negative zero counts as 0
  std::string text;
  if (IsSignFormat(mask)) text += negative ? '-' : '+';

  if (IsDEGFormat(mask)) return text + DegText(value, pods);
  std::string degrees;
  if (IsDMSFormat(mask)) {
    TDMSTexts c = DegreesToDMS(value, pods);
    degrees = std::move(c.Degrees);
    text.append(IsLatFormat(mask) ? degrees.substr(1) : degrees);
    text.append(1, kDegreeSign).append(c.Minutes).append(1, kMinuteSign);
    text.append(c.Seconds).append(1, kSecondSign);
  } else {
    TDMTexts c = DegreesToDM(value, pods);
    degrees = std::move(c.Degrees);
    text.append(IsLatFormat(mask) ? degrees.substr(1) : degrees);
    text.append(1, kDegreeSign).append(c.Minutes).append(1, kMinuteSign);
  }
  if (IsLatFormat(mask)) text += negative ? 'S' : 'N';
  if (IsLongFormat(mask)) text += negative ? 'W' : 'E';
  return text;
}

std::optional<long double> TextToAngle(std::string_view text, TAngleMask mask, int pods) {
  if (!IsKnown(mask)) return std::nullopt;
  std::string s(text);
  std::replace(s.begin(), s.end(), ' ', '0');  // an unfilled position reads as 0

  // The components stand before the first degree sign, between it and the first
  // minute sign, and between that and the first second sign; a missing sign or
  // signs out of order leave a component empty.
  constexpr auto npos = std::string::npos;
  const std::size_t p1 = s.find(kDegreeSign);
  const std::size_t p2 = s.find(kMinuteSign);
  const std::size_t p3 = s.find(kSecondSign);
  const std::string_view all(s);
  const std::string_view degrees = p1 != npos ? all.substr(0, p1) : std::string_view{};
  const std::string_view minutes =
      p1 != npos && p2 != npos && p2 > p1 ? all.substr(p1 + 1, p2 - p1 - 1) : std::string_view{};
  const std::string_view seconds =
      p2 != npos && p3 != npos && p3 > p2 ? all.substr(p2 + 1, p3 - p2 - 1) : std::string_view{};

  try {
    // A sign with a hemisphere letter says the hemisphere twice, and readers
    // differ on what "-33°S" means (south, or north as minus south): neither
    // is guessed.
    const bool signed_ = !degrees.empty() && (degrees.front() == '-' || degrees.front() == '+');
    if (signed_ && !s.empty() && std::string_view("NSEW").find(s.back()) != std::string_view::npos)
      throw EConvertError("the text has both a sign and a hemisphere letter");
    long double d = ReadNumber(degrees);
    if (IsDEGFormat(mask)) return d;  // as read: no rounding, no reduction
    // Minutes and seconds below 60: a text with more is a mistyped angle or
    // not one at all (two numbers run together), never its sum.
    const long double m = ReadNumber(minutes);
    if (!(std::fabs(m) < 60)) throw EConvertError("minutes " + std::string(minutes) + " are 60 or more");
    const long double sec = IsDMSFormat(mask) ? ReadNumber(seconds) : 0;
    if (!(std::fabs(sec) < 60)) throw EConvertError("seconds " + std::string(seconds) + " are 60 or more");
    if ((IsLatFormat(mask) || IsLongFormat(mask)) && !s.empty() &&
        (s.back() == 'S' || s.back() == 'W')) {
      d = -d;
    }
    return IsDMSFormat(mask) ? DMSToDegrees(d, m, sec, pods) : DMToDegrees(d, m, pods);
  } catch (const EConvertError& e) {
    throw EConvertError(std::string(e.what()) + " in the angle text '" + std::string(text) + "'");
  }
}

}  // namespace kestrane
