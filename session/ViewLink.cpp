/*
 * Turns a view of the picture into the text of a URL fragment and reads such text back, with a
 * notice of what it could not use. Reading splits the text into distinct keys, puts each through
 * checks of repetition, escapes and length, and stores the accepted values in one result that the
 * reader builds up. The upper y limit is settled only after the keys, because it can depend on
 * other limits that may stand anywhere in the link. Writing applies the same rule to that limit,
 * so it can leave out a value the rule gives.
 */
#include "session/ViewLink.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <system_error>
#include <vector>

#include "engine/Extended.h"
#include "picture/PictureSettings.h"
#include "session/ViewRules.h"
#include "text/FixedPointText.h"
#include "text/NumberReader.h"
#include "text/Quoted.h"

namespace kestrune {

namespace {

// The keys besides the ten entries'.
constexpr std::string_view EventKey = "event", ZoomKey = "zoom", CentreKey = "centre",
                           PixelKey = "pixel", DigitsKey = "digits", ExerciseKey = "exercise";
constexpr std::string_view AllDigitsValue = "all";

bool IsKnownKey(std::string_view key) {
  return FindRunEntry(key) != nullptr || key == EventKey || key == ZoomKey || key == CentreKey ||
         key == PixelKey || key == DigitsKey || key == ExerciseKey;
}

// The separators '&' and '=' and the escape sign '%' are not in this set, so a value that holds
// them cannot be mistaken for the link's own structure.
bool IsUnescaped(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
         std::string_view("-._~,:@/").find(c) != std::string_view::npos;
}

// Takes capital and small digits alike, though PercentEscaped writes capitals only; -1 marks a
// character that is no hexadecimal digit.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

// The empty text is refused explicitly, as all_of is true for an empty range; so "5," fails as a
// point.
bool IsDigits(std::string_view text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Plain decimal digits up to `largest`; empty for anything else.
std::optional<std::uint64_t> ReadWhole(std::string_view text, std::uint64_t largest) {
  if (!IsDigits(text)) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // A number too large for 64 bits comes back as an error from from_chars, so it is refused rather
  // than wrapped round. Leading zeros are accepted: "007" reads as 7.
  if (error != std::errc{} || end != text.data() + text.size() || value > largest)
    return std::nullopt;
  return value;
}

// "X,Y", each a column or row of a raster `width` by `height`.
std::optional<TScreenPoint> ReadPoint(std::string_view text, int width, int height) {
  const std::size_t comma = text.find(',');
  // The size is checked before 1 is taken from it: a width of 0 would give -1, which as an
  // unsigned number is a huge limit that lets every column through.
  if (comma == std::string_view::npos || width < 1 || height < 1) return std::nullopt;
  const std::optional<std::uint64_t> x =
      ReadWhole(text.substr(0, comma), static_cast<std::uint64_t>(width - 1));
  // Everything after the first comma must be digits, so "3,4,5" fails on "4,5". With a height of
  // 480 the rows accepted are 0 to 479.
  const std::optional<std::uint64_t> y =
      ReadWhole(text.substr(comma + 1), static_cast<std::uint64_t>(height - 1));
  if (!x || !y) return std::nullopt;
  return TScreenPoint{static_cast<std::int32_t>(*x), static_cast<std::int32_t>(*y)};
}

std::string PointText(const TScreenPoint& point) {
  return std::to_string(point.x) + "," + std::to_string(point.y);
}

// A part of a link as a notice shows it: quoted, and cut after LongestLinkValue characters.
std::string Shown(std::string_view text) {
  if (text.size() <= LongestLinkValue) return Quoted(text);
  // The cut is made before quoting, so the limit counts the link's own characters and not the
  // quotes around them.
  return Quoted(text.substr(0, LongestLinkValue)) + "…";
}

std::string Times(std::size_t count) {
  return count == 2 ? "twice" : std::to_string(count) + " times";
}

bool IsY2(const TRunEntry& entry) { return entry.Field == &TRunEntries::Y2; }

// What is used in place of a value the link gives badly.
std::string Instead(std::string_view key) {
  // The wording must match what the reader does: an entry other than y2 keeps its initial text, y2
  // is left to FinishY2, and any other key stays unset.
  const TRunEntry* entry = FindRunEntry(key);
  if (entry == nullptr) return "it was not used";
  if (IsY2(*entry)) return "it was worked out for the view's shape";
  return "the initial " + std::string(entry->InitialText) + " was used";
}

// The upper y limit as leaving x from, x to or y from writes it into its box, or why working it
// out stopped at a fault.
struct TShapeY2 {
  std::optional<std::string> Text;
  std::string Fault;
};

TShapeY2 ShapeY2(const TRunEntries& entries, const TViewShapeY2& y2Rule) {
  // The rule may throw; catching here turns that into a text, so that both reading and writing can
  // go on without a y2 from the shape.
  try {
    return {
        FixedPointText(y2Rule(StoreReal(entries.X1), StoreReal(entries.X2), StoreReal(entries.Y1))),
        {}};
  } catch (const std::exception& fault) {
    return {std::nullopt, fault.what()};
  }
}

// A key as the link gives it: how often, and its first value, still escaped.
struct TGivenKey {
  std::string Key;
  // Points into the fragment being read, so it must not outlive the caller's text.
  std::string_view Value;
  std::size_t Count = 1;
};

class TLinkReader {
 public:
  TLinkReader(int width, int height, const TViewShapeY2& y2Rule)
      : width_(width), height_(height), y2Rule_(y2Rule) {
    // Each box starts with its initial text, so a key that is missing or refused needs nothing
    // undone later.
    for (std::size_t i = 0; i < RunEntryTable.size(); ++i)
      opened_.Texts[i] = RunEntryTable[i].InitialText;
  }

  TOpenedLink Read(std::string_view fragment) {
    if (fragment.starts_with('#')) fragment.remove_prefix(1);
    // Measured after the '#' is dropped, so a link of exactly LongestViewLink characters is read
    // with or without it.
    if (fragment.size() > LongestViewLink) {
      Fault("The link is longer than " + std::to_string(LongestViewLink) +
            " characters, so none of it was used.");
      // With nothing left to split, the steps below still run and return the initial texts
      // together with this one fault.
      fragment = {};
    }
    for (const TGivenKey& given : GivenKeys(fragment)) Take(given);
    // Has to follow the loop: x1, x2 and y1 may come in any order, and the shape's y2 is worked
    // out from their final values.
    FinishY2();
    return Finish();
  }

 private:
  // The link's parts, NAME=VALUE between '&'s, each known key once in the order it first comes.
  std::vector<TGivenKey> GivenKeys(std::string_view fragment) {
    std::vector<TGivenKey> keys;
    while (!fragment.empty()) {
      const std::size_t ampersand = fragment.find('&');
      const std::string_view part = fragment.substr(0, ampersand);
      fragment =
          ampersand == std::string_view::npos ? std::string_view() : fragment.substr(ampersand + 1);
      // Doubled, leading or trailing '&'s give empty parts, which are passed over without a fault.
      if (part.empty()) continue;
      // Only the first '=' separates, so a value may hold further ones as they are.
      const std::size_t equals = part.find('=');
      if (equals == std::string_view::npos) {
        Fault("The link's part " + Shown(part) + " is not NAME=VALUE, so it was not used.");
        continue;
      }
      // Unescaped before it is looked up or compared, so "x%31" and "x1" count as the same key.
      const std::optional<std::string> key = PercentUnescaped(part.substr(0, equals));
      if (!key) {
        Fault("The link's part " + Shown(part) +
              " holds a % that is not followed by two hexadecimal digits, so it was not used.");
        continue;
      }
      if (!IsKnownKey(*key)) {
        Fault("The link names " + Shown(*key) +
              ", which is not one of the view's settings, so it was not used.");
        continue;
      }
      // A repeat only raises the count and its value is dropped. "zoom=2&zoom=4" becomes one key
      // with a count of 2, which Take then refuses with a single fault.
      const auto same = std::find_if(keys.begin(), keys.end(),
                                     [&](const TGivenKey& given) { return given.Key == *key; });
      if (same != keys.end())
        ++same->Count;
      else
        keys.push_back({*key, part.substr(equals + 1)});
    }
    return keys;
  }

  void Take(const TGivenKey& given) {
    const std::string& key = given.Key;
    const TRunEntry* entry = FindRunEntry(key);
    // Any of the four limits, given well or badly, is typed into its box.
    if (entry != nullptr && (entry->Field == &TRunEntries::X1 || entry->Field == &TRunEntries::X2 ||
                             entry->Field == &TRunEntries::Y1 || IsY2(*entry)))
      limitsTyped_ = true;
    // Repeats are refused even when their values agree, and before the value is looked at, so each
    // key adds at most one fault here.
    if (given.Count > 1) {
      Fault("The link gives " + key + " " + Times(given.Count) + ", so " + Instead(key) + ".");
      return;
    }
    const std::optional<std::string> value = PercentUnescaped(given.Value);
    if (!value) {
      Fault("The link's " + key + " holds a % that is not followed by two hexadecimal digits, so " +
            Instead(key) + ".");
      return;
    }
    // An exercise is measured as this program writes it into a link, escaped, so that any link
    // with one fits in LongestViewLink; the other values once unescaped.
    const bool exercise = key == ExerciseKey;
    const std::size_t longest = exercise ? LongestLinkExercise : LongestLinkValue;
    if ((exercise ? PercentEscaped(*value).size() : value->size()) > longest) {
      Fault("The link's " + key + " is longer than " + std::to_string(longest) +
            " characters, so " + Instead(key) + ".");
      return;
    }
    if (entry != nullptr)
      TakeEntry(*entry, *value);
    else
      TakeView(key, *value);
  }

  void TakeEntry(const TRunEntry& entry, const std::string& value) {
    const std::optional<Extended> number = ReadEntryText(value);
    if (!number) {
      Fault("The link's " + std::string(entry.Key()) + ", " + Quoted(value) +
            ", is not a number, so " + Instead(entry.Key()) + ".");
      return;
    }
    opened_.Link.Entries.*entry.Field = *number;
    // The index comes from the entry's address, so `entry` must be an element of RunEntryTable
    // itself and not a copy. The text is made from the number, not taken from the link, so box and
    // number agree.
    opened_.Texts[static_cast<std::size_t>(&entry - RunEntryTable.data())] = EntryText(*number);
    // Set only once the number has been read, so a y2 that was refused is still worked out from
    // the shape, as Instead says.
    if (IsY2(entry)) y2Given_ = true;
  }

  void TakeView(const std::string& key, const std::string& value) {
    TViewLink& link = opened_.Link;
    const auto notUsed = [&](const std::string& isNot) {
      Fault("The link's " + key + ", " + Quoted(value) + ", is not " + isNot +
            ", so it was not used.");
    };
    if (key == EventKey) {
      // Fifteen digits: every event up to it is a whole number in a page's JavaScript too.
      constexpr std::uint64_t LargestEvent = 999'999'999'999'999;
      if (const std::optional<std::uint64_t> event = ReadWhole(value, LargestEvent))
        link.Event = static_cast<std::size_t>(*event);
      else
        notUsed("a whole number from 0 to " + std::to_string(LargestEvent));
    } else if (key == ZoomKey) {
      // ReadWhole bounds the value only from above, so 0 has to be ruled out separately.
      if (const std::optional<std::uint64_t> zoom = ReadWhole(value, LargestZoom);
          zoom && *zoom >= 1)
        link.Zoom = static_cast<int>(*zoom);
      else
        notUsed("a whole number from 1 to " + std::to_string(LargestZoom));
    } else if (key == CentreKey || key == PixelKey) {
      const std::optional<TScreenPoint> point = ReadPoint(value, width_, height_);
      if (!point) {
        notUsed("COLUMN,ROW of a pixel of the " + std::to_string(width_) + " × " +
                std::to_string(height_) + " picture");
        return;
      }
      (key == CentreKey ? link.Centre : link.Pixel) = point;
    } else if (key == DigitsKey) {
      if (value == AllDigitsValue)
        link.AllDigits = true;
      else
        notUsed(Quoted(AllDigitsValue));
    } else if (key == ExerciseKey) {
      // The exercise's own reader judges its text; a control character has no place in a link.
      if (std::any_of(value.begin(), value.end(), [](char c) {
            // A plain char may be signed, and then the bytes of non-ASCII text would be negative
            // and pass for control characters. The value is already unescaped, so "%0A" is caught
            // here as well.
            const auto byte = static_cast<unsigned char>(c);
            return byte < 0x20 || byte == 0x7f;
          })) {
        Fault("The link's exercise holds a control character, so it was not used.");
        return;
      }
      link.Exercise = value;
    }
  }

  // A y2 the link gives is kept, and Open settings' words say where the view's shape would give
  // another. Without one, the box shows what leaving x from, x to or y from writes, where the link
  // gives any of the four limits, and its initial text otherwise, as if the learner had typed the
  // link.
  void FinishY2() {
    TRunEntries& entries = opened_.Link.Entries;
    if (y2Given_) {
      y2Notice_ = SettingsNoticeIn({entries, width_, height_}, "the link", width_, height_, y2Rule_);
      return;
    }
    // With none of the limits in the link, y2 keeps the initial text the constructor gave it and
    // the rule is not asked.
    if (!limitsTyped_) return;
    const TShapeY2 shape = ShapeY2(entries, y2Rule_);
    const std::size_t y2 = static_cast<std::size_t>(
        std::find_if(RunEntryTable.begin(), RunEntryTable.end(), IsY2) - RunEntryTable.begin());
    if (shape.Text) {
      // The number is read back from the text that goes into the box, so the entry holds what the
      // box shows, including its rounding.
      entries.Y2 = ReadNumber(*shape.Text).Value;
      opened_.Texts[y2] = *shape.Text;
    } else {
      y2Notice_ =
          "Working out the upper y limit for the view's shape stops at a fault: " + shape.Fault +
          "; the initial " + RunEntryTable[y2].InitialText + " was used.";
    }
  }

  TOpenedLink Finish() {
    // Five faults give the first three sentences and then "2 more parts that could not be used".
    std::vector<std::string> sentences(
        faults_.begin(), faults_.begin() + std::min(faults_.size(), MostLinkFaultsNamed));
    if (faults_.size() > MostLinkFaultsNamed) {
      const std::size_t more = faults_.size() - MostLinkFaultsNamed;
      sentences.push_back("The link has " + std::to_string(more) + " more " +
                          (more == 1 ? "part that" : "parts that") + " could not be used.");
    }
    // Added after the faults and outside their limit, so many faults cannot crowd out the words on
    // y2.
    if (!y2Notice_.empty()) sentences.push_back(y2Notice_);
    for (const std::string& sentence : sentences) {
      if (!opened_.Notice.empty()) opened_.Notice += ' ';
      opened_.Notice += sentence;
    }
    // Moves the result out of the member, so a reader serves for one Read only.
    return std::move(opened_);
  }

  void Fault(std::string sentence) { faults_.push_back(std::move(sentence)); }

  int width_, height_;
  // Held by reference, so the rule must outlive the reader; ReadViewLink uses its reader up within
  // a single expression.
  const TViewShapeY2& y2Rule_;
  TOpenedLink opened_;
  std::vector<std::string> faults_;
  std::string y2Notice_;
  // Whether the link gave a y2 that could be read as a number.
  bool y2Given_ = false;
  // Whether any limit's key came up, even one whose value was refused.
  bool limitsTyped_ = false;
};

}  // namespace

std::string PercentEscaped(std::string_view text) {
  static constexpr char Hex[] = "0123456789ABCDEF";
  std::string escaped;
  for (const char c : text) {
    if (IsUnescaped(c)) {
      escaped += c;
    } else {
      // Made unsigned so that the shift gives an index from 0 to 15. A '+' is byte 0x2B and
      // becomes "%2B"; a character of several UTF-8 bytes becomes one escape per byte.
      const auto byte = static_cast<unsigned char>(c);
      escaped += '%';
      escaped += Hex[byte >> 4];
      escaped += Hex[byte & 15];
    }
  }
  return escaped;
}

std::optional<std::string> PercentUnescaped(std::string_view text) {
  std::string unescaped;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      unescaped += text[i];
      continue;
    }
    // Both digits must lie inside the text: "%4" has size 2 and is refused at i = 0, while "%41"
    // has size 3 and passes.
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = HexValue(text[i + 1]), low = HexValue(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    unescaped += static_cast<char>(high * 16 + low);
    // Steps over the two digits, and the loop steps over the '%'. What an escape yields is not
    // looked at again, so "%2541" gives "%41" and not "A".
    i += 2;
  }
  return unescaped;
}

std::string ViewLinkText(const TViewLink& link, const TViewShapeY2& y2Rule) {
  std::string text;
  const auto add = [&text](std::string_view key, std::string_view value) {
    if (!text.empty()) text += '&';
    text += key;
    text += '=';
    text += PercentEscaped(value);
  };
  const TRunEntries& entries = link.Entries;
  // If the rule stops at a fault there is no text to compare, and y2 is treated as one the shape
  // does not give.
  const TShapeY2 shape = ShapeY2(entries, y2Rule);
  // Compared as texts, so that a zero keeps its sign.
  const bool shapeGivesY2 =
      shape.Text && EntryText(ReadNumber(*shape.Text).Value) == EntryText(entries.Y2);
  for (const TRunEntry* entry : ShownRunEntries())
    if (!IsY2(*entry) || !shapeGivesY2) add(entry->Key(), EntryText(entries.*entry->Field));
  // Tests whether an event is set, not its value, so event 0 is written too.
  if (link.Event) add(EventKey, std::to_string(*link.Event));
  if (link.Zoom) add(ZoomKey, std::to_string(*link.Zoom));
  if (link.Centre) add(CentreKey, PointText(*link.Centre));
  if (link.Pixel) add(PixelKey, PointText(*link.Pixel));
  if (link.AllDigits) add(DigitsKey, AllDigitsValue);
  if (!link.Exercise.empty()) add(ExerciseKey, link.Exercise);
  return text;
}

TOpenedLink ReadViewLink(std::string_view fragment, int width, int height,
                         const TViewShapeY2& y2Rule) {
  return TLinkReader(width, height, y2Rule).Read(fragment);
}

TLinkEvent LinkEventInRun(std::size_t event, std::size_t steps) {
  // An event equal to `steps` is the end of the run and needs no notice. In a run of 5 steps,
  // event 9 gives position 5 and the notice.
  if (event <= steps) return {event, {}};
  const std::string has = steps == 0   ? "no events"
                          : steps == 1 ? "1 event"
                                       : std::to_string(steps) + " events";
  return {steps, "The link's event " + std::to_string(event) +
                     " is past the end of the run, which has " + has +
                     ", so the replay shows the end."};
}

}  // namespace kestrune
