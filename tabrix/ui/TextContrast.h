#pragma once
// Contrast of text against its background (0xRRGGBB colours), as relative luminance ratio:
// 1 for equal colours up to 21 for black on white. Body text needs 4.5, large text 3.
#include <cstdint>

namespace kv {

inline constexpr double CONTRAST_TEXT = 4.5;
inline constexpr double CONTRAST_LARGE_TEXT = 3.0;

double ContrastRatio(uint32_t rgbA, uint32_t rgbB);
// rgbOver drawn at opacityPercent over rgbUnder.
uint32_t BlendOver(uint32_t rgbOver, uint32_t rgbUnder, int opacityPercent);
// The text colour, kept in its hue, darkened on a light background (lightened on a dark
// one) just enough to reach the minimum ratio.
uint32_t ReadableOn(uint32_t text, uint32_t background, double minimum = CONTRAST_TEXT);

}  // namespace kv
