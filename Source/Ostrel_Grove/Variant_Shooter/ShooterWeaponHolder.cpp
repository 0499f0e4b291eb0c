#include "Ostrel_Grove/Variant_Shooter/ShooterWeaponHolder.h"
