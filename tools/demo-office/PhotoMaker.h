#pragma once

#include "DemoRandom.h"

#include <string>

namespace orvalis::demo {

// Small generated pictures, JPEG-encoded, for patient photos and image attachments of the history.
// The same draws from `random` give the same bytes.
std::string MakePortraitJpeg(DemoRandom& random, int width, int height);
// A grey scan with a bright oval structure, as an ultrasound or X-ray series would look.
std::string MakeScanJpeg(DemoRandom& random, int width, int height);

} // namespace orvalis::demo
