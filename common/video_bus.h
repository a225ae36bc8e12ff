// The one part of a PC's memory map that page routines must know: the page at
// segment A000h lies on the video card, behind the slow ISA bus, and every byte
// moved into or out of it costs bus time. The machine that owns that page
// attaches it to the bus for as long as it exists, with the meter that keeps
// its time; page routines report the bytes they move through ReportBusBytes.
// A page that was never attached (any page a program allocates) costs nothing.
#pragma once

#include <cstddef>

#include "common/page.h"

namespace pagelib {

// Whoever keeps the time of the bus.
class BusMeter {
 public:
  virtual void MovedOverBus(std::size_t bytes) = 0;
  // Whether a display reads the page as it goes (its beam runs): then a
  // routine that moves many rows onto it reports each row before moving it.
  virtual bool ReadsAsItGoes() const { return false; }

 protected:
  ~BusMeter() = default;
};

// Puts a page on the video bus of this thread from construction to
// destruction. Attachments nest: a machine made while another exists (a test
// inside a test) attaches its own page, and the older one stays attached.
class VideoBusAttachment {
 public:
  VideoBusAttachment(const Page& page, BusMeter& meter) : page_(&page), meter_(&meter), next_(first_) {
    first_ = this;
  }
  ~VideoBusAttachment() {
    for (VideoBusAttachment** link = &first_; *link; link = &(*link)->next_) {
      if (*link == this) {
        *link = next_;
        break;
      }
    }
  }
  VideoBusAttachment(const VideoBusAttachment&) = delete;
  VideoBusAttachment& operator=(const VideoBusAttachment&) = delete;

  // `bytes` were moved into or out of `page`: charged when it is on the bus.
  static void Report(const Page& page, std::size_t bytes) {
    if (BusMeter* meter = MeterOf(page)) meter->MovedOverBus(bytes);
  }
  // The meter of the page's bus; null for a page that is not on it.
  static BusMeter* MeterOf(const Page& page) {
    for (VideoBusAttachment* a = first_; a; a = a->next_) {
      if (a->page_ == &page) return a->meter_;
    }
    return nullptr;
  }

 private:
  const Page* page_;
  BusMeter* meter_;
  VideoBusAttachment* next_;
  static inline thread_local VideoBusAttachment* first_ = nullptr;
};

inline void ReportBusBytes(const Page& page, std::size_t bytes) { VideoBusAttachment::Report(page, bytes); }

}  // namespace pagelib

// <project names> This collection's own code names the video bus without the
// namespace; the installed headers leave these lines out (cmake/Install.cmake).
using pagelib::BusMeter;
using pagelib::VideoBusAttachment;
using pagelib::ReportBusBytes;
// </project names>
