#include "platform/host/run/saved_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host/run/pacer.h"
#include "platform/host/run/run_log.h"
#include "platform/machine/errors.h"
#include "platform/machine/machine_clock.h"
#include "tests/support/test_folder.h"

namespace platform::host {
namespace {

using Kind = RunEvent::Kind;

constexpr std::string_view kHeader =
    "pagedemos-run 1\n"
    "program probe\n"
    "machine 486dx2-66\n"
    "speed 1\n"
    "start 100.5\n";

RunEvent At(int64_t time, uint32_t call, Kind kind) {
  RunEvent event;
  event.at = {time, call};
  event.kind = kind;
  return event;
}

// Every kind of event, written and read back, is the same run, to the nanosecond.
TEST(SavedRunTest, EveryEventReadsBackAsWritten) {
  SavedRun run;
  run.program = "maze_window";
  run.machine = "pentium-100";
  run.speed = 0.25;
  run.start = 86399.999999999;
  RunEvent key = At(1, 0, Kind::kKey);
  key.key = keys::Function(12);
  RunEvent blank = At(1, 0, Kind::kKey);
  blank.key = KeyForCharacter(' ');
  RunEvent hash = At(1, 0, Kind::kKey);
  hash.key = KeyForCharacter('#');
  RunEvent down = At(2, 3, Kind::kEvent);
  down.input = {InputEvent::Kind::kKeyDown, keys::kEscape};
  RunEvent up = At(2, 3, Kind::kEvent);
  up.input = {InputEvent::Kind::kKeyUp, KeyForCharacter('Z')};
  RunEvent press = At(2, 4, Kind::kMouse);
  press.input = {InputEvent::Kind::kMouseDown, Key{}, 639, 479, 2};
  RunEvent release = At(2, 4, Kind::kEvent);
  release.input = {InputEvent::Kind::kMouseUp, Key{}, 0, 7};
  RunEvent wheel = At(2, 4, Kind::kEvent);
  wheel.input = InputEvent::Wheel(-3);
  RunEvent wait = At(2, 4, Kind::kWait);
  wait.to = 1'000'000'007;
  RunEvent speed = At(1'000'000'007, 0, Kind::kSpeed);
  speed.speed = MachineClock::kUnpaced;
  RunEvent slower = At(1'000'000'008, 0, Kind::kSpeed);
  slower.speed = 0.5;
  RunEvent idles = At(1'000'000'008, 0, Kind::kIdles);
  idles.calls = 250;
  RunEvent idle = At(2'000'000'000, 0, Kind::kIdle);
  idle.to = 4'000'000'000'000'000'000;
  run.events = {key, blank, hash, down, up, press, release, wheel, wait, speed, slower, idles, idle,
                At(4'000'000'000'000'000'000, 0, Kind::kPause), At(4'000'000'000'000'000'000, 0, Kind::kStep),
                At(4'000'000'000'000'000'000, 1, Kind::kResume), At(4'000'000'000'000'000'000, 2, Kind::kEnd)};
  const std::string text = FormatSavedRun(run);
  std::string error;
  auto read = ParseSavedRun(text, error);
  ASSERT_TRUE(read) << error << "\n" << text;
  EXPECT_EQ(read->program, run.program);
  EXPECT_EQ(read->machine, run.machine);
  EXPECT_EQ(read->speed, run.speed);
  EXPECT_EQ(std::llround(read->start * 1e9), std::llround(run.start * 1e9));
  ASSERT_EQ(read->events.size(), run.events.size()) << text;
  for (std::size_t i = 0; i < run.events.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(read->events[i].at, run.events[i].at);
    EXPECT_EQ(read->events[i].kind, run.events[i].kind);
    EXPECT_EQ(read->events[i].key, run.events[i].key);
    EXPECT_EQ(read->events[i].input, run.events[i].input);
    EXPECT_EQ(read->events[i].to, run.events[i].to);
    EXPECT_EQ(read->events[i].speed, run.events[i].speed);
    EXPECT_EQ(read->events[i].calls, run.events[i].calls);
  }
  EXPECT_EQ(FormatSavedRun(*read), text);
  // A program that ended by itself: its exit, at a time of its own after the last call.
  run.events.back() = At(4'000'000'000'000'000'001, 0, Kind::kExit);
  read = ParseSavedRun(FormatSavedRun(run), error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(read->events.back().kind, Kind::kExit);
  EXPECT_EQ(FormatSavedRun(*read), FormatSavedRun(run));
}

TEST(SavedRunTest, ReadsWhatAHandWouldWrite) {
  std::string error;
  std::string text(kHeader);
  text += "\n# comments and blank lines\n  0.5   key   a  \r\n0.5/2 wait 2\n3 end";
  auto run = ParseSavedRun(text, error);
  ASSERT_TRUE(run) << error;
  ASSERT_EQ(run->events.size(), 3u);
  EXPECT_EQ(run->events[0].at, (CallPoint{500'000'000, 0}));
  EXPECT_EQ(run->events[1].at, (CallPoint{500'000'000, 2}));
  EXPECT_EQ(run->events[1].to, 2'000'000'000);
  EXPECT_EQ(run->events[2].kind, Kind::kEnd);
  EXPECT_EQ(run->start, 100.5);
}

// A file edited by hand into something that is no run: one line naming the line and what is wrong.
TEST(SavedRunTest, ABadFileIsOneLineNamingItsLine) {
  struct Case {
    std::string text;
    std::string error;
  };
  const std::string header(kHeader);
  const Case cases[] = {
      {"", "line 1: not a saved run (it starts with 'pagedemos-run 1')"},
      {"GIF89a", "line 1: not a saved run (it starts with 'pagedemos-run 1')"},
      {"pagedemos-run 2\n", "line 1: version 2 of saved runs is not known (this program reads 1)"},
      {"pagedemos-run 1\nprogram probe\n", "no 'machine' line"},
      {"pagedemos-run 1\nprogram probe\nmachine 8086\n", "line 3: unknown machine '8086'"},
      {"pagedemos-run 1\nprogram probe\nmachine 486dx2-66\nspeed 0\n", "line 4: bad speed '0' (0.001 to 1000, or max)"},
      {"pagedemos-run 1\nprogram probe\nmachine 486dx2-66\nspeed 1\nstart 86400\n",
       "line 5: bad start '86400' (seconds from 0 to below 86400)"},
      {"pagedemos-run 1\nprogram probe\n0 key a\n", "line 3: an event before the 'machine' line"},
      {header + "0 key a\nprogram stamp\n", "line 7: 'program' after the events"},
      {header + "program\n", "line 6: 'program' takes one value"},
      {header + "hello there\n", "line 6: unknown line 'hello there'"},
      {header + "0.5 key\n", "line 6: wrong number of values for 'key'"},
      {header + "0.5\n", "line 6: no event after the time"},
      {header + "0.5 jump\n", "line 6: unknown event 'jump'"},
      {header + "0.5 key ctrl\n", "line 6: unknown key 'ctrl'"},
      {header + "0.5 key f13\n", "line 6: unknown key 'f13'"},
      {header + "0.5 event down meta\n", "line 6: unknown key 'meta'"},
      {header + "0.5 event press 1 2\n", "line 6: bad event 'press'"},
      {header + "0.5 mouse press 1 2 3\n", "line 6: bad mouse 'press'"},
      {header + "0.5 event wheel 0\n", "line 6: bad event 'wheel'"},
      {header + "0.5 event kick 1\n", "line 6: bad event 'kick'"},
      {header + "0.5 wait\n", "line 6: wrong number of values for 'wait'"},
      {header + "0.5 wait soon\n", "line 6: bad time 'soon'"},
      {header + "0.5 speed 2000\n", "line 6: bad speed '2000' (0.001 to 1000, or max)"},
      {header + "0.5 end now\n", "line 6: wrong number of values for 'end'"},
      {header + "1.2.3 key a\n", "line 6: bad time '1.2.3'"},
      {header + "1.0000000001 key a\n", "line 6: bad time '1.0000000001'"},
      {header + "1e3 key a\n", "line 6: bad time '1e3'"},
      {header + "4611686019 key a\n", "line 6: bad time '4611686019'"},
      {header + "1/0 key a\n", "line 6: bad call '1/0'"},
      {header + "1/x key a\n", "line 6: bad call '1/x'"},
      {header + "2 key a\n1 key b\n", "line 7: the time goes backwards (1.000000000 after 2.000000000)"},
      {header + "2/3 key a\n2/1 key b\n", "line 7: the time goes backwards (2.000000000/1 after 2.000000000/3)"},
      {header + "1 wait 5\n4 key b\n", "line 7: the time goes backwards (4.000000000 after the clock reached 5.000000000)"},
      {header + "3 idle 2\n", "line 6: the clock moves back (to 2.000000000 at 3.000000000)"},
      {header + "3 end\n4 key a\n", "line 7: an event after the end"},
      // The whole time against the clock's end, 2^62 ns, where the clock stands.
      {header + "4611686018.427387904 key a\n", "line 6: bad time '4611686018.427387904'"},
      {header + "4611686018.999999999 key a\n", "line 6: bad time '4611686018.999999999'"},
      {header + "1 wait 4611686018.427387904\n", "line 6: bad time '4611686018.427387904'"},
      {header + "4611686018.427380000 idles 1\n", "line 6: idles past the clock's end"},
      {header + "1 idles 0\n", "line 6: bad count '0' (calls from 1 to 1000000000)"},
      {header + "1/2 exit\n", "line 6: an exit is at a time, not a call"},
      {header + "5 key a\n4 exit\n", "line 7: the time goes backwards (the exit at 4.000000000)"},
      {header + "1 wait 5\n4 exit\n", "line 7: the time goes backwards (the exit at 4.000000000)"},
      {header + "3 exit\n4 key a\n", "line 7: an event after the end"},
      {header + "3 end\n4 exit\n", "line 7: an event after the end"},
      // Bounds, and text from outside quoted safely: escaped, cut at 100 characters.
      {header + std::string("0.5 key a\0b\n", 13), "line 6: a NUL byte in the line"},
      {header + "#" + std::string(4096, 'x') + "\n", "line 6: longer than 4096 characters"},
      {header + "0.5 key \x1b]0;title\x07\n", "line 6: unknown key '\\e]0;title\\x07'"},
      {header + "0.5 key \xc2\x9b\xff\xc3\xbc\n", "line 6: unknown key '\\xc2\\x9b\\xff\xc3\xbc'"},
      {header + "x" + std::string(300, 'y') + "\n", "line 6: unknown line 'x" + std::string(99, 'y') + "...'"},
      [&] {  // escapes count as they are shown: 25 of four characters fill the 100
        std::string shown;
        for (int i = 0; i < 25; ++i) shown += "\\x94";
        return Case{header + "0.5 key " + std::string(120, '\x94') + "\n", "line 6: unknown key '" + shown + "...'"};
      }(),
      {"pagedemos-run " + std::string(200, '9') + "\n",
       "line 1: version " + std::string(100, '9') + "... of saved runs is not known (this program reads 1)"},
      {std::string(kMaxSavedRunBytes + 1, '#'), "the run is longer than 16 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    EXPECT_FALSE(ParseSavedRun(c.text, error));
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(error.find('\n'), std::string::npos);
  }
}

TEST(SavedRunTest, AFileThatCannotBeReadIsNamed) {
  TestFolder folder;
  std::string error;
  EXPECT_FALSE(ReadSavedRun(folder.path() / "none.run", error));
  EXPECT_EQ(error, "'" + (folder.path() / "none.run").string() + "': no such file");
  EXPECT_FALSE(ReadSavedRun(folder.path(), error));
  EXPECT_EQ(error, "'" + folder.str() + "': not a file");
  std::ofstream(folder.path() / "bad.run") << kHeader << "1 key ctrl\n";
  EXPECT_FALSE(ReadSavedRun(folder.path() / "bad.run", error));
  EXPECT_EQ(error, (folder.path() / "bad.run").string() + ": line 6: unknown key 'ctrl'");
  // Past the bound the file is not read at all: a sparse gigabyte is refused at once.
  std::filesystem::resize_file(folder.path() / "bad.run", std::uintmax_t{1} << 30);
  EXPECT_FALSE(ReadSavedRun(folder.path() / "bad.run", error));
  EXPECT_EQ(error, (folder.path() / "bad.run").string() + ": the run is longer than 16 MiB");
}

// Read from a file a piece at a time, a run is the one its text gives, with
// lines across the pieces; a line past its bound is one error, wherever it ends.
TEST(SavedRunTest, AFileReadsAsItsText) {
  TestFolder folder;
  std::string text(kHeader);
  for (int i = 0; i < 3000; ++i) text += std::to_string(i) + ".25 key " + static_cast<char>('a' + i % 26) + "\n";
  text += "3000 end";  // no newline at the end
  const std::string long_line = std::string(kHeader) + "#" + std::string(9000, 'x') + "\n1 key a\n";
  for (const std::string& given : {text, long_line}) {
    std::ofstream(folder.path() / "x.run", std::ios::binary) << given;
    std::string from_text;
    std::string from_file;
    const auto parsed = ParseSavedRun(given, from_text);
    const auto read = ReadSavedRun(folder.path() / "x.run", from_file);
    ASSERT_EQ(parsed.has_value(), read.has_value()) << from_text << " / " << from_file;
    if (parsed) {
      EXPECT_EQ(FormatSavedRun(*read), FormatSavedRun(*parsed));
      EXPECT_EQ(read->events.size(), 3001u);
    } else {
      EXPECT_EQ(from_file, (folder.path() / "x.run").string() + ": " + from_text);
    }
  }
}

// The player gives each event at the call it was kept at, and no other.
TEST(SavedRunTest, ThePlayerGivesEachEventAtItsCall) {
  SavedRun run;
  RunEvent key = At(10, 1, Kind::kKey);
  key.key = KeyForCharacter('q');
  RunEvent wait = At(10, 1, Kind::kWait);
  wait.to = 500;
  run.events = {key, wait, At(700, 0, Kind::kEnd)};
  RunPlayer player(run);
  MachineClock clock;
  KeyboardBuffer buffer;
  clock.AdvanceTo(10);
  player.Enter(clock, {.keyboard = &buffer});  // the first call at 10: nothing yet
  EXPECT_TRUE(buffer.Empty());
  player.Enter(clock, {.keyboard = &buffer});  // the second
  EXPECT_EQ(buffer.Pop(), KeyForCharacter('q'));
  EXPECT_EQ(clock.now(), 500);
  clock.AdvanceTo(700);
  EXPECT_THROW(player.Enter(clock, {.keyboard = &buffer}), ProgramClosed);
}

TEST(SavedRunTest, APlayerPastAnEventItNeverReachedSaysSo) {
  SavedRun run;
  RunEvent key = At(10, 0, Kind::kKey);
  run.events = {key};
  RunPlayer player(run);
  MachineClock clock;
  KeyboardBuffer buffer;
  clock.AdvanceTo(20);
  EXPECT_THROW(player.Enter(clock, {.keyboard = &buffer}), std::runtime_error);
}

// A run played to its end and kept on from there (the page's replay going on
// live) counts the call it ended in as the same call, so that the run kept
// replays the events played and those added after, each at its own call;
// the end it played is no end of the run kept.
TEST(SavedRunTest, ARunKeptOnFromAReplaysEndReplaysWhole) {
  struct Case {
    const char* what;
    CallPoint end;  // where the run played ends: the first call at its time, or a later one
  };
  for (const Case& test : {Case{"the first call at its time", {700, 0}}, Case{"the third call at its time", {10, 2}}}) {
    SCOPED_TRACE(test.what);
    RunEvent key = At(10, 1, Kind::kKey);
    key.key = KeyForCharacter('q');
    SavedRun run;
    run.events = {key, At(test.end.time, test.end.call, Kind::kEnd)};
    // Played as a host calls: the calls at 10, then at the end's time, until the end.
    MachineClock clock;
    KeyboardBuffer buffer;
    RunPlayer player(run);
    clock.AdvanceTo(10);
    auto play_to_end = [&](RunPlayer& played, int& calls) {
      try {
        for (calls = 0; calls < 10; ++calls) {
          if (calls == 3) clock.AdvanceTo(std::max<int64_t>(clock.now(), test.end.time));
          played.Enter(clock, {.keyboard = &buffer});
        }
      } catch (const ProgramClosed&) {
      }
    };
    int calls = 0;
    play_to_end(player, calls);
    ASSERT_EQ(clock.now(), test.end.time);
    RunKeeper keeper = RunKeeper::KeepOnFrom(player.RunSoFar());
    {
      KeptCall again(&keeper, clock, Kind::kIdle);  // the call the replay ended in goes on live
      keeper.Key(KeyForCharacter('z'));
    }
    { KeptCall next(&keeper, clock, Kind::kIdle); }
    const SavedRun kept = keeper.RunSoFar(/*end_here=*/true);
    int ends = 0;
    for (const RunEvent& event : kept.events) ends += event.kind == Kind::kEnd;
    EXPECT_EQ(ends, 1);
    ASSERT_GE(kept.events.size(), 3u);
    EXPECT_EQ(kept.events[kept.events.size() - 2].at, test.end);  // 'z' at the call the replay ended in
    // Replayed from the start: 'q', then 'z' at the call where the first run ended, then the end.
    clock = MachineClock();
    clock.AdvanceTo(10);
    buffer.Clear();
    RunPlayer whole(kept);
    int whole_calls = 0;
    play_to_end(whole, whole_calls);
    EXPECT_EQ(whole_calls, calls + 1);
    EXPECT_EQ(buffer.Pop(), KeyForCharacter('q'));
    EXPECT_EQ(buffer.Pop(), KeyForCharacter('z'));
    EXPECT_TRUE(buffer.Empty());
  }
}

// Idles one after another are one line; between them, calls that move
// nothing pass. Replayed, the player moves the clock at each idle the host
// reports, as the kept run moved it, and a run cut within the line keeps the
// idles played.
TEST(SavedRunTest, IdlesInARowAreOneLineAndReplayAsKept) {
  MachineClock clock;
  RunKeeper keeper(SavedRun{});
  std::vector<int64_t> kept_times;  // the clock at each idle call, then where it moved
  auto idle_call = [&](MachineClock& c) {
    KeptCall call(&keeper, c, Kind::kIdle);
    c.AdvanceTo(ScanOutAfter(c.now()));
  };
  clock.Charge(Work::kKeyboardRead, 1);
  for (int i = 0; i < 5; ++i) {
    kept_times.push_back(clock.now());
    idle_call(clock);
    { KeptCall still(&keeper, clock, Kind::kCatchUp); }  // a sync that moved nothing
    clock.Charge(Work::kKeyboardRead, 3);
  }
  {
    KeptCall key(&keeper, clock, Kind::kIdle);
    keeper.Key(KeyForCharacter('k'));
  }
  idle_call(clock);  // after a key: a line of its own
  const int64_t end_time = clock.now();
  SavedRun run = keeper.RunSoFar(/*end_here=*/false);
  ASSERT_EQ(run.events.size(), 3u) << FormatSavedRun(run);
  EXPECT_EQ(run.events[0].kind, Kind::kIdles);
  EXPECT_EQ(run.events[0].calls, 5u);
  EXPECT_EQ(run.events[2].kind, Kind::kIdle);

  // The replay: the same calls, the host telling the player which idled.
  MachineClock replayed;
  RunPlayer player(run);
  KeyboardBuffer buffer;
  replayed.Charge(Work::kKeyboardRead, 1);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(replayed.now(), kept_times[static_cast<std::size_t>(i)]);
    player.Enter(replayed, {.keyboard = &buffer});
    player.Idled(replayed);
    player.Enter(replayed, {.keyboard = &buffer});  // the sync
    if (i == 2) {
      SavedRun cut = player.RunSoFar();  // cut after three of the five idles
      EXPECT_EQ(cut.events[0].calls, 3u);
    }
    replayed.Charge(Work::kKeyboardRead, 3);
  }
  player.Enter(replayed, {.keyboard = &buffer});
  EXPECT_EQ(buffer.Pop(), KeyForCharacter('k'));
  player.Enter(replayed, {.keyboard = &buffer});
  player.Idled(replayed);
  EXPECT_EQ(replayed.now(), end_time);
  EXPECT_TRUE(player.Done());
}

}  // namespace
}  // namespace platform::host
