#pragma once

#include "RouteRegistry.h"
#include "ServiceContext.h"

namespace AccountService
{
// The routes the game client calls: health, login, logout, login/start, login/poll and join.
void RegisterClientRoutes(FRouteRegistry& Routes, FServiceContext& Context);
} // namespace AccountService
