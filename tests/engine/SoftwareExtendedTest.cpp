// The software extended real against the x87 unit: every operation on millions of operands must
// give the same 80 bits. Random operands seldom land where rounding is hard, so most are drawn on
// purpose near those places: ties in the last place, cancellation, the edges of the double and the
// extended range, subnormals, signed zeros, infinities and NaNs, halves for the integer rounding.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "engine/Extended.h"
#include "engine/ExtendedX87.h"
#include "engine/SoftwareExtended.h"
#include "plot/PlotRun.h"

namespace kestrune {
namespace {

using THard = TX87Extended;
using TSoft = TSoftwareExtended;

constexpr std::uint64_t TopBit = std::uint64_t(1) << 63;
constexpr int Rounds = 500'000;

TSoft Soft(THard value) {
  return TSoft::FromBits(value.SignExponentBits(), value.SignificandBits());
}
[[maybe_unused]] TSoft Soft(TSoft value) { return value; }

std::string Hex(std::uint64_t value) {
  char text[20];
  return std::string(text, std::to_chars(text, text + sizeof text, value, 16).ptr);
}

template <class T>
std::string Bits(T value) {
  return Hex(value.SignExponentBits()) + ":" + Hex(value.SignificandBits());
}

bool SameBits(THard hard, TSoft soft) {
  return hard.SignExponentBits() == soft.SignExponentBits() &&
         hard.SignificandBits() == soft.SignificandBits();
}

// The unit's quotient of anything by zero, which C++ leaves undefined and the sanitizer build
// reports; the engine itself never divides by zero (Divide faults first).
__attribute__((no_sanitize("float-divide-by-zero"))) THard HardDivide(THard a, THard b) {
  return static_cast<long double>(a) / static_cast<long double>(b);
}

std::uint64_t DoubleBits(double value) {
  std::uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}

// Operands for the x87 unit, with the same bits given to the software type. Each is drawn from one
// of several kinds, its significand from one of several patterns.
class TOperands {
 public:
  explicit TOperands(std::uint64_t seed) : random_(seed) {}

  std::uint64_t Bits() { return random_(); }
  int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
  bool Coin() { return random_() & 1; }

  // A significand with its top bit set whose low bits make rounding hard: few bits (exact
  // products and quotients), a run of ones, or one bit followed by zeros (a tie once shifted).
  std::uint64_t Significand() {
    std::uint64_t significand = Bits() | TopBit;
    const int low = Between(0, 63);
    switch (Between(0, 4)) {
      case 0:
        return significand;
      case 1:
        return significand & ~((std::uint64_t(1) << low) - 1);
      case 2:
        return significand | ((std::uint64_t(1) << low) - 1);
      case 3:
        return (significand & ~((std::uint64_t(2) << low) - 1)) | (std::uint64_t(1) << low) |
               TopBit;
      default: {  // a short one, of a small integer
        const int length = Between(1, 32);
        return ((Bits() >> (64 - length)) | (std::uint64_t(1) << (length - 1))) << (64 - length);
      }
    }
  }

  THard Normal(int exponent) {
    return THard::FromBits(std::uint16_t((Coin() ? 0x8000 : 0) | (exponent + 16383)),
                           Significand());
  }

  THard Subnormal() { return THard::FromBits(Coin() ? 0x8000 : 0, Bits() >> Between(1, 63)); }

  THard Special() {
    const std::uint16_t sign = Coin() ? 0x8000 : 0;
    switch (Between(0, 6)) {
      case 0:
        return THard::FromBits(sign, 0);
      case 1:
        return THard::FromBits(sign | 0x7FFF, TopBit);
      case 2:  // quiet NaN
        return THard::FromBits(sign | 0x7FFF, TopBit | (std::uint64_t(1) << 62) | Bits() >> 2);
      case 3:  // signaling NaN
        return THard::FromBits(sign | 0x7FFF, TopBit | ((Bits() >> 2) | 1));
      case 4:
        return THard::FromBits(sign | 0x7FFE, ~std::uint64_t(0));
      case 5:
        return THard::FromBits(sign | 1, TopBit);
      default:
        return THard::FromBits(sign, 1);
    }
  }

  // Exponents where something changes: the ends of the extended and the double range (normal and
  // subnormal), around 1, and where integers stop having fractions.
  int EdgeExponent() {
    static constexpr std::array edges = {-16382, -16381, -16320, 16382, 16383, -1022, -1023,
                                         -1074,  -1075,  -1076,  1023,  1024,  -1,    0,
                                         31,     62,     63,     64,    -8192, 8191};
    return edges[Between(0, int(edges.size()) - 1)] + Between(-2, 2);
  }

  THard Any() {
    switch (Between(0, 9)) {
      case 0:
        return Normal(Between(-16382, 16383));
      case 1:
      case 2:
        return Normal(Between(-1100, 1100));
      case 3:
      case 4:
        return Normal(Between(-70, 70));
      case 5:
      case 6:
        return Normal(std::clamp(EdgeExponent(), -16382, 16383));
      case 7:
        return Subnormal();
      case 8:
        return Special();
      default:
        return Normal(Between(-8, 8));
    }
  }

  // A second operand near the first: within a few binades (or just beyond its last place), its
  // negative give or take a few units in the last place (cancellation), or exactly half a unit
  // in its last place (a tie).
  THard Partner(THard a) {
    const int exponent = (a.SignExponentBits() & 0x7FFF) - 16383;
    if ((a.SignExponentBits() & 0x7FFF) == 0x7FFF || (a.SignExponentBits() & 0x7FFF) == 0)
      return Any();
    const std::uint16_t sign = a.SignExponentBits() & 0x8000;
    switch (Between(0, 5)) {
      case 0:
        return Any();
      case 1: {
        static constexpr std::array distances = {0, 1, 2, 3, 62, 63, 64, 65, 66, 127, 128};
        const int distance = distances[Between(0, int(distances.size()) - 1)];
        return Normal(std::clamp(exponent + (Coin() ? distance : -distance), -16382, 16383));
      }
      case 2: {
        const std::uint64_t significand = a.SignificandBits() + Between(-3, 3);
        return THard::FromBits(a.SignExponentBits() ^ 0x8000,
                               significand & TopBit ? significand : a.SignificandBits());
      }
      case 3: {  // half a unit in the last place, with either sign, or just around it
        const int half = exponent - 64;
        if (half < -16382) return Subnormal();
        const std::uint64_t significand = TopBit + (Coin() ? 0 : Between(-1, 1));
        return THard::FromBits((Coin() ? sign : sign ^ 0x8000) | (half + 16383),
                               significand & TopBit ? significand : TopBit);
      }
      default:
        return Normal(std::clamp(exponent + Between(-3, 3), -16382, 16383));
    }
  }

 private:
  std::mt19937_64 random_;
};

// Runs `check` on `Rounds` operands and reports the first few that differ.
template <class TCheck>
void ForOperands(std::uint64_t seed, TCheck check) {
  TOperands operands(seed);
  int failures = 0;
  for (int i = 0; i < Rounds && failures < 5; ++i) {
    const std::string failure = check(operands);
    if (!failure.empty()) {
      ADD_FAILURE() << failure << " (seed " << seed << ", round " << i << ")";
      ++failures;
    }
  }
}

std::string Unary(const std::string& operation, THard hard, TSoft soft) {
  if (SameBits(hard, soft)) return {};
  return operation + ": x87 " + Bits(hard) + ", software " + Bits(soft);
}

std::string Binary(const char* name, THard a, THard b, THard hard, TSoft soft) {
  if (SameBits(hard, soft)) return {};
  return Bits(a) + " " + name + " " + Bits(b) + ": x87 " + Bits(hard) + ", software " + Bits(soft);
}

struct TBinaryRow {
  const char* name;
  std::uint64_t seed;
  std::function<THard(THard, THard)> hard;
  std::function<TSoft(TSoft, TSoft)> soft;
};

void PrintTo(const TBinaryRow& row, std::ostream* out) { *out << row.name; }

class SoftwareExtendedBinary : public testing::TestWithParam<TBinaryRow> {};

TEST_P(SoftwareExtendedBinary, GivesTheBitsOfTheX87Unit) {
  const TBinaryRow& row = GetParam();
  ForOperands(row.seed, [&](TOperands& operands) {
    const THard a = operands.Any();
    const THard b = operands.Coin() ? operands.Partner(a) : operands.Any();
    const auto [x, y] = operands.Coin() ? std::pair(a, b) : std::pair(b, a);
    return Binary(row.name, x, y, row.hard(x, y), row.soft(Soft(x), Soft(y)));
  });
}

INSTANTIATE_TEST_SUITE_P(
    Operations, SoftwareExtendedBinary,
    testing::Values(TBinaryRow{"Plus", 1, std::plus<THard>{}, std::plus<TSoft>{}},
                    TBinaryRow{"Minus", 2, std::minus<THard>{}, std::minus<TSoft>{}},
                    TBinaryRow{"Times", 3, std::multiplies<THard>{}, std::multiplies<TSoft>{}},
                    TBinaryRow{"DividedBy", 4, HardDivide, std::divides<TSoft>{}}),
    [](const testing::TestParamInfo<TBinaryRow>& info) { return info.param.name; });

// Products and quotients that are exact, or nearly, are where division and multiplication
// round at a tie; a random pair almost never is one.
TEST(SoftwareExtended, DividesAndMultipliesNearExactResults) {
  ForOperands(11, [](TOperands& operands) {
    const THard b = operands.Any(), c = operands.Any();
    const THard product = b * c;
    const std::uint64_t nearby = product.SignificandBits() + operands.Between(-1, 1);
    const bool finite = (product.SignExponentBits() & 0x7FFF) != 0x7FFF;
    const THard a =
        finite && (nearby & TopBit) ? THard::FromBits(product.SignExponentBits(), nearby) : product;
    std::string failure = Binary("/", a, b, HardDivide(a, b), Soft(a) / Soft(b));
    if (failure.empty()) failure = Binary("*", a, c, a * c, Soft(a) * Soft(c));
    return failure;
  });
}

// The borders of the inline arithmetic for normal operands: an addend shifted by 63 bits (the
// farthest it takes) and by 64 (the general code's), at a tie and off it; a product or
// a sum that rounds up into the next power of two at the top of the range (an infinity) and at
// the bottom (out of the subnormals); results just inside and outside the normal range; and a
// zero times or plus a normal value.
TEST(SoftwareExtended, GivesTheX87BitsAtTheBordersOfTheNormalFastPath) {
  const std::uint64_t ones = ~std::uint64_t(0);
  struct TRow {
    const char* name;
    THard a, b;
  };
  const auto value = [](std::uint16_t signExponent, std::uint64_t significand) {
    return THard::FromBits(signExponent, significand);
  };
  const TRow rows[] = {
      {"shift 63, bits far below the last place", value(0x3FFF, TopBit),
       value(0x3FFF - 63, TopBit | 1)},
      {"shift 63, subtracted", value(0x3FFF, TopBit | 1), value(0xBFFF - 63, ones)},
      {"shift 64, a tie to even", value(0x3FFF, TopBit | 1), value(0x3FFF - 64, TopBit)},
      {"shift 64, a tie kept even", value(0x3FFF, TopBit | 2), value(0x3FFF - 64, TopBit)},
      {"shift 64, above a tie", value(0x3FFF, TopBit), value(0x3FFF - 64, ones)},
      {"shift 64, cancelling", value(0x3FFF, TopBit), value(0xBFFF - 64, TopBit | 1)},
      {"cancelling to the smallest normal", value(2, TopBit), value(0x8001, TopBit | 1)},
      {"cancelling below the normals", value(2, TopBit | 2), value(0x8002, TopBit | 1)},
      {"summing into the infinity", value(0x7FFE, ones), value(0x7FFE - 64, ones)},
      {"the largest plus a tie", value(0x7FFE, ones), value(0x7FFE - 64, TopBit)},
      {"exact zero difference", value(0x4000, TopBit | 5), value(0xC000, TopBit | 5)},
      {"cancelling all but the last bit", value(0x3FFF, TopBit | 1), value(0xBFFF, TopBit)},
      {"cancelling at shift 1 to a bit below", value(0x4000, TopBit), value(0xBFFF, ones)},
      {"cancelling to the top 64 bits' last", value(0x3FFF, TopBit | 2), value(0xBFFF, TopBit)},
      {"cancelling at shift 1 to two bits", value(0x4000, TopBit | 1), value(0xBFFF, ones)},
      {"like signs carrying into the next exponent", value(0x3FFF, ones), value(0x3FFF, ones)},
      {"like signs, a tie once carried", value(0xBFFF, TopBit | 1), value(0xBFFF, TopBit)},
      {"like signs, a tie kept even once carried", value(0x3FFF, TopBit | 3),
       value(0x3FFF, TopBit)},
      {"like signs rounding up to the next power of two", value(0x3FFF, ones),
       value(0x3FFF - 64, TopBit | 1)},
      {"like signs, shift 63 without a carry", value(0x3FFF, TopBit), value(0x3FFF - 63, ones)},
      {"like signs into the infinity by the carry", value(0x7FFE, TopBit), value(0x7FFE, TopBit)},
      {"zero and a normal", value(0x8000, 0), value(0x3FFF, TopBit | 3)},
      {"a normal and zero", value(0xBFFF, TopBit | 3), value(0, 0)},
  };
  const TRow products[] = {
      {"into the infinity by rounding", value(0x3FFF + 8191, ones), value(0x3FFF + 8192, ones)},
      {"just below the infinity", value(0x3FFF + 8191, TopBit), value(0x3FFF + 8192, ones)},
      {"out of the subnormals by rounding", value(1, ones), value(0x3FFE, ones)},
      {"to the smallest normal", value(1, TopBit), value(0x3FFF, TopBit)},
      {"just below the normals", value(1, TopBit), value(0x3FFE, ones)},
      {"ties at the last bit", value(0x3FFF, TopBit | 3), value(0x4000, TopBit | (TopBit >> 1))},
      {"zero times a normal", value(0x8000, 0), value(0x3FFF, TopBit | 3)},
      {"a normal times zero", value(0x3FFF, TopBit | 3), value(0x8000, 0)},
  };
  for (const TRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Binary("+", row.a, row.b, row.a + row.b, Soft(row.a) + Soft(row.b)), "");
    EXPECT_EQ(Binary("-", row.a, row.b, row.a - row.b, Soft(row.a) - Soft(row.b)), "");
    EXPECT_EQ(Binary("+", row.b, row.a, row.b + row.a, Soft(row.b) + Soft(row.a)), "");
  }
  for (const TRow& row : products) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(Binary("*", row.a, row.b, row.a * row.b, Soft(row.a) * Soft(row.b)), "");
  }
}

// The product WebAssembly builds from 32-bit halves, here against the compiler's own.
TEST(SoftwareExtended, MultipliesInHalvesAsIn128Bits) {
  using software_extended::ProductOfHalves;
  using software_extended::TWide;
  const std::uint64_t ones = ~std::uint64_t(0);
  for (const auto& [a, b] :
       {std::pair{ones, ones}, std::pair{TopBit, TopBit}, std::pair{ones, std::uint64_t(1)},
        std::pair{TopBit | 0xFFFFFFFF, ones},
        std::pair{std::uint64_t(0xFFFFFFFF), std::uint64_t(0xFFFFFFFF)}})
    EXPECT_TRUE(ProductOfHalves(a, b) == TWide(a) * b) << Hex(a) << " * " << Hex(b);
  TOperands operands(12);
  for (int i = 0; i < Rounds; ++i) {
    const std::uint64_t a = operands.Significand(), b = operands.Bits();
    ASSERT_TRUE(ProductOfHalves(a, b) == TWide(a) * b) << Hex(a) << " * " << Hex(b);
  }
}

// Every pairing of NaNs: quiet and signaling, with equal and different significands and signs,
// in both orders, and a NaN with a number.
TEST(SoftwareExtended, PropagatesNaNsAsTheX87Unit) {
  std::vector<THard> values = {THard(1.5), THard(-0.0), std::numeric_limits<THard>::infinity()};
  for (const std::uint16_t sign : {0, 0x8000})
    for (const std::uint64_t significand :
         {TopBit | (TopBit >> 1), TopBit | (TopBit >> 1) | 5, TopBit | 3, TopBit | 5})
      values.push_back(THard::FromBits(sign | 0x7FFF, significand));
  const std::array<TBinaryRow, 4> operations = {
      TBinaryRow{"+", 0, std::plus<THard>{}, std::plus<TSoft>{}},
      TBinaryRow{"-", 0, std::minus<THard>{}, std::minus<TSoft>{}},
      TBinaryRow{"*", 0, std::multiplies<THard>{}, std::multiplies<TSoft>{}},
      TBinaryRow{"/", 0, HardDivide, std::divides<TSoft>{}}};
  for (const TBinaryRow& operation : operations)
    for (const THard a : values)
      for (const THard b : values) {
        const std::string failure =
            Binary(operation.name, a, b, operation.hard(a, b), operation.soft(Soft(a), Soft(b)));
        EXPECT_TRUE(failure.empty()) << failure;
      }
}

TEST(SoftwareExtended, ComparesAsTheX87Unit) {
  ForOperands(12, [](TOperands& operands) -> std::string {
    const THard a = operands.Any();
    const THard b = operands.Coin() ? operands.Partner(a) : operands.Coin() ? a : -a;
    const TSoft x = Soft(a), y = Soft(b);
    const std::array hard = {a == b, a<b, a <= b, a> b, a >= b};
    const std::array soft = {x == y, x<y, x <= y, x> y, x >= y};
    if (hard == soft) return {};
    return "comparing " + Bits(a) + " with " + Bits(b);
  });
}

TEST(SoftwareExtended, TakesSquareRootsAndNegatesAsTheX87Unit) {
  ForOperands(13, [](TOperands& operands) {
    THard a = operands.Any();
    if (operands.Coin()) a = a * a;  // an exact square, or the rounding of one
    std::string failure = Unary("Sqrt(" + Bits(a) + ")", Sqrt(a), Sqrt(Soft(a)));
    if (failure.empty()) failure = Unary("-(" + Bits(a) + ")", -a, -Soft(a));
    return failure;
  });
}

// The store of a double rounds the 64-bit significand once to 53 bits, fewer below the normal
// range. The hard ones sit at or next to a tie between two doubles, or at the edges of the range.
TEST(SoftwareExtended, ConvertsToDoubleAsTheX87Unit) {
  ForOperands(14, [](TOperands& operands) -> std::string {
    THard a = operands.Any();
    if (operands.Coin()) {
      const int exponent = operands.Coin()   ? operands.Between(-1080, -1018)
                           : operands.Coin() ? operands.Between(1020, 1025)
                                             : operands.Between(-4, 4);
      // The 53 bits a normal double keeps, then a tie, or one unit above or below it.
      const std::uint64_t significand = ((operands.Bits() | TopBit) & ~std::uint64_t(0x7FF)) |
                                        (std::uint64_t(0x400 + operands.Between(-1, 1)) & 0x7FF);
      a = THard::FromBits(std::uint16_t((operands.Coin() ? 0x8000 : 0) | (exponent + 16383)),
                          operands.Coin() ? significand : significand | 0x7FF);
    }
    const double hard = static_cast<double>(a), soft = static_cast<double>(Soft(a));
    if (DoubleBits(hard) == DoubleBits(soft)) return {};
    return "double(" + Bits(a) + "): x87 " + Hex(DoubleBits(hard)) + ", software " +
           Hex(DoubleBits(soft));
  });
}

// The engine's products of a value and a double take the double's bits directly: every kind of
// double (a partner of the value rounded to double, or any bits) against the x87 unit's product
// with the double converted.
TEST(SoftwareExtended, MultipliesByADoubleAsByTheDoubleConverted) {
  ForOperands(18, [](TOperands& operands) {
    const THard a = operands.Any();
    double b;
    if (operands.Coin()) {
      b = static_cast<double>(operands.Coin() ? operands.Partner(a) : operands.Any());
    } else {
      const std::uint64_t bits = operands.Bits();
      std::memcpy(&b, &bits, sizeof b);
    }
    return Binary("* double", a, THard(b), a * THard(b), Soft(a) * b);
  });
}

// The chains the engine forms from stored doubles in one piece (u = Ux x + Uy y + Uz z, the column
// ScaleX u + OffsetX, the row OffsetY - ScaleY v) against the x87 unit's products and sums: doubles
// of every kind (signed zeros, subnormals, the ends of the range, infinities, NaNs, any bits), and
// products that cancel exactly, to a few bits, or against the third product; each with its shared
// factors as doubles and taken apart beforehand.
TEST(SoftwareExtended, FormsChainsOfProductsOfDoublesAsTheX87Unit) {
  ForOperands(19, [](TOperands& operands) -> std::string {
    const auto any = [&]() -> double {
      switch (operands.Between(0, 5)) {
        case 0: {
          const std::uint64_t bits = operands.Bits();
          double value;
          std::memcpy(&value, &bits, sizeof value);
          return value;
        }
        case 1:
          return operands.Coin() ? -0.0 : 0.0;
        default:
          return static_cast<double>(operands.Any());
      }
    };
    std::array<double, 6> d;
    for (double& value : d) value = any();
    switch (operands.Between(0, 4)) {
      case 0:  // a1 b1 + a2 b2 = 0 exactly
        d[2] = -d[0], d[3] = d[1];
        break;
      case 1:  // a1 b1 + a2 b2 a few units in the last place
        d[2] = -std::nextafter(d[0], operands.Coin() ? 0.0 : d[0] * 2), d[3] = d[1];
        break;
      case 2:  // the third product against the first
        d[4] = operands.Coin() ? -d[0] : std::nextafter(-d[0], 0.0), d[5] = d[1];
        break;
      case 3:  // addends far apart, and near the double range's ends
        d[2] = std::ldexp(d[0], operands.Between(-130, 130)),
        d[3] = static_cast<double>(operands.Partner(THard(d[1])));
        break;
      default:
        break;
    }
    const THard sum = THard(d[0]) * d[1] + THard(d[2]) * d[3] + THard(d[4]) * d[5];
    const TSoft softSum = TSoft::SumOfProducts(d[0], d[1], d[2], d[3], d[4], d[5]);
    const THard plus = THard(d[0]) * d[1] + d[2];
    const TSoft softPlus = TSoft::ProductPlus(d[0], d[1], d[2]);
    const THard minus = THard(d[2]) - THard(d[0]) * d[1];
    const TSoft softMinus = TSoft::MinusProduct(d[2], d[0], d[1]);
    // Where two NaNs of one significand meet, the x87 unit gives the one the compiled code holds
    // in ST(0), and so its sign: fsub or fsubr is the compiler's choice (the sanitizer build
    // makes the other), and either sign is the x87's.
    std::vector<std::uint64_t> nans;
    for (double value : d)
      if (std::isnan(value))
        nans.push_back((DoubleBits(value) & 0x000FFFFFFFFFFFFF) | 0x0008000000000000);
    std::sort(nans.begin(), nans.end());
    const bool nanTie = std::adjacent_find(nans.begin(), nans.end()) != nans.end();
    const auto sameBits = [nanTie](THard hard, TSoft soft) {
      if (SameBits(hard, soft)) return true;
      const bool hardNaN =
          (hard.SignExponentBits() & 0x7FFF) == 0x7FFF && (hard.SignificandBits() << 1) != 0;
      return nanTie && hardNaN && hard.SignificandBits() == soft.SignificandBits() &&
             (hard.SignExponentBits() & 0x7FFF) == (soft.SignExponentBits() & 0x7FFF);
    };
    // The same with the shared factors taken apart first, as a polyline takes them.
    using TFactor = TSoft::TFactor;
    const TSoft factorSum =
        TSoft::SumOfProducts(TFactor(d[0]), d[1], TFactor(d[2]), d[3], TFactor(d[4]), d[5]);
    const TSoft factorPlus = TSoft::ProductPlus(TFactor(d[0]), d[1], TFactor(d[2]));
    const TSoft factorMinus = TSoft::MinusProduct(TFactor(d[2]), TFactor(d[0]), d[1]);
    std::string operandsText;
    for (double value : d) operandsText += Hex(DoubleBits(value)) + " ";
    if (!sameBits(sum, factorSum) || !sameBits(plus, factorPlus) || !sameBits(minus, factorMinus))
      return "a chain of factors taken apart, of " + operandsText + ": x87 " + Bits(sum) + " " +
             Bits(plus) + " " + Bits(minus) + ", software " + Bits(factorSum) + " " +
             Bits(factorPlus) + " " + Bits(factorMinus);
    if (!sameBits(sum, softSum))
      return "a1 b1 + a2 b2 + a3 b3 of " + operandsText + ": x87 " + Bits(sum) + ", software " +
             Bits(softSum);
    if (!sameBits(plus, softPlus))
      return "a b + c of " + operandsText + ": x87 " + Bits(plus) + ", software " + Bits(softPlus);
    if (!sameBits(minus, softMinus))
      return "c - a b of " + operandsText + ": x87 " + Bits(minus) + ", software " +
             Bits(softMinus);
    return {};
  });
}

TEST(SoftwareExtended, ConvertsFromDoubleAndIntegersExactly) {
  ForOperands(15, [](TOperands& operands) {
    std::uint64_t bits = operands.Bits();
    if (operands.Coin()) bits &= 0x800FFFFFFFFFFFFF | (operands.Coin() ? 0 : 0x7FF0000000000000);
    double value;
    std::memcpy(&value, &bits, sizeof value);
    std::string failure = Unary("from double " + Hex(bits), THard(value), TSoft(value));
    if (!failure.empty()) return failure;
    const auto integer =
        std::int64_t(operands.Bits() >> operands.Between(1, 63)) * (operands.Coin() ? -1 : 1);
    failure = Unary("from " + std::to_string(integer), THard(integer), TSoft(integer));
    if (!failure.empty()) return failure;
    constexpr std::int64_t smallest = std::numeric_limits<std::int64_t>::min();
    return Unary("from the smallest int64", THard(smallest), TSoft(smallest));
  });
}

// Halves, values a unit in the last place either side of them, and values beyond 2^63.
TEST(SoftwareExtended, RoundsAndTruncatesToIntegersAsTheX87Unit) {
  ForOperands(16, [](TOperands& operands) -> std::string {
    THard a = operands.Any();
    if (operands.Coin()) {
      const int exponent = operands.Coin() ? operands.Between(-3, 66) : operands.Between(29, 31);
      const std::int32_t point = 63 - exponent;  // bits below the binary point
      std::uint64_t significand = operands.Significand();
      if (point > 0 && point < 64) {
        significand &= ~((std::uint64_t(1) << point) - 1);
        significand |= std::uint64_t(1) << (point - 1);  // a half
      }
      significand += operands.Between(-1, 1);
      a = THard::FromBits(std::uint16_t((operands.Coin() ? 0x8000 : 0) | (exponent + 16383)),
                          significand | TopBit);
    }
    const TSoft x = Soft(a);
    if (RoundToEvenInteger(a) != RoundToEvenInteger(x))
      return "RoundToEvenInteger(" + Bits(a) + "): x87 " + std::to_string(RoundToEvenInteger(a)) +
             ", software " + std::to_string(RoundToEvenInteger(x));
    if (static_cast<std::int64_t>(a) != static_cast<std::int64_t>(x))
      return "int64(" + Bits(a) + "): x87 " + std::to_string(static_cast<std::int64_t>(a)) +
             ", software " + std::to_string(static_cast<std::int64_t>(x));
    // A pixel's rounding: every normal value of magnitude in [1, 2^31) whose integer fits in 32
    // bits is rounded there, to the x87 unit's integer; any other is left to the full rounding.
    const std::int64_t hard = RoundToEvenInteger(a);
    const bool pixel = (a.SignExponentBits() & 0x7FFF) >= 16383 &&
                       (a.SignExponentBits() & 0x7FFF) < 16383 + 31 &&
                       (a.SignificandBits() & TopBit) && hard >= INT32_MIN && hard <= INT32_MAX;
    std::int32_t rounded = 0;
    const bool taken = RoundsToInt32(x, rounded);
    if (taken != pixel || (pixel && rounded != hard))
      return "RoundsToInt32(" + Bits(a) + "): x87 " + std::to_string(hard) + ", software " +
             (taken ? std::to_string(rounded) : std::string("left to the full rounding"));
    return {};
  });
}

TEST(SoftwareExtended, TakesValuesApartAndPutsThemTogetherAsTheX87Unit) {
  ForOperands(17, [](TOperands& operands) -> std::string {
    const THard a = operands.Any();
    const TExtendedParts parts = PartsOf(a);
    if (!(parts == PartsOf(Soft(a)))) return "PartsOf(" + Bits(a) + ")";
    if (!SameBits(THard::FromParts(parts), TSoft::FromParts(parts)) ||
        (parts.Kind != TExtendedParts::TKind::NaN && !SameBits(a, TSoft::FromParts(parts))))
      return "FromParts(PartsOf(" + Bits(a) + "))";
    return {};
  });
}

// A double rounded from an extended sum is rounded twice, and the program relies on exactly
// that: 1 + (2^-53 + 2^-65) is 1 + 2^-53 at extended precision, a tie that then goes to 1.
TEST(SoftwareExtended, RoundsTwiceWhereTheX87UnitDoes) {
  const TSoft sum = TSoft(1.0) + TSoft::ExactNormal(false, -53, TopBit | (TopBit >> 12));
  EXPECT_EQ(static_cast<double>(sum), 1.0);
  EXPECT_EQ(
      static_cast<double>(THard(1.0) + THard::ExactNormal(false, -53, TopBit | (TopBit >> 12))),
      1.0);
}

TEST(SoftwareExtended, HoldsTheProgramsConstantsAsTheX87Unit) {
  EXPECT_TRUE(SameBits(THard(3.141592653589793238462643383279502884L), Soft(Pi)));
  EXPECT_TRUE(SameBits(THard(1.0L / 180.0L), Soft(OneOver180)));
  EXPECT_TRUE(SameBits(THard(0.02L), Soft(StepFactor)));
  using TLimitsHard = std::numeric_limits<THard>;
  using TLimitsSoft = std::numeric_limits<TSoft>;
  EXPECT_TRUE(SameBits(TLimitsHard::max(), TLimitsSoft::max()));
  EXPECT_TRUE(SameBits(TLimitsHard::lowest(), TLimitsSoft::lowest()));
  EXPECT_TRUE(SameBits(TLimitsHard::min(), TLimitsSoft::min()));
  EXPECT_TRUE(SameBits(TLimitsHard::denorm_min(), TLimitsSoft::denorm_min()));
  EXPECT_TRUE(SameBits(TLimitsHard::epsilon(), TLimitsSoft::epsilon()));
  EXPECT_TRUE(SameBits(TLimitsHard::infinity(), TLimitsSoft::infinity()));
  EXPECT_TRUE(SameBits(TLimitsHard::quiet_NaN(), TLimitsSoft::quiet_NaN()));
  EXPECT_TRUE(SameBits(TLimitsHard::signaling_NaN(), TLimitsSoft::signaling_NaN()));
}

}  // namespace
}  // namespace kestrune
