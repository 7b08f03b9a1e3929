// kestrane-convert's number and line handling over arbitrary bytes. The first
// byte chooses what the rest is:
//   0: a number text: the fast reading agrees with the general one wherever it
//      takes the text;
//   1: an extended value's ten bytes and a count of decimals: the fixed text
//      written by the common case is the general writer's;
//   2: a blank-separated line and 3: a CSV row, converted to a grid line or
//      refused with a line error (with a decimal comma when the byte's top
//      bit is set).
// The text is copied to a buffer of its own size, so that a read past its end
// is the address sanitizer's to see.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "cli/LineError.h"
#include "cli/PointConverters.h"
#include "kestrane/Errors.h"
#include "platform/FloatEnvironment.h"
#include "platform/NumberText.h"
#include "platform/NumberTextDetail.h"

using namespace kestrane;

namespace {

bool Same(long double a, long double b) {
  return (std::isnan(a) && std::isnan(b)) || (a == b && std::signbit(a) == std::signbit(b));
}

void CheckReading(std::string_view text) {
  long double fast = 42;
  if (!number_text_detail::ReadPlainDecimal(text, fast)) {
    if (fast != 42) std::abort();  // a refusal leaves the value alone
    return;
  }
  long double general;
  try {
    general = ReadNumber(text);
  } catch (const EConvertError&) {
    std::abort();  // the fast reading took what no number is
  }
  if (!Same(fast, general)) std::abort();
}

void CheckWriting(std::string_view bytes) {
  if (bytes.size() < 11) return;
  long double x = 0;
  std::memcpy(&x, bytes.data(), 10);
  const int decimals = static_cast<unsigned char>(bytes[10]) % 20;
  TTextBuffer common, general;
  AppendFixed(common, x, decimals);
  number_text_detail::AppendFixedGeneral(general, x, decimals);
  if (common.View() != general.View()) std::abort();
}

void CheckLine(std::string_view line, bool csv, bool decimalComma) {
  static const TGridPointConverter points([] {
    TGridOptions options;  // WGS84 South
    options.CentralMeridian = 153;
    TGridSettings grid;
    grid.Grid.emplace(options);
    return grid;
  }());
  TRecordSettings record;
  record.Csv = csv;
  record.DecimalComma = decimalComma;
  if (csv && decimalComma) record.Delimiter = ';';
  const TRecordConverters converters(points, record);
  std::string problem;
  const std::string_view header = record.Delimiter == ';' ? "name;lat;lon;height" : "name,lat,lon,height";
  const auto converter = converters.ForInput({header}, problem);
  TTextBuffer out;
  try {
    converter->Convert(line, out);
  } catch (const ELineError&) {
  } catch (const EMathError&) {
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  static const bool ready = (InitFloatEnvironment(), true);
  (void)ready;
  const std::size_t n = size - 1;
  const std::unique_ptr<char[]> copy(new char[n ? n : 1]);
  std::memcpy(copy.get(), data + 1, n);
  const std::string_view text(copy.get(), n);
  switch (data[0] % 4) {
    case 0: CheckReading(text); break;
    case 1: CheckWriting(text); break;
    case 2: CheckLine(text, false, data[0] & 0x80); break;
    default: CheckLine(text, true, data[0] & 0x80); break;
  }
  return 0;
}
