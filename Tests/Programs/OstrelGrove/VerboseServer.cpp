// The game's executable with the game's log at verbose level, where the admission reports each step of a joining
// player, so that process tests can follow a player from the login to the spawn.

#include "Core/Logging.h"
#include "Launch.h"

int main(int ArgC, char* ArgV[])
{
	LogTemp.SetVerbosity(ELogVerbosity::Verbose);
	return GuardedMain(ArgC, ArgV);
}
