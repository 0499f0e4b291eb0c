#include "AudioTestTypes.h"
