// The one part of a PC's memory map that page routines must know: the page at
// segment A000h lies on the video card, behind the slow ISA bus, and every byte
// moved into or out of it costs bus time; a byte moved or set in any other page
// or buffer costs the processor's memory time, and every call of a page routine
// costs its own. The machine that owns the screen attaches it to the bus for as
// long as it exists, with the meter that keeps its time; page routines report
// their work through PageWork. With nothing attached (the page library used
// outside a machine) a report is one load and one test, and costs nothing.
#pragma once

#include <cstddef>

#include "common/page.h"
#include "common/thread_attachment.h"

namespace pagelib {

// Whoever keeps the time of the memory work. The calls of page routines on
// ordinary pages and their bytes are counted in the attachment (a counter add
// each, no call), and the meter takes them from there before it charges
// anything else (VideoBusAttachment::TakePageWork).
class MemoryMeter {
 public:
  // `bytes` are about to be moved into or out of video memory over the bus,
  // by a call of a page routine (`calls` 1) or by more of the same call (0).
  virtual void MovedOverBus(std::size_t calls, std::size_t bytes) = 0;

 protected:
  ~MemoryMeter() = default;
};

// Puts a page on the video bus of this thread from construction to
// destruction. Attachments nest: a machine made while another exists (a test
// inside a test) attaches its own page, and the older one stays attached; the
// newest one's meter is charged for the work on ordinary pages.
class VideoBusAttachment : public ThreadAttachment<VideoBusAttachment> {
 public:
  VideoBusAttachment(const Page& page, MemoryMeter& meter) : page_(&page), meter_(&meter) {}

  // Whether a writer to this page reports its bytes row by row before each row
  // (someone watches the screen as it is written) or all at once before the
  // first (nobody does, and the reports stay few).
  void ReportRowByRow(bool row_by_row) { row_by_row_ = row_by_row; }

  // The calls on ordinary pages, and the bytes they moved or set, since the
  // last time; true when there were any.
  bool TakePageWork(std::size_t& calls, std::size_t& bytes) {
    if (pending_calls_ == 0) return false;
    calls = pending_calls_;
    bytes = pending_bytes_;
    pending_calls_ = pending_bytes_ = 0;
    return true;
  }
  bool HasPageWork() const { return pending_calls_ != 0; }

 private:
  friend class PageWork;
  const Page* page_;
  MemoryMeter* meter_;
  bool row_by_row_ = true;
  std::size_t pending_calls_ = 0;
  std::size_t pending_bytes_ = 0;
};

// The reports of one page routine's work on one page: made once at the call,
// it knows whether the page is on the bus. Charge before you write: a routine
// reports bytes for the screen before it writes them.
class PageWork {
 public:
  explicit PageWork(const Page& page) {
    VideoBusAttachment* a = VideoBusAttachment::newest();
    owner_ = a;
    for (; a; a = a->older()) {
      if (a->page_ == &page) {
        owner_ = a;
        on_bus_ = true;
        row_by_row_ = a->row_by_row_;
        return;
      }
    }
  }
  bool on_bus() const { return on_bus_; }
  // Rows written to the page must be reported one at a time.
  bool row_by_row() const { return row_by_row_; }
  // The call, and the bytes it moves or sets in this page: in ordinary memory,
  // or over the bus (then a row's bytes before the row is written).
  void Call(std::size_t bytes) const {
    if (!owner_) return;
    if (on_bus_) {
      owner_->meter_->MovedOverBus(1, bytes);
    } else {
      ++owner_->pending_calls_;
      owner_->pending_bytes_ += bytes;
    }
  }
  // More bytes of the same call over the bus (a row of the screen); in ordinary
  // memory they were all reported with the call.
  void BusBytes(std::size_t bytes) const {
    if (on_bus_) owner_->meter_->MovedOverBus(0, bytes);
  }

 private:
  VideoBusAttachment* owner_ = nullptr;  // the newest, or the one the page is on
  bool on_bus_ = false;
  bool row_by_row_ = false;
};

}  // namespace pagelib
