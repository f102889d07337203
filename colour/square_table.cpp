/*
 * Computes SquareTable at compile time; BuildSquareTable writes the same values again.
 */
#include "colour/square_table.h"

namespace {

constexpr std::array<int32_t, 2 * kSquareTableReach + 1> MakeSquares() {
  std::array<int32_t, 2 * kSquareTableReach + 1> squares{};
  // The offset keeps indices non-negative: -255 lands at 0, 255 at 510.
  for (int d = -kSquareTableReach; d <= kSquareTableReach; ++d) squares[d + kSquareTableReach] = d * d;
  return squares;
}

}  // namespace

constinit std::array<int32_t, 2 * kSquareTableReach + 1> SquareTable = MakeSquares();

void BuildSquareTable() { SquareTable = MakeSquares(); }
