#pragma once

// SDL opens ALSA where no sound server answers, and ALSA's library prints its own error lines to standard error
// when the machine has no sound card. The audio layer reports a device that does not open itself (and then plays
// silently), so those lines are only noise in the player's log.
namespace AlsaErrorSilencer
{
// Routes the ALSA library's error messages nowhere, once per process; nothing where the library is not installed.
void Silence();
} // namespace AlsaErrorSilencer
