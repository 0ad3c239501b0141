#include "picture/GifLzw.h"

namespace kestrune {

TGifLzw::TGifLzw(int codeSize, std::vector<std::uint8_t>& out)
    : codeSize_(codeSize),
      out_(out),
      next_(std::size_t{LargestCode + 1} << codeSize),
      repeats_(std::size_t{1} << codeSize) {
  out_.push_back(static_cast<std::uint8_t>(codeSize));
  blockStart_ = out_.size();
  out_.push_back(0);
  for (std::size_t index = 0; index < repeats_.size(); ++index)
    repeats_[index].push_back(static_cast<std::uint16_t>(index));
  Clear();
  Send(1u << codeSize_);
}

void TGifLzw::Clear() {
  for (const std::uint32_t place : filled_) next_[place] = 0;
  filled_.clear();
  for (std::vector<std::uint16_t>& codes : repeats_) codes.resize(1);
  width_ = static_cast<unsigned>(codeSize_) + 1;
  highest_ = (1u << codeSize_) + 1;  // the end code; the next code given is the one after it
  overflow_ = 1u << width_;
}

void TGifLzw::Send(unsigned code) {
  bits_ |= std::uint32_t{code} << bitCount_;
  bitCount_ += width_;
  for (; bitCount_ >= 8; bitCount_ -= 8, bits_ >>= 8) PutByte(static_cast<std::uint8_t>(bits_));
}

void TGifLzw::PutByte(std::uint8_t byte) {
  if (out_[blockStart_] == 255) {
    blockStart_ = out_.size();
    out_.push_back(0);
  }
  out_.push_back(byte);
  ++out_[blockStart_];
}

// The highest code given moves on by one after each code sent; where it reaches the next width,
// the codes after it are sent one bit wider.
bool TGifLzw::Advance() {
  if (++highest_ == overflow_) {
    ++width_;
    overflow_ <<= 1;
  }
  if (highest_ != LargestCode) return true;
  Send(1u << codeSize_);
  Clear();
  return false;
}

// Code 4095 is never given: a clear code takes its place, and the table starts again, as the
// decoder, which builds the same table one code later, expects.
void TGifLzw::SendAndAdd(unsigned index) {
  Send(static_cast<unsigned>(current_));
  if (Advance()) {
    const std::uint32_t place = static_cast<std::uint32_t>(current_) << codeSize_ | index;
    next_[place] = static_cast<std::uint16_t>(highest_);
    filled_.push_back(place);
    if (repeatedIndex_ == static_cast<int>(index))
      repeats_[index].push_back(static_cast<std::uint16_t>(highest_));
  }
  current_ = static_cast<int>(index);
  repeatedIndex_ = static_cast<int>(index);
  repeatedLength_ = 1;
}

void TGifLzw::Put(unsigned index) {
  if (current_ < 0) {
    current_ = static_cast<int>(index);
    repeatedIndex_ = static_cast<int>(index);
    repeatedLength_ = 1;
    return;
  }
  const std::uint16_t longer = next_[static_cast<std::uint32_t>(current_) << codeSize_ | index];
  if (longer == 0) return SendAndAdd(index);
  current_ = longer;
  if (repeatedIndex_ == static_cast<int>(index))
    ++repeatedLength_;
  else
    repeatedIndex_ = -1;
}

void TGifLzw::PutRun(unsigned index, std::size_t length) {
  while (length > 0) {
    if (current_ < 0 || repeatedIndex_ != static_cast<int>(index)) {
      Put(index);
      --length;
      continue;
    }
    // The pixels taken are the index repeated, and the table holds it repeated up to
    // codes.size() times: the run goes on along those codes without a look-up. The first pixel
    // past the longest has no code, so the walk sends the longest and starts again there.
    const std::vector<std::uint16_t>& codes = repeats_[index];
    const std::size_t longest = codes.size();
    if (repeatedLength_ + length <= longest) {
      repeatedLength_ += length;
      current_ = codes[repeatedLength_ - 1];
      return;
    }
    length -= longest - repeatedLength_;
    current_ = codes[longest - 1];
    SendAndAdd(index);
    --length;
  }
}

void TGifLzw::Finish() {
  if (current_ >= 0) {
    Send(static_cast<unsigned>(current_));
    // The decoder widens after this code as after any other, before it reads the end code.
    Advance();
  }
  Send((1u << codeSize_) + 1);
  if (bitCount_ > 0) PutByte(static_cast<std::uint8_t>(bits_));
  if (out_[blockStart_] != 0) out_.push_back(0);
}

}  // namespace kestrune
