#include "Ostrel_Grove/Framework/Ostrel_Grove.h"

#include "Core/NetworkVersion.h"

DEFINE_LOG_CATEGORY(LogOstrel_Grove);

IMPLEMENT_PRIMARY_GAME_MODULE(FOstrel_GroveModule, Ostrel_Grove, "Ostrel_Grove");

namespace
{
// The release string is also what a client sends with its join request.
constexpr const TCHAR* ProjectVersion = TEXT("2026.10.22.35");
constexpr uint32 GameNetworkProtocolVersion = 2026102235;
constexpr uint32 GameCompatibleNetworkProtocolVersion = 2026102235;
} // namespace

void FOstrel_GroveModule::StartupModule()
{
	FNetworkVersion::SetProjectVersion(ProjectVersion);
	FNetworkVersion::SetGameNetworkProtocolVersion(GameNetworkProtocolVersion);
	FNetworkVersion::SetGameCompatibleNetworkProtocolVersion(GameCompatibleNetworkProtocolVersion);
}
