#pragma once

#include <string>
#include <string_view>

namespace AccountService
{
// One line on standard error. Callers pass no secrets: no tokens, keys, passwords, bodies or query strings.
void LogInfo(std::string_view Message);
void LogError(std::string_view Message);

// Request paths come from outside; control characters are escaped so a path cannot forge log lines.
std::string SanitizeForLog(std::string_view Text, size_t MaxLength = 200);
} // namespace AccountService
