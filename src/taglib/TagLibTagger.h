#pragma once
// platform::Tagger on TagLib: ID3v2.4 frames in MP3 files, a RIFF INFO list in WAV files.

#include "platform/Tagger.h"

#include <memory>

namespace taglib {

std::unique_ptr<platform::Tagger> MakeTagLibTagger();

} // namespace taglib
