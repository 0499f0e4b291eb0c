#pragma once

#include "Core/Array.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonValue.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"

// What the gameplay water capture of probe client 2 has done so far, and the reports a reviewer and the other
// processes read of it: verification.json in the capture's own folder, rewritten after every change so it always
// tells the latest state, and the receipt that the capture finished.
struct FNetworkViewportWaterCaptureState
{
	// The capture takes this many screenshots.
	static constexpr int32 SampleCap = 12;
	// The receipt the capture leaves in the coordination directory once all its samples are in.
	static constexpr const TCHAR* FinishedReceiptName = TEXT("client2.water-capture.finished.json");

	// The "water-gameplay" folder of the coordination directory; empty until the capture claims it.
	FString CaptureFolder;
	// This capture created the folder; one left by an earlier run is never written into.
	bool bFolderClaimed = false;
	bool bSetUp = false;
	bool bGPUProfileRequested = false;
	int32 DistinctUpdates = 0;
	int32 WarmupEngineFrames = 0;
	TArray<TSharedPtr<FJsonValue>> Samples;
	TArray<TSharedPtr<FJsonValue>> PeriodicStates;
	// The server's placement receipt as the capture verified and extended it; null until then.
	TSharedPtr<FJsonObject> ServerFixturePlacement;

	// The report as it stands, with what the capture does and does not claim to have exercised.
	TSharedRef<FJsonObject> MakeVerification(bool bComplete, const FString& Failure) const;
	// Saves the report to the claimed folder; false without writing while no folder is claimed.
	bool WriteVerification(bool bComplete, const FString& Failure) const;
	static TSharedRef<FJsonObject> MakeFinishedReceipt();
};
