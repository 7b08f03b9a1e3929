#include "ArgumentReader.h"

#include <cctype>

#include "AngleInput.h"
#include "ConvertCommand.h"
#include "kestrane/QuotedInput.h"
#include "kestrane/Errors.h"
#include "kestrane/NumberText.h"

namespace kestrane {

bool TArgumentReader::Next() {
  if (pos_ >= args_.size()) return false;
  const std::string& arg = args_[pos_++];
  inlineValue_.reset();
  isOption_ = false;
  if (!operandsOnly_ && arg == "--") {
    operandsOnly_ = true;
    return Next();
  }
  if (!operandsOnly_ && arg.size() >= 2 && arg[0] == '-' &&
      !(std::isdigit(static_cast<unsigned char>(arg[1])) || arg[1] == '.')) {
    isOption_ = true;
    const std::size_t equals = arg.find('=');
    name_ = arg.substr(0, equals);
    if (equals != std::string::npos) inlineValue_ = arg.substr(equals + 1);
  } else {
    name_ = arg;
  }
  return true;
}

std::string TArgumentReader::Value() {
  if (inlineValue_) return *inlineValue_;
  if (pos_ >= args_.size()) throw EUsageError("option " + name_ + " needs a value");
  return args_[pos_++];
}

void TArgumentReader::NoValue() const {
  if (inlineValue_) throw EUsageError("option " + name_ + " takes no value");
}

long double NumberOption(const std::string& option, const std::string& text) {
  long double value;
  if (!ReadDecimal(text, value))
    throw EUsageError(option + ": " + QuotedInput(text) + " is not a number (the decimal point is \".\")");
  return value;
}

int IntegerOption(const std::string& option, const std::string& text, int low, int high) {
  long value = 0;
  bool valid = !text.empty() && text.size() <= 6;
  for (char c : text) valid = valid && std::isdigit(static_cast<unsigned char>(c));
  if (valid) value = std::stol(text);
  if (!valid || value < low || value > high)
    throw EUsageError(option + ": " + QuotedInput(text) + " is not a whole number from " +
                      std::to_string(low) + " to " + std::to_string(high));
  return static_cast<int>(value);
}

long double CentralMeridianOption(const std::string& option, const std::string& text) {
  try {
    return ReadCoordinate(text, TCoordinateKind::Meridian, {});
  } catch (const EConvertError& e) {
    throw EUsageError(option + ": " + e.what());
  }
}

const std::string& OneOf(const std::optional<std::string>& first, const char* firstName,
                         const std::optional<std::string>& second, const char* secondName,
                         const std::string& command, const char* what) {
  if (first && second)
    throw EUsageError(std::string("give ") + firstName + " or " + secondName + ", not both");
  if (!first && !second)
    throw EUsageError(command + " needs " + what + ": " + firstName + " or " + secondName);
  return first ? *first : *second;
}

}  // namespace kestrane
