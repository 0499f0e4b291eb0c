#pragma once

#include "Core/Name.h"
#include "Core/Serialization/BitReader.h"
#include "Core/Serialization/BitWriter.h"

// One piece of channel traffic inside a packet. The payload is opaque here: a control message, later actor
// properties or a remote call. Reliable bunches carry their channel's reliable sequence; a payload larger than one
// bunch travels as consecutive partial bunches (initial ... final). A bunch that opens its channel names the
// channel's kind until the peer has acknowledged the opening.
struct FNetBunch
{
	// Upper bounds a reader enforces, so no field can ask it for more than a packet holds.
	static constexpr int32 MaxPayloadBytes = 1024;
	static constexpr int32 MaxChannelNameChars = 64;
	static constexpr uint32 MaxChannelIndex = 65535;

	uint32 ChIndex = 0;
	bool bReliable = false;
	bool bOpen = false;
	bool bClose = false;
	bool bPartial = false;
	bool bPartialInitial = false;
	bool bPartialFinal = false;
	FName ChName;
	// Reliable: the channel's reliable sequence. Unreliable partial: the channel's unreliable piece number.
	uint32 ChSequence = 0;
	TArray<uint8> Payload;

	// Writes a "bunch follows" bit and the bunch.
	void Write(FBitWriter& Writer) const;
	// Reads one bunch after its "bunch follows" bit; false (reader in error or the bunch malformed) on failure.
	bool Read(FBitReader& Reader);
	// The most bits Write can take for this bunch.
	int64 GetMaxWireBits() const;
};
