#pragma once

#include "RouteRegistry.h"
#include "ServiceContext.h"

#include <string>
#include <string_view>

namespace AccountService
{
// The page the game opens in the player's browser ("approve?code=..."): a sign-in form whose success approves
// the waiting browser sign-in. Tests post the same form.
void RegisterApprovalPage(FRouteRegistry& Routes, FServiceContext& Context);

std::string HtmlEscape(std::string_view Text);
} // namespace AccountService
