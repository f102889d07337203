#include "colour/error_table.h"

#include "colour/map_frame.h"
#include "core/rounding.h"

namespace {

// e/16 below right, a fifth of the rest below left, 5/12 of what remains
// below, the remainder to the right: the four add up to e exactly.
ErrorSplit FloydSteinbergSplit(int error) {
  const int belowRight = static_cast<int>(RoundHalfEvenRatio(error, 16));
  const int rest = error - belowRight;
  const int belowLeft = static_cast<int>(RoundHalfEvenRatio(rest, 5));
  const int remaining = rest - belowLeft;
  const int below = static_cast<int>(RoundHalfEvenRatio(remaining * 5, 12));
  return {static_cast<int8_t>(belowRight), static_cast<int8_t>(belowLeft), static_cast<int8_t>(below),
          static_cast<int8_t>(remaining - below)};
}

// A quarter below left, a quarter below, the rest to the right.
ErrorSplit SierraLiteSplit(int error) {
  const int quarter = static_cast<int>(RoundHalfEvenRatio(error, 4));
  return {0, static_cast<int8_t>(quarter), static_cast<int8_t>(quarter), static_cast<int8_t>(error - 2 * quarter)};
}

}  // namespace

void BuildErrorTable(ErrorTables& tables) {
  const DitherKindCode kind = JobSettings.DitherKind;
  for (int error = -kLargestError; error <= kLargestError; ++error)
    tables.Splits[error + kLargestError] =
        kind == DitherKindCode::SierraLite ? SierraLiteSplit(error) : FloydSteinbergSplit(error);
  tables.Kind = kind;
}

const ErrorSplits& CurrentErrorTable(ErrorTables& tables) {
  if (tables.Kind != JobSettings.DitherKind) BuildErrorTable(tables);
  return tables.Splits;
}

void StartErrorTable(ErrorTables& tables) { BuildErrorTable(tables); }

void ReleaseErrorTable(ErrorTables& tables) {
  tables.Splits.fill({});
  tables.Kind.reset();
}
