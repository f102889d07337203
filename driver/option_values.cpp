// Value texts, lists and the strict and lenient number rules of the options.
#include <string>

#include "core/fatal_error.h"
#include "driver/option_numbers.h"
#include "driver/option_reader.h"

namespace {

constexpr size_t kValueTextLength = 30;  // characters of a switch's value

}  // namespace

// The view points into argument.Text, so it must not be kept once that argument changes;
// ReadArguments reuses one Argument for the whole pass.
std::string_view ValueText(const Argument& argument, size_t switchLength) {
  if (argument.Text.size() <= switchLength) return {};
  return std::string_view(argument.Text).substr(switchLength, kValueTextLength);
}

// With maxFields 2, "1,2,3" gives "1" and "2,3", and ",5" gives an empty field and "5". The result
// holds at least one field, even for empty text.
std::vector<std::string_view> SplitFields(std::string_view text, size_t maxFields, std::string_view separators) {
  std::vector<std::string_view> fields;
  while (fields.size() + 1 < maxFields) {
    size_t separator = text.find_first_of(separators);
    if (separator == std::string_view::npos) break;
    fields.push_back(text.substr(0, separator));
    text.remove_prefix(separator + 1);
  }
  fields.push_back(text);
  return fields;
}

void IllegalParameter(const Argument& argument) {
  FatalError("Illegal parameter: \"" + argument.Text + "\".");
}

// Empty text fails as well, and the message quotes the whole argument, not just the bad field.
int32_t StrictInteger(const Argument& argument, std::string_view text) {
  int32_t value = 0;
  if (ConvertInteger(text, value) != 0) IllegalParameter(argument);
  return value;
}

double StrictReal(const Argument& argument, std::string_view text) {
  double value = 0.0;
  if (ConvertReal(text, value) != 0) IllegalParameter(argument);
  return value;
}

// There is no partial result: "12x" gives the fallback, not 12, and so does empty text.
int32_t LenientInteger(std::string_view text, int32_t fallback) {
  int32_t value = 0;
  return ConvertInteger(text, value) == 0 ? value : fallback;
}

double LenientReal(std::string_view text, double fallback) {
  double value = 0.0;
  return ConvertReal(text, value) == 0 ? value : fallback;
}
