/*
 * Computes the relative luminance of sRGB colours, and from it contrast ratios, blends and
 * readable text colours. ReadableOn steps from the text colour towards black or white through Mix
 * until ContrastRatio meets the minimum.
 */
#include "tabrix/ui/TextContrast.h"

#include <cmath>

namespace kv {

namespace {

double Linear(uint32_t channel) {
  const double c = static_cast<double>(channel & 0xFF) / 255.0;
  // Each channel is scaled to 0..1 and linearised with the sRGB curve.
  return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

double Luminance(uint32_t rgb) {
  return 0.2126 * Linear(rgb >> 16) + 0.7152 * Linear(rgb >> 8) + 0.0722 * Linear(rgb);
}

uint32_t Mix(uint32_t a, uint32_t b, int percentA) {
  uint32_t out = 0;
  for (int shift = 0; shift <= 16; shift += 8) {
    const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
    // Adding 50 rounds to the nearest value. Example: 200 at 70 % over 0 gives 14050 / 100 = 140.
    const uint32_t c = (ca * static_cast<uint32_t>(percentA) + cb * static_cast<uint32_t>(100 - percentA) + 50) / 100;
    out |= c << shift;
  }
  return out;
}

}  // namespace

double ContrastRatio(uint32_t rgbA, uint32_t rgbB) {
  const double a = Luminance(rgbA), b = Luminance(rgbB);
  // The lighter colour goes on top, so the order of the arguments does not matter. White and black
  // give 1.05 / 0.05 = 21.
  return (a > b ? a + 0.05 : b + 0.05) / (a > b ? b + 0.05 : a + 0.05);
}

uint32_t BlendOver(uint32_t rgbOver, uint32_t rgbUnder, int opacityPercent) {
  return Mix(rgbOver, rgbUnder, opacityPercent);
}

uint32_t ReadableOn(uint32_t text, uint32_t background, double minimum) {
  // Black or white always reaches 4.5 against one side; step towards it in 5 % steps.
  const uint32_t extreme = Luminance(background) > 0.18 ? 0x000000 : 0xFFFFFF;
  // Step 0 is the text colour unchanged and step 100 is the extreme itself; there are 21 tries in
  // all.
  for (int towards = 0; towards <= 100; towards += 5) {
    const uint32_t candidate = Mix(extreme, text, towards);
    if (ContrastRatio(candidate, background) >= minimum) return candidate;
  }
  return extreme;
}

}  // namespace kv
