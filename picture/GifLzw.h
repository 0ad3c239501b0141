#pragma once

// A GIF image's pixels as its LZW-compressed data: index runs -> variable-length codes of up to
// 12 bits, least significant bit first -> sub-blocks of at most 255 bytes, ended by an empty one.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace kestrune {

// The encoder of one image's data. It works on runs of one index, since a line drawing is mostly
// long runs of its background: within a run it steps along the codes of that index repeated, which
// it keeps in order, instead of looking up each pixel; the codes it sends are exactly those of
// the pixel-by-pixel walk. A clear code starts the data, and another replaces the code that would
// fill the table, as decoders expect.
class TGifLzw {
 public:
  // `codeSize` is the GIF's minimum code size, 2 to 8: every index is below 1 << codeSize. The
  // data, starting with that size, is appended to `out`.
  TGifLzw(int codeSize, std::vector<std::uint8_t>& out);

  void PutRun(unsigned index, std::size_t length);
  // Sends the last code and the end code, and ends the sub-blocks.
  void Finish();

 private:
  static constexpr int LargestCode = 4095;

  // One pixel, the walk's plain step.
  void Put(unsigned index);
  // Sends the current code; the string it stands for, followed by `index`, gets the next code.
  void SendAndAdd(unsigned index);
  void Send(unsigned code);
  void PutByte(std::uint8_t byte);
  // Gives the next code; false when the table was full and has been cleared instead.
  bool Advance();
  void Clear();

  int codeSize_;
  std::vector<std::uint8_t>& out_;
  std::size_t blockStart_;  // the length byte of the sub-block being filled

  // The table: the code of (code, index) at code << codeSize_ | index, 0 for none (no string of
  // two or more pixels has a code below the end code).
  std::vector<std::uint16_t> next_;
  std::vector<std::uint32_t> filled_;  // the places of next_ set since the last clear
  // For each index, the codes of the index repeated 1, 2, 3, ... times.
  std::vector<std::vector<std::uint16_t>> repeats_;

  int current_ = -1;  // the code of the pixels taken and not yet sent; -1 before the first
  // Where those pixels are one index repeated: that index and how often, else -1.
  int repeatedIndex_ = -1;
  std::size_t repeatedLength_ = 0;

  unsigned width_;     // bits of the next code sent
  unsigned highest_;   // the code given last
  unsigned overflow_;  // the code that needs one bit more
  std::uint32_t bits_ = 0;
  unsigned bitCount_ = 0;
};

}  // namespace kestrune
