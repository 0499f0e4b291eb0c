#pragma once

#include "RouteRegistry.h"
#include "ServiceContext.h"

namespace AccountService
{
// The routes the game's dedicated server calls, each behind the X-Server-Key: join/redeem, validate, profile,
// save and death; and the public-address lookup, which like any such service needs no key.
void RegisterServerRoutes(FRouteRegistry& Routes);
} // namespace AccountService
