/*
 * Turns a channel number into its fixed display name by indexing a table, with a range check in
 * front of the lookup.
 */
#include "PhysicsCore/CollisionChannel.h"

const TCHAR* GetCollisionChannelName(ECollisionChannel Channel)
{
	// Entries must stay in the order of ECollisionChannel, since the enum value is the index:
	// ECC_GameTraceChannel3 is 8 + 6 + 2 = 16 and reads the seventeenth name. With a name too few
	// the code still compiles, but the last slot becomes null.
	static const TCHAR* const Names[NumCollisionChannels] = {
		TEXT("WorldStatic"),		 TEXT("WorldDynamic"),		  TEXT("Pawn"),				   TEXT("Visibility"),
		TEXT("Camera"),				 TEXT("PhysicsBody"),		  TEXT("Vehicle"),			   TEXT("Destructible"),
		TEXT("EngineTraceChannel1"), TEXT("EngineTraceChannel2"), TEXT("EngineTraceChannel3"), TEXT("EngineTraceChannel4"),
		TEXT("EngineTraceChannel5"), TEXT("EngineTraceChannel6"), TEXT("GameTraceChannel1"),   TEXT("GameTraceChannel2"),
		TEXT("GameTraceChannel3"),	 TEXT("GameTraceChannel4"),	  TEXT("GameTraceChannel5"),   TEXT("GameTraceChannel6"),
		TEXT("GameTraceChannel7"),	 TEXT("GameTraceChannel8"),	  TEXT("GameTraceChannel9"),   TEXT("GameTraceChannel10"),
		TEXT("GameTraceChannel11"),	 TEXT("GameTraceChannel12"),  TEXT("GameTraceChannel13"),  TEXT("GameTraceChannel14"),
		TEXT("GameTraceChannel15"),	 TEXT("GameTraceChannel16"),  TEXT("GameTraceChannel17"),  TEXT("GameTraceChannel18"),
	};
	return IsValidCollisionChannel(Channel) ? Names[Channel] : TEXT("None");
}
