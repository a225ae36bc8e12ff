// The collection's own code names the shared types of namespace pagelib
// without the namespace. Not installed: a user of the installed library keeps
// them in the namespace (cmake/Install.cmake).
#pragma once

#include "common/page.h"
#include "common/palette.h"
#include "common/video_bus.h"

using pagelib::kScreenWidth;
using pagelib::kScreenHeight;
using pagelib::kPictureBytes;
using pagelib::kSegmentBytes;
using pagelib::Segment;
using pagelib::Page;
using pagelib::BlockBuffer;
using pagelib::BlockBytes;
using pagelib::MakePage;
using pagelib::MakeBlockBuffer;
using pagelib::SegmentWatch;
using pagelib::SegmentWatchAttachment;

using pagelib::Rgb6;
using pagelib::Palette;
using pagelib::Expand6To8;

using pagelib::MemoryMeter;
using pagelib::VideoBusAttachment;
using pagelib::PageWork;
