#pragma once

#include "Core/String.h"

// The one pending screenshot of the game viewport. Whoever draws the viewport takes it at the end of the next frame
// it draws, hands the pixels to UGameViewportClient::OnScreenshotCaptured (when something listens and
// r.ScreenshotDelegate is set) or else writes them as a PNG to the file name, and then resets the request.
class FScreenshotRequest
{
public:
	// A file name without an extension gets ".png". bAddFilenameSuffix appends "_00000", "_00001"... choosing the
	// first number whose file does not exist yet, so that screenshots of one name never overwrite each other.
	// An empty file name takes "Screenshot" in the saved screenshots folder.
	static void RequestScreenshot(const FString& InFilename, bool bInShowUI, bool bAddFilenameSuffix);
	static bool IsScreenshotRequested() { return bIsScreenshotRequested; }
	static const FString& GetFilename() { return Filename; }
	// Whether the user interface is drawn into the screenshot.
	static bool ShouldShowUI() { return bShowUI; }
	// Withdraws the request (taken, or given up by the one who asked).
	static void Reset();

private:
	static FString MakeFilename(const FString& InFilename, bool bAddFilenameSuffix);

	static inline bool bIsScreenshotRequested = false;
	static inline bool bShowUI = false;
	static inline FString Filename;
};
