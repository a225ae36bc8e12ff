// The panel of the machine's insides (web/insides.js) reads the machine of
// the program running in the canvas through these entry points: its clock
// and where the time went, the DAC's palette, video memory, the pages and
// block buffers the program made, the beam. They only read: nothing here
// charges time, moves the beam or changes a byte.
#include <emscripten/emscripten.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/host/formats/picture_files.h"
#include "platform/host/options/options.h"
#include "platform/host/web/web_host.h"
#include "platform/machine/beam.h"
#include "platform/machine/machine.h"

namespace {

using namespace platform;
using platform::host::RunningWebHost;

static_assert(sizeof(Palette) == 768, "the page reads the palette as 768 bytes of red, green, blue");

const Machine* RunningMachine() {
  const platform::host::WebHost* host = RunningWebHost();
  return host ? host->machine() : nullptr;
}

// A short sum of a segment's bytes, for the page to see whether it changed.
uint32_t SumOf(const Segment& segment) {
  uint64_t sum = 0xcbf29ce484222325u;
  for (std::size_t i = 0; i < kSegmentBytes; i += 8) {
    uint64_t word;
    std::memcpy(&word, segment.bytes + i, 8);
    sum = (sum ^ word) * 0x100000001b3u;
  }
  return static_cast<uint32_t>(sum ^ (sum >> 32));
}

// The rows of video memory that differ from the beam's last picture: what the
// program wrote since the beam read them.
int RowsNotShown(const Page& video, const ScannedPicture& shown) {
  int rows = 0;
  for (int row = 0; row < kScreenHeight; ++row) {
    const std::size_t at = static_cast<std::size_t>(row) * kScreenWidth;
    if (std::memcmp(video.bytes + at, shown.pixels->bytes + at, kScreenWidth) != 0) ++rows;
  }
  return rows;
}

void AddLine(std::string& text, std::string_view name, const std::string& value) {
  text.append(name).append("\t").append(value).append("\n");
}

}  // namespace

extern "C" {

// The machine's state as lines of tab-separated fields, empty when nothing runs
// (the page reads the rest only when this text changed):
//   display  text | indexed | rgb565, width, height
//   version  the picture's version (it moves whenever the picture may have changed)
//   palette  the DAC's count of changes
//   clock    machine nanoseconds, of which the clock moved on from outside the machine
//   speed    the speed as the window shows it, "paused" or "running"
//   machine  the period machine's name
//   frame    the program's frame now
//   beam     the line the beam is on (0 to 448), the number of its last picture, the rows of video memory written since it read them
//   work     a kind of work's name and the nanoseconds spent on it, one line a kind
//   segment  its index in the list, its number, page | block, a sum of its bytes, one line each made
EMSCRIPTEN_KEEPALIVE const char* pagedemos_insides_state() {
  static std::string text;
  text.clear();
  const platform::host::WebHost* host = RunningWebHost();
  const Machine* machine = RunningMachine();
  if (machine == nullptr || host->clock() == nullptr) return text.c_str();
  const Frame frame = machine->CurrentFrame();
  // The clock as charged so far (Machine::clock() would charge the page routines' latest work first).
  const MachineClock& clock = *host->clock();
  const char* kinds[] = {"text", "indexed", "rgb565"};
  AddLine(text, "display", std::string(kinds[static_cast<int>(frame.kind)]) + "\t" + std::to_string(frame.width) +
                               "\t" + std::to_string(frame.height));
  AddLine(text, "version", std::to_string(frame.version));
  AddLine(text, "palette", std::to_string(machine->dac().changes()));
  AddLine(text, "clock", std::to_string(clock.now()) + "\t" + std::to_string(clock.moved_on()));
  AddLine(text, "speed", platform::host::SpeedText(host->speed()) + "\t" + (host->paused() ? "paused" : "running"));
  AddLine(text, "machine", std::string(clock.machine().name));
  AddLine(text, "frame", std::to_string(machine->frame()));
  if (frame.beam != nullptr) {
    const ScannedPicture& shown = frame.beam->picture();
    AddLine(text, "beam", std::to_string(Beam::LineAt(clock.now())) + "\t" + std::to_string(shown.number) + "\t" +
                              std::to_string(RowsNotShown(*frame.video, shown)));
  }
  for (std::size_t kind = 0; kind < kWorkKinds; ++kind) {
    const Work work = static_cast<Work>(kind);
    AddLine(text, "work", std::string(WorkName(work)) + "\t" + std::to_string(clock.spent(work)));
  }
  const auto& made = machine->made_segments();
  for (std::size_t i = 0; i < made.size(); ++i) {
    AddLine(text, "segment", std::to_string(i) + "\t" + std::to_string(made[i].number) + "\t" +
                                 (made[i].is_page ? "page" : "block") + "\t" + std::to_string(SumOf(*made[i].memory)));
  }
  return text.c_str();
}

// The DAC's palette: 256 entries of red, green and blue, 6 bits each (null when nothing runs).
EMSCRIPTEN_KEEPALIVE const uint8_t* pagedemos_insides_palette() {
  const Machine* machine = RunningMachine();
  return machine ? &machine->dac().palette().entries[0].red : nullptr;
}

// Video memory's 65536 bytes.
EMSCRIPTEN_KEEPALIVE const uint8_t* pagedemos_insides_video() {
  const Machine* machine = RunningMachine();
  return machine ? machine->video().bytes : nullptr;
}

// The 65536 bytes of the made segment at `index` of the state's list (null past its end).
EMSCRIPTEN_KEEPALIVE const uint8_t* pagedemos_insides_segment(int index) {
  const Machine* machine = RunningMachine();
  if (machine == nullptr || index < 0 || static_cast<std::size_t>(index) >= machine->made_segments().size()) {
    return nullptr;
  }
  return machine->made_segments()[static_cast<std::size_t>(index)].memory->bytes;
}

// The beam's last picture, what the display shows, as red, green, blue and
// alpha bytes, each row through the palette it was read with (null without a beam).
EMSCRIPTEN_KEEPALIVE const uint8_t* pagedemos_insides_screen() {
  static std::vector<uint8_t> rgba;
  const Machine* machine = RunningMachine();
  if (machine == nullptr) return nullptr;
  const Frame frame = machine->CurrentFrame();
  if (frame.beam == nullptr) return nullptr;
  rgba = platform::host::NativeRgba(frame);
  return rgba.data();
}

// The frame each row of the beam's last picture came from, 200 numbers (null without a beam).
EMSCRIPTEN_KEEPALIVE const double* pagedemos_insides_frame_of_row() {
  static std::array<double, kScreenHeight> rows;
  const Machine* machine = RunningMachine();
  if (machine == nullptr) return nullptr;
  const Frame frame = machine->CurrentFrame();
  if (frame.beam == nullptr) return nullptr;
  const ScannedPicture& shown = frame.beam->picture();
  for (int row = 0; row < kScreenHeight; ++row) rows[row] = static_cast<double>(shown.frame_of_row[row]);
  return rows.data();
}

}  // extern "C"
