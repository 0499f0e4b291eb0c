#pragma once

#include "Core/CoreTypes.h"
#include "Core/String.h"

struct FPlatformProcess
{
	// Sleeps for real, even while a test clock is active; zero or less just yields.
	static void Sleep(float Seconds);
	static uint32 GetCurrentProcessId();
	// The folder holding the running executable, ending in "/".
	static FString BaseDir();
	// The per-user application data folder, ending in "/": -UserDir= from the command line, else $XDG_DATA_HOME
	// (when absolute), else ~/.local/share/. This is where the engine keeps per-user files such as a remembered sign-in.
	static FString UserSettingsDir();
	// Opens URL in the user's default web browser: "xdg-open" is started with the URL (and Parms, when given, after
	// a space) as its one argument, never through a shell. Where no xdg-open can be started, the address is logged
	// for the user to open by hand and Error (when given) says why. The process is not waited for.
	static void LaunchURL(const TCHAR* URL, const TCHAR* Parms, FString* Error);
};
