#include "Ostrel_Grove/Variant_Shooter/ShooterBulletCounterUI.h"
