// The pages of a capture card with an MPEG-2 encoder of its own, over the
// card's encoder property set: the format pages choose the analog standard
// and the picture size, the encoder pages the bit rate, the picture size,
// the sound's sample rate and the group of pictures. Each page reads the
// encoder's values when it opens and writes the ones changed on Apply.
#pragma once

#include "platform/dshow/DShow.h"

// Enters the page classes of the encoder card into the class registry.
void RegisterEncoderPropertyPageClasses();
