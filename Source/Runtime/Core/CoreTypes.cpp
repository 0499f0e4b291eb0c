/*
 * Reports a failed check on stderr and aborts, so execution never resumes.
 */
#include "Core/CoreTypes.h"

#include <cstdio>
#include <cstdlib>

void OstrelCheckFailed(const char* Expression, const char* File, int Line)
{
	std::fprintf(stderr, "Assertion failed: %s [%s:%d]\n", Expression, File, Line);
	std::fflush(stderr);
	std::abort();
}
