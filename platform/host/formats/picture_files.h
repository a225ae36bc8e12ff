// The picture of a frame as files: the raw picture and the PNG of the native picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "platform/machine/frame.h"

namespace platform::host {

// Whether the frame holds a picture (a graphics mode or a 16-bit surface).
bool HasPicture(const Frame& frame);

// Whether `name` is a numbered output file's: at least `digits` digits, then
// one of `endings` ("01-page.raw", "000.png").
bool IsNumberedName(std::string_view name, std::size_t digits, std::initializer_list<std::string_view> endings);

// Whether the frame is a picture of the display, as the raw picture and the
// PNG files of a run describe it: the 256-colour mode or an exclusive 16-bit
// display; a form of the windowed system is not one.
bool IsDisplayPicture(const Frame& frame);

// The raw picture: for a 256-colour frame the 64000 bytes of video memory row
// by row, then the palette as red, green, blue per entry (0 to 63), 64768
// bytes; for a 16-bit frame width x height little-endian RGB565 values.
// Empty when the frame holds no picture.
std::vector<uint8_t> RawPicture(const Frame& frame);

// The native picture as 8-bit red, green, blue per pixel, width x height
// pixels: a 6-bit component c shows as round(c * 255 / 63), a 5-bit one as
// round(c * 255 / 31).
std::vector<uint8_t> NativeRgb(const Frame& frame);
// The picture the display shows, with an opaque alpha byte after each pixel,
// as a canvas takes it: for a frame with the beam, the beam's last picture
// (each row through the palette it was read with), else as NativeRgb.
std::vector<uint8_t> NativeRgba(const Frame& frame);

// Writes the bytes; throws std::runtime_error with a one-line reason on failure.
void WriteBytes(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Writes the frame's native picture as a PNG; throws std::runtime_error with a
// one-line reason on failure.
void WritePng(const std::filesystem::path& path, const Frame& frame);

// Writes the PNG only if no file of that name exists yet; false if one does.
bool WritePngIfNew(const std::filesystem::path& path, const Frame& frame);

}  // namespace platform::host
