// Keeps libasound's own error lines off standard error: the program says in one line when it has no sound.
#pragma once

namespace platform::dsound {

// Before SDL's ALSA driver starts. Does nothing when libasound is not installed or ALSA is not wanted.
void SilenceAlsaErrors();

}  // namespace platform::dsound
