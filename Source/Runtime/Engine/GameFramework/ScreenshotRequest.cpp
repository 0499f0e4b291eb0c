/*
 * Keeps the single pending request in static state; the final file name is settled when the
 * request is made, and a later request replaces an earlier one.
 */
#include "Engine/GameFramework/ScreenshotRequest.h"

#include "Core/FileManager.h"
#include "Core/Paths.h"

void FScreenshotRequest::RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix)
{
	Filename = MakeFilename(InFilename, bAddFilenameSuffix);
	bShowUI = bInShowUI;
	bIsScreenshotRequested = true;
}

void FScreenshotRequest::Reset()
{
	bIsScreenshotRequested = false;
	bShowUI = false;
	Filename.Empty();
}

FString FScreenshotRequest::MakeFilename(const FString& InFilename, bool bAddFilenameSuffix)
{
	FString Base = InFilename.IsEmpty() ? FPaths::Combine(FPaths::ProjectSavedDir(), TEXT("Screenshots/Screenshot")) : InFilename;
	FString Extension = TEXT(".png");
	if (Base.EndsWith(TEXT(".png"), ESearchCase::IgnoreCase))
	{
		// Keeps the caller's spelling: "Shot.PNG" splits into "Shot" and ".PNG", while "Shot.jpg"
		// stays whole and ends up as "Shot.jpg.png".
		Extension = Base.Right(4);
		Base = Base.LeftChop(4);
	}
	if (!bAddFilenameSuffix)
	{
		return Base + Extension;
	}
	for (int32 Index = 0;; ++Index)
	{
		// With Shot_00000.png on disk, the second pass returns Shot_00001.png.
		const FString Candidate = FString::Printf(TEXT("%s_%05d%s"), *Base, Index, *Extension);
		if (!IFileManager::Get().FileExists(*Candidate))
		{
			return Candidate;
		}
	}
}
