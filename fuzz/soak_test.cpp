// Soak runs: every interactive program, run as a user would (the built
// program, headless), through a long random key script of the keys it reacts
// to and some it ignores, must end cleanly: exit status 0 and nothing on
// standard error, under the sanitizers too. maze_window also walks maps with
// an open outer ring, walls round the start, a start inside a wall and cell
// values other than 0 and 1, pressing against the walls in eight headings.
//
// The scripts come from a fixed seed (SOAK_SEED=N picks another). Each run
// leaves its script, and for maze_window its data folder, in the build's
// fuzz/soak/ folder; a failure prints the seed and the command that replays it.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/program_run.h"

namespace {

namespace fs = std::filesystem;

// A hang guard only: the longest run takes a small part of this under the sanitizers.
constexpr int kCpuSeconds = 600;
// One argument may hold at most 128 KiB on Linux; a script stays well below.
constexpr std::size_t kMaxScriptBytes = 120'000;

uint64_t Seed() {
  const char* text = std::getenv("SOAK_SEED");
  return text != nullptr && *text != '\0' ? std::strtoull(text, nullptr, 10) : 20261231;
}

// A key script made token by token from a seeded generator; it counts the
// keyboard reads the tokens take (a typed key, a press or release, a wait of N).
class Script {
 public:
  explicit Script(uint64_t seed) : random_(seed) {}

  int Below(int n) { return static_cast<int>(random_() % static_cast<uint64_t>(n)); }
  int Between(int low, int high) { return low + Below(high - low + 1); }
  const std::string& Pick(const std::vector<std::string>& names) {
    return names[static_cast<std::size_t>(Below(static_cast<int>(names.size())))];
  }

  // Types the key `low` to `high` times (drawn after the key, in this order).
  void Type(const std::string& key, int low = 1, int high = 1) {
    const int count = Between(low, high);
    Add(count == 1 ? key : key + "*" + std::to_string(count));
    keys_ += count;
    reads_ += count;
  }
  void Wait(int low, int high) {
    const int reads = Between(low, high);
    Add("wait:" + std::to_string(reads));
    reads_ += reads;
  }
  // Holds the keys down together for `low` to `high` keyboard reads.
  void Hold(const std::vector<std::string>& keys, int low, int high) {
    const int reads = Between(low, high);
    for (const std::string& key : keys) Add("+" + key);
    Add("wait:" + std::to_string(reads));
    reads_ += reads;
    for (const std::string& key : keys) Add("-" + key);
    keys_ += static_cast<long>(keys.size());
    reads_ += 2 * static_cast<long>(keys.size());
  }

  const std::string& text() const { return text_; }
  long keys() const { return keys_; }
  long reads() const { return reads_; }

 private:
  void Add(const std::string& token) {
    if (!text_.empty()) text_ += ' ';
    text_ += token;
  }

  std::mt19937_64 random_;
  std::string text_;
  long keys_ = 0;
  long reads_ = 0;
};

const std::vector<std::string> kIgnoredKeys{"A", "D", "W", "S", "x", "q", "1", "~", "tab", "enter",
                                            "backspace", "f1", "f12", "up", "left"};

// tile_hop, tile_glide and mazewalk: a, d, w and s, one at a time, in long
// runs that reach the edges of the map or the walls, or held; Escape ends.
void SteeredKeys(Script& s) {
  const std::vector<std::string> steer{"a", "d", "w", "s"};
  while (s.keys() < 30000) {
    const int r = s.Below(100);
    if (r < 65) {
      s.Type(s.Pick(steer));
    } else if (r < 80) {
      s.Type(s.Pick(steer), 2, 80);
    } else if (r < 93) {
      s.Type(s.Pick(kIgnoredKeys), 1, 3);
    } else if (r < 97) {
      s.Wait(1, 20);
    } else {
      s.Hold({s.Pick(steer)}, 1, 20);
    }
  }
  s.Type("esc");
}

// flipbook plays its frames until the first key: a long stretch of waits
// (the virtual timer crosses midnight when the run starts at 86300 s), then
// keys of every kind, of which it reads only the first.
void FlipbookKeys(Script& s) {
  while (s.reads() < 20000) s.Wait(1, 50);
  std::vector<std::string> any = kIgnoredKeys;
  any.insert(any.end(), {"a", "space", "esc", "right"});
  while (s.keys() < 20000) s.Type(s.Pick(any), 1, 4);
}

// maze_window's menu: some keys that choose nothing and some Tabs, then
// Enter or Space on the button of the wanted view (Tab moves the focus from
// the first, the 320 x 200 view, to the second and back).
void MenuKeys(Script& s, bool full_screen) {
  bool on_first = true;
  for (int n = s.Below(8); n > 0; --n) {
    if (s.Below(2) == 0) {
      s.Type("tab");
      on_first = !on_first;
    } else {
      s.Type(s.Pick({"a", "x", "up", "left", "f1", "esc", "backspace"}));
    }
  }
  if (on_first != full_screen) s.Type("tab");
  s.Type(s.Below(2) == 0 ? "enter" : "space");
}

const std::vector<std::string> kArrows{"up", "down", "left", "right"};

// The view: arrows typed (a press and its release in one keyboard read turn
// nothing) and held for a while, one at a time or two together, Space for
// the map, other keys; Escape ends.
void WalkKeys(Script& s, bool full_screen, long keys) {
  MenuKeys(s, full_screen);
  const std::vector<std::string> others{"a", "x", "enter", "tab", "backspace", "f1", "1", "W"};
  while (s.keys() < keys) {
    const int r = s.Below(100);
    if (r < 20) {
      s.Hold({s.Pick(kArrows)}, 1, 8);
    } else if (r < 25) {
      s.Hold({s.Pick(kArrows), s.Pick(kArrows)}, 1, 4);
    } else if (r < 70) {
      s.Type(s.Pick(kArrows), 1, 8);
    } else if (r < 75) {
      s.Type("space");
    } else if (r < 98) {
      s.Type(s.Pick(others), 1, 3);
    } else {
      s.Wait(1, 10);
    }
  }
  s.Type("esc");
}

// Against the walls: in each of eight headings an eighth of a turn apart
// (16 turns of 15 units), forward and then backward for `reads` reads each.
void WallPressKeys(Script& s, bool full_screen, int reads) {
  MenuKeys(s, full_screen);
  for (int heading = 0; heading < 8; ++heading) {
    s.Hold({"right"}, 16, 16);
    s.Hold({"up"}, reads, reads);
    s.Hold({"down"}, reads, reads);
  }
  s.Type("esc");
}

// --- maze_window's maps -----------------------------------------------------

using Map = std::vector<std::vector<int>>;

// The shipped map of a view (Map.dat 20 x 20 for the 320 x 200 view, Map2.dat 10 x 10).
Map ShippedMap(bool full_screen) {
  const int n = full_screen ? 20 : 10;
  std::ifstream in(fs::path(PAGEDEMOS_SOURCE_DIR) / "maze/maze_window/data" / (full_screen ? "Map.dat" : "Map2.dat"));
  Map map(static_cast<std::size_t>(n), std::vector<int>(static_cast<std::size_t>(n)));
  for (auto& row : map) {
    for (int& cell : row) {
      in >> cell;
      in.ignore(1);  // the comma or line end
    }
  }
  return map;
}

// The start is cell (2, 2) (world 128, 128).
constexpr int kStart = 2;

Map OpenRing(Map map) {
  const std::size_t n = map.size();
  for (std::size_t i = 0; i < n; ++i) map[0][i] = map[n - 1][i] = map[i][0] = map[i][n - 1] = 0;
  return map;
}

Map WallsRoundStart(Map map) {
  for (int dy = -1; dy <= 1; ++dy) {
    for (int dx = -1; dx <= 1; ++dx) map[kStart + dy][kStart + dx] = (dx == 0 && dy == 0) ? 0 : 1;
  }
  return map;
}

Map StartInWall(Map map) {
  map[kStart][kStart] = 1;
  return map;
}

// Every wall cell another wall value, the extremes of the 16-bit cell included.
Map OddValues(Map map) {
  const int values[] = {2, -1, 255, 32767, -32768, 7, 256};
  int next = 0;
  for (auto& row : map) {
    for (int& cell : row) {
      if (cell != 0) cell = values[next++ % 7];
    }
  }
  return map;
}

void WriteMap(const fs::path& file, const Map& map) {
  std::ofstream out(file);
  for (const auto& row : map) {
    for (std::size_t x = 0; x < row.size(); ++x) out << (x ? "," : "") << row[x];
    out << "\r\n";
  }
}

// --- the runs -----------------------------------------------------------------

struct SoakCase {
  std::string name;
  const char* program;
  std::vector<std::string> args;  // besides --headless and --keys
  std::function<void(Script&)> keys;
  Map (*change_map)(Map);         // maze_window: its maps changed so (nullptr: as shipped)
  std::size_t dump_bytes;         // the --dump of the end: the view the run ended in
};

void PrintTo(const SoakCase& c, std::ostream* out) { *out << c.name; }

class Soak : public ::testing::TestWithParam<SoakCase> {};

TEST_P(Soak, LongKeyScriptEndsCleanly) {
  const SoakCase& c = GetParam();
  const uint64_t seed = Seed();
  Script script(seed);
  c.keys(script);
  ASSERT_LT(script.text().size(), kMaxScriptBytes) << "the script is too long for one argument";

  const fs::path folder = fs::path(PAGEDEMOS_BINARY_DIR) / "fuzz" / "soak" / c.name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path keys_file = folder / "keys.txt";
  std::ofstream(keys_file) << script.text();

  std::vector<std::string> args = c.args;
  if (c.change_map != nullptr) {
    const fs::path data = fs::path(PAGEDEMOS_SOURCE_DIR) / "maze/maze_window/data";
    for (const char* picture : {"wall.bmp", "cloud2.bmp"}) fs::copy_file(data / picture, folder / picture);
    WriteMap(folder / "Map.dat", c.change_map(ShippedMap(true)));
    WriteMap(folder / "Map2.dat", c.change_map(ShippedMap(false)));
    args.insert(args.end(), {"--data", folder.string()});
  }

  std::ostringstream replay;
  replay << "seed " << seed << ", " << script.keys() << " keys, " << script.reads() << " keyboard reads; replay: "
         << fuzz::ProgramPath(c.program) << " --headless";
  for (const std::string& arg : args) replay << ' ' << arg;
  replay << " --keys \"$(cat " << keys_file.string() << ")\"";
  std::cout << replay.str() << "\n";

  const fs::path dump = folder / "end.raw";
  args.insert(args.begin(), {"--headless", "--dump", dump.string(), "--keys", script.text()});
  const fuzz::ProgramResult result = fuzz::RunProgram(c.program, args, kCpuSeconds);
  EXPECT_TRUE(result.exited && result.status == 0) << result.Describe() << "\n" << replay.str();
  EXPECT_EQ(result.error_output, "") << replay.str();
  std::error_code no_dump;
  EXPECT_EQ(fs::file_size(dump, no_dump), c.dump_bytes) << "the run did not end in the view it was for";
}

// Video memory and the palette.
constexpr std::size_t kScreenDump = 64000 + 768;

std::vector<SoakCase> Cases() {
  std::vector<SoakCase> cases{
      {"tile_hop", "tile_hop", {}, SteeredKeys, nullptr, kScreenDump},
      {"tile_glide", "tile_glide", {}, SteeredKeys, nullptr, kScreenDump},
      {"mazewalk", "mazewalk", {}, SteeredKeys, nullptr, kScreenDump},
      {"flipbook", "flipbook", {"--time", "86300"}, FlipbookKeys, nullptr, kScreenDump},
  };
  struct MapCase {
    const char* name;
    Map (*change)(Map);
  };
  const MapCase maps[] = {{"open_ring", OpenRing},
                          {"walls_round_start", WallsRoundStart},
                          {"start_in_wall", StartInWall},
                          {"odd_values", OddValues}};
  for (bool full_screen : {true, false}) {
    const std::string view = full_screen ? "_320x200" : "_640x480";
    const std::size_t dump_bytes = full_screen ? 320 * 200 * 2 : 640 * 480 * 2;  // 16 bits a pixel
    // Fewer keys in the larger view, whose frames take four times as long.
    const long keys = full_screen ? 20000 : 10000;
    cases.push_back({"maze_window" + view, "maze_window", {},
                     [full_screen, keys](Script& s) { WalkKeys(s, full_screen, keys); }, nullptr, dump_bytes});
    for (const MapCase& map : maps) {
      // With the outer ring open the player walks out across the whole map array
      // (321 x 201 cells of 64 units, 10 units a step); elsewhere a map's width will do.
      const int reads = map.change == OpenRing ? 2100 : (full_screen ? 140 : 70);
      cases.push_back({"maze_window" + view + "_" + map.name, "maze_window", {},
                       [full_screen, reads](Script& s) { WallPressKeys(s, full_screen, reads); }, map.change,
                       dump_bytes});
    }
  }
  return cases;
}

INSTANTIATE_TEST_SUITE_P(soak, Soak, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
