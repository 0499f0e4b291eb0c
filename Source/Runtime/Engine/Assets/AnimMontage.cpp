#include "Engine/Assets/AnimMontage.h"
