#pragma once

#include "Core/CoreTypes.h"

// Facts about the running application that the command line decides.
class FApp
{
public:
	// Started with -unattended: no person is there to answer (automated runs), so nothing per-user is read or cleared.
	static bool IsUnattended();
};
