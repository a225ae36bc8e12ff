// The collection's own code names the page routines without the namespace.
// Not installed: a user of the installed library keeps them in the namespace
// (cmake/Install.cmake).
#pragma once

#include "common/short_names.h"
#include "pagelib/pagelib.h"

using pagelib::CopyPage;
using pagelib::FillPage;
using pagelib::PutPixel;
using pagelib::PixelColour;
using pagelib::GrabBlock;
using pagelib::PutBlock;
using pagelib::PutBlockTransparent;
using pagelib::HLine;
using pagelib::VLine;
