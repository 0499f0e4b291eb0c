#pragma once

#include "Core/Array.h"
#include "Core/Delegate.h"
#include "Core/Guid.h"
#include "Core/Json/JsonObject.h"
#include "Core/Json/JsonValue.h"
#include "Core/Math/Color.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/SharedPointer.h"
#include "Core/String.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Ostrel_Grove/Arrival/OstrelArrival.h"

class APawn;
class FOstrelAuditConsoleVariables;

// What the gameplay water capture of probe client 2 has done so far, and the reports a reviewer and the other
// processes read of it: verification.json in the capture's own folder, rewritten after every change so it always
// tells the latest state, and the receipt that the capture finished.
struct FNetworkViewportWaterCaptureState
{
	// The capture takes this many screenshots.
	static constexpr int32 SampleCap = 12;
	// Periodic records kept at most; one more due fails the capture rather than growing without end.
	static constexpr int32 PeriodicCap = 2048;
	// The receipt the capture leaves in the coordination directory once all its samples are in.
	static constexpr const TCHAR* FinishedReceiptName = TEXT("client2.water-capture.finished.json");
	static constexpr const TCHAR* PlacementReceiptName = TEXT("server.water-positioned.json");

	// The "water-gameplay" folder of the coordination directory; empty until the capture claims it.
	FString CaptureFolder;
	// This capture created the folder; one left by an earlier run is never written into.
	bool bFolderClaimed = false;
	bool bSetUp = false;
	bool bGPUProfileRequested = false;
	// Where and when the one view setup happened: platform seconds, engine frame, world seconds, survivor location.
	double SetupTime = 0.0;
	uint64 SetupEngineFrame = 0;
	double SetupWorldTime = 0.0;
	FVector SetupLocation = FVector::ZeroVector;
	// Updates counted after the server's placement receipt appeared, before the setup.
	int32 ReadinessWaits = 0;
	int32 DistinctUpdates = 0;
	int32 WarmupEngineFrames = 0;
	// The engine frame of the last update, so that one frame is counted once.
	uint64 LastUpdateFrame = 0;
	uint64 NextPeriodicFrame = 0;
	uint64 NextSampleFrame = 0;
	// The screenshot asked for and not delivered yet; empty when none.
	FString PendingScreenshot;
	uint64 RequestFrame = 0;
	double RequestTime = 0.0;
	// What the screenshot callback found wrong, reported on the next update.
	FString CallbackError;
	TArray<TSharedPtr<FJsonValue>> Samples;
	TArray<TSharedPtr<FJsonValue>> PeriodicStates;
	// The server's placement receipt as the capture verified and extended it; null until then.
	TSharedPtr<FJsonObject> ServerFixturePlacement;
	// The survivor and its arrival when the placement was verified; the capture holds only while both stay.
	FOstrelArrivalIdentity RecordedArrival;
	TWeakObjectPtr<APawn> RecordedPawn;
	FDelegateHandle ScreenshotListener;

	// The report as it stands, with what the capture does and does not claim to have exercised.
	TSharedRef<FJsonObject> MakeVerification(bool bComplete, const FString& Failure) const;
	// Saves the report to the claimed folder; false without writing while no folder is claimed.
	bool WriteVerification(bool bComplete, const FString& Failure) const;
	static TSharedRef<FJsonObject> MakeFinishedReceipt();

	// What the client knows of its own arrival, against which the server's placement receipt is read.
	struct FClientArrival
	{
		int32 WorldSeed = 0;
		FOstrelArrivalCommit Arrival;
		FVector Location = FVector::ZeroVector;
	};
	// The receipt file, when it is a whole, fresh placement of exactly this survivor's arrival (the same world seed,
	// arrival revision and instance, within 5 cm of where it stands, with the standing capsule and its facing),
	// extended with what the client received; null otherwise, with OutMismatch saying what did not match.
	static TSharedPtr<FJsonObject> ReadPlacementReceipt(const FString& Path, const FClientArrival& Client, FString& OutMismatch);

	// The one view the capture looks along: NetworkWaterViewYaw= (0) and NetworkWaterViewPitch= (-8), finite,
	// within 360 and 85 degrees; false otherwise.
	static bool ParseViewRotation(const TCHAR* CommandLine, FRotator& OutRotation);
	// Sets the water reflection switches the command line gives, each through the audit's record; false on a
	// value out of its range or a variable that does not exist. An absent switch changes nothing.
	static bool ApplyReflectionControls(const TCHAR* CommandLine, FOstrelAuditConsoleVariables& ConsoleVariables);
	// What went wrong since the setup, empty when nothing did: the survivor moved off (over 2 cm/s) or away (over
	// 2 cm from where the setup found it), or the world stopped or lost its water surface.
	FString JudgeSinceSetup(double Speed, const FVector& Location, double WorldTime, bool bHasWaterSurface) const;
	// Unbinds the screenshot listener and withdraws the pending request while it is still this capture's own; a
	// request someone else made since stays.
	void ReleaseScreenshotClaims();
	// Keeps one more periodic record; false when the bound is already reached.
	bool AddPeriodicState(const TSharedRef<FJsonObject>& Record);

	// What a captured image shows: mean luma (0..255), the shares of non-black and clipped pixels, and the CRC-32
	// of its pixel bytes.
	struct FImageMeasure
	{
		double MeanLuma = 0.0;
		int64 NonblackPixels = 0;
		double NonblackFraction = 0.0;
		double ClippedFraction = 0.0;
		uint32 PixelCrc = 0;
	};
	static FImageMeasure MeasureImage(const TArray<FColor>& Pixels);
	// Files the delivered image of the pending request: its measures and the PNG in the capture folder, the record
	// among the samples, the report rewritten. The text of what was wrong with it, empty when it was accepted; a blank
	// image or one without the local player's view is kept as evidence and still refused.
	FString StoreScreenshot(int32 Width, int32 Height, const TArray<FColor>& Pixels, const TSharedRef<FJsonObject>& Record, uint64 EngineFrame);
};
