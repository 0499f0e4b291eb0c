#include "Audio/AlsaErrorSilencer.h"

#include <dlfcn.h>

namespace
{
extern "C" void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

using FAlsaErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
using FSetAlsaErrorHandler = int (*)(FAlsaErrorHandler);

bool InstallSilentHandler()
{
	// The library stays loaded, so SDL's own load of it later finds the same handler in place.
	void* Library = dlopen("libasound.so.2", RTLD_LAZY | RTLD_GLOBAL);
	if (!Library)
	{
		return false;
	}
	const auto SetHandler = reinterpret_cast<FSetAlsaErrorHandler>(dlsym(Library, "snd_lib_error_set_handler"));
	return SetHandler && SetHandler(&IgnoreAlsaError) == 0;
}
} // namespace

void AlsaErrorSilencer::Silence()
{
	static const bool bInstalled = InstallSilentHandler();
	(void)bInstalled;
}
