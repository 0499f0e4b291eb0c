#include "Ostrel_Grove/Variant_Shooter/ShooterUI.h"
