/*
 * Parses a text calibration script into a CalcInput and reports the first problem as a
 * string-table message. Parse runs four stages in order: CollectLines splits the lines into
 * keyword records, CheckMode checks which keywords the precise or basic mode needs or forbids,
 * ReadLayout reads the numeric layout and the stored block, and ReadPoints places the touched
 * points. Each stage stops at its first problem and returns a string id with the argument texts
 * that FormatText fills in. The caller's input is written only when every stage succeeds.
 */
#include "optrim/calibration/CalcScript.h"

#include <charconv>
#include <map>
#include <optional>

#include "optrim/calibration/TextFormat.h"

namespace kv {
namespace {

// String-table ids of the problems; each use below lists the texts that fill the message in.
constexpr uint32_t kUnknownKeyword = 2201;
constexpr uint32_t kValueCount = 2202;
constexpr uint32_t kBadNumber = 2203;
constexpr uint32_t kBadBlock = 2204;
constexpr uint32_t kTwice = 2205;
constexpr uint32_t kNotInBasic = 2206;
constexpr uint32_t kTooManyPoints = 2207;
constexpr uint32_t kMissing = 2208;
constexpr uint32_t kPointCount = 2209;
constexpr uint32_t kBadMode = 2210;
constexpr uint32_t kTooLarge = 2211;

// Runs of spaces and tabs separate words, so leading, trailing or repeated blanks give no empty
// words. Other characters, a carriage return among them, stay inside words.
std::vector<std::string_view> SplitBlanks(std::string_view line) {
  std::vector<std::string_view> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// from_chars takes an optional leading '-' but no '+' or blanks. ptr != end rejects trailing text
// such as "12x", and overflow fails through ec. *out is left untouched on any failure.
bool ParseNumber(std::string_view word, int64_t lo, int64_t hi, int64_t* out) {
  int64_t v = 0;
  const char* end = word.data() + word.size();
  auto [ptr, ec] = std::from_chars(word.data(), end, v);
  if (ec != std::errc() || ptr != end || v < lo || v > hi) return false;
  *out = v;
  return true;
}

struct Line {
  size_t number = 0;
  std::vector<std::string_view> words;
};

// The first problem found: a string id and the texts that fill it in.
struct Problem {
  uint32_t id = 0;
  std::vector<std::string> args;
};
using Outcome = std::optional<Problem>;

struct Lines {
  std::map<std::string, Line> seen;  // by keyword; each may stand once
  std::vector<Line> points;          // in order
};

Outcome CollectLines(std::string_view text, Lines* lines) {
  // The number of values each keyword takes after itself.
  static const std::map<std::string, size_t> kArity = {
      {"mode", 1}, {"grid", 2}, {"basic", 2}, {"angle", 1}, {"baseL", 1},
      {"margins", 4}, {"basicmargins", 4}, {"block", 1}, {"point", 2}};
  size_t start = 0, number = 0;
  // number counts every line, including blank and comment-only ones, so messages name the right
  // line. Text that ends in '\n' adds no extra line.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++number;
    // A '#' anywhere starts a comment. The trailing '\r' is stripped only after the comment is
    // cut.
    size_t hash = line.find('#');
    if (hash != std::string_view::npos) line = line.substr(0, hash);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    Line l{number, SplitBlanks(line)};
    if (l.words.empty()) continue;
    std::string key(l.words[0]);
    auto arity = kArity.find(key);
    if (arity == kArity.end()) return Problem{kUnknownKeyword, {std::to_string(number), key}};
    // The count must be exact: "grid 4" gives kValueCount with the texts line, "grid" and "2".
    if (l.words.size() != arity->second + 1)
      return Problem{kValueCount, {std::to_string(number), key, std::to_string(arity->second)}};
    // Point lines may repeat and keep their order. Any other keyword may stand once, and a second
    // one is reported as kTwice at that line.
    if (key == "point") {
      lines->points.push_back(std::move(l));
    } else if (!lines->seen.emplace(key, std::move(l)).second) {
      return Problem{kTwice, {std::to_string(number), key}};
    }
  }
  return std::nullopt;
}

// Which keywords the mode needs and which it forbids.
Outcome CheckMode(const Lines& lines, bool* precise) {
  const auto& seen = lines.seen;
  // Every mode needs these four. The loop order decides which missing keyword is reported first.
  for (const char* required : {"mode", "grid", "baseL", "margins"}) {
    if (!seen.count(required)) return Problem{kMissing, {required}};
  }
  const Line& mode = seen.at("mode");
  if (mode.words[1] != "precise" && mode.words[1] != "basic")
    return Problem{kBadMode, {std::to_string(mode.number)}};
  *precise = mode.words[1] == "precise";
  // Precise mode needs basic and angle, while block and basicmargins are optional. Basic mode
  // forbids those three and needs block.
  if (*precise) {
    for (const char* required : {"basic", "angle"}) {
      if (!seen.count(required)) return Problem{kMissing, {required}};
    }
    return std::nullopt;
  }
  for (const char* unused : {"basic", "angle", "basicmargins"}) {
    auto it = seen.find(unused);
    if (it != seen.end()) return Problem{kNotInBasic, {std::to_string(it->second.number), unused}};
  }
  if (!seen.count("block")) return Problem{kMissing, {"block"}};
  return std::nullopt;
}

// Reads the values of one line into the given fields, each within its range.
Outcome Values(const Line& l, std::initializer_list<int64_t*> fields, int64_t lo, int64_t hi) {
  // k starts at 1 to skip the keyword. CollectLines has already checked the arity, so each
  // caller's field count fits within words. On failure, fields before the bad word are already
  // written.
  size_t k = 1;
  for (int64_t* f : fields) {
    if (!ParseNumber(l.words[k++], lo, hi, f))
      return Problem{kBadNumber, {std::to_string(l.number), std::string(l.words[0])}};
  }
  return std::nullopt;
}

Outcome ReadMargins(const Line& l, CalMargins* margins) {
  int64_t v[4] = {};
  // The margins are written only if all four values parse within the int16 range.
  if (auto p = Values(l, {&v[0], &v[1], &v[2], &v[3]}, INT16_MIN, INT16_MAX)) return p;
  *margins = CalMargins{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1]),
                        static_cast<int16_t>(v[2]), static_cast<int16_t>(v[3])};
  return std::nullopt;
}

// The layout lines: grids, base length, margins, angle and the stored block.
Outcome ReadLayout(const std::map<std::string, Line>& seen, CalcInput* in) {
  // The upper limit for the grid depends on the mode.
  const int64_t maxCells = in->bPrecise ? kMaxPreciseCells : kMaxBasicCells;
  int64_t v[2] = {};
  if (auto p = Values(seen.at("grid"), {&v[0], &v[1]}, 1, maxCells)) return p;
  in->nx = static_cast<int>(v[0]);
  in->ny = static_cast<int>(v[1]);
  if (auto p = Values(seen.at("baseL"), {&v[0]}, 0, UINT32_MAX)) return p;
  in->baseL = static_cast<uint32_t>(v[0]);
  if (auto p = ReadMargins(seen.at("margins"), &in->margins)) return p;
  // basicMargins defaults to margins and changes only through a basicmargins line in precise mode.
  in->basicMargins = in->margins;
  if (in->bPrecise) {
    if (auto p = Values(seen.at("basic"), {&v[0], &v[1]}, 1, kMaxBasicCells)) return p;
    in->basicNx = static_cast<int>(v[0]);
    in->basicNy = static_cast<int>(v[1]);
    if (auto p = Values(seen.at("angle"), {&v[0]}, 0, 1)) return p;
    in->angle = static_cast<int>(v[0]);
    auto extra = seen.find("basicmargins");
    if (extra != seen.end()) {
      if (auto p = ReadMargins(extra->second, &in->basicMargins)) return p;
    }
  }
  auto block = seen.find("block");
  // The error reports the expected number of hex digits, two per block byte.
  if (block != seen.end() && !SensorCalBlockFromHex(block->second.words[1], &in->block))
    return Problem{kBadBlock, {std::to_string(block->second.number),
                               std::to_string(kSensorCalBlockBytes * 2)}};
  return std::nullopt;
}

// The touched points, row by row, into the computation's grid.
Outcome ReadPoints(const std::vector<Line>& points, CalcInput* in) {
  // A grid of 4 by 3 cells expects (4 + 1) * (3 + 1) = 20 points. The buffer is stride by stride
  // nodes, zeroed, so unplaced nodes read as (0, 0).
  const size_t expected = static_cast<size_t>((in->nx + 1) * (in->ny + 1));
  const int stride = in->bPrecise ? kPreciseStride : kBasicStride;
  in->measured.assign(static_cast<size_t>(stride * stride), DevPoint{});
  int64_t v[2] = {};
  for (size_t k = 0; k < points.size(); ++k) {
    // An excess point is reported at its own line before its values are parsed. Too few points are
    // reported only after all lines are read, with the expected and actual counts.
    if (k >= expected) return Problem{kTooManyPoints, {std::to_string(points[k].number)}};
    if (auto p = Values(points[k], {&v[0], &v[1]}, INT16_MIN, INT16_MAX)) return p;
    // Points fill rows of nx + 1 nodes: with nx = 4, point 7 goes to row 1, column 2, at index
    // stride + 2.
    const size_t row = k / static_cast<size_t>(in->nx + 1);
    const size_t column = k % static_cast<size_t>(in->nx + 1);
    in->measured[row * static_cast<size_t>(stride) + column] =
        DevPoint{static_cast<int16_t>(v[0]), static_cast<int16_t>(v[1])};
  }
  if (points.size() != expected)
    return Problem{kPointCount, {std::to_string(expected), std::to_string(points.size())}};
  return std::nullopt;
}

}  // namespace

bool CCalcScript::Parse(std::string_view text, CalcInput* input, std::string* error) const {
  Lines lines;
  CalcInput in;
  Outcome problem;
  // Oversized text is rejected before any line is read.
  if (text.size() > kMaxInputBytes) {
    problem = Problem{kTooLarge, {std::to_string(kMaxInputBytes)}};
  } else if (!(problem = CollectLines(text, &lines)) && !(problem = CheckMode(lines, &in.bPrecise)) &&
             !(problem = ReadLayout(lines.seen, &in))) {
    problem = ReadPoints(lines.points, &in);
  }
  if (problem) {
    *error = FormatText(m_strings.Get(problem->id), problem->args);
    return false;
  }
  *input = std::move(in);
  return true;
}

}  // namespace kv
