#pragma once
// kestrane-convert's arguments: the walk over them, and the reading of an
// option's value. Each refusal is an EUsageError that names the option and
// quotes the text given.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace kestrane {

// Walks the arguments, splitting "--name=value" and taking values from the next
// argument otherwise. An argument that starts with "-" followed by a digit or "."
// is an operand (a negative angle), as is everything after "--".
class TArgumentReader {
public:
  explicit TArgumentReader(const std::vector<std::string>& args) : args_(args) {}

  // To the next argument; false after the last.
  bool Next();
  bool IsOption() const { return isOption_; }
  const std::string& Name() const { return name_; }  // the option, or the operand itself
  // The option's value: after "=", or the next argument.
  std::string Value();
  // Refuses a value after "=" for an option that takes none.
  void NoValue() const;

private:
  const std::vector<std::string>& args_;
  std::size_t pos_ = 0;
  bool operandsOnly_ = false;
  bool isOption_ = false;
  std::string name_;
  std::optional<std::string> inlineValue_;
};

// A number ("." its decimal point, as in every option).
long double NumberOption(const std::string& option, const std::string& text);

// A whole number from low to high.
int IntegerOption(const std::string& option, const std::string& text, int low, int high);

// A central meridian: an angle, with E or W if any hemisphere.
long double CentralMeridianOption(const std::string& option, const std::string& text);

// One of two options that name the same thing: exactly one must be given
// ("give --cm ANGLE or --zone N, not both"; "grid needs the central meridian:
// --cm ANGLE or --zone N"). The names carry their value's placeholder.
const std::string& OneOf(const std::optional<std::string>& first, const char* firstName,
                         const std::optional<std::string>& second, const char* secondName,
                         const std::string& command, const char* what);

}  // namespace kestrane
