/*
 * Recognises a request for help among the program's arguments and supplies the usage text.
 * AsksForHelp only answers the question and prints nothing, so the caller decides when to call
 * PrintHelp, which writes the text from GetHelpText to a stream of the caller's choice.
 */
#include "CommandLineHelp.h"

#include <strings.h>

// Index 0 is skipped as it conventionally holds the program's name. Help is found at any later
// position, even after other switches or a map name.
bool AsksForHelp(int32 ArgC, const char* const* ArgV)
{
	for (int32 Index = 1; Index < ArgC; ++Index)
	{
		const char* Arg = ArgV[Index];
		// Compares whole arguments without regard to case: "-HELP" and "-H" match, while
		// "-Headless" does not match "-h". The null test comes first because strcasecmp needs a
		// valid string.
		if (Arg && (::strcasecmp(Arg, "--help") == 0 || ::strcasecmp(Arg, "-help") == 0 || ::strcasecmp(Arg, "-h") == 0))
		{
			return true;
		}
	}
	return false;
}

// Returns a string literal, which lives as long as the program, so the caller must not free it.
const char* GetHelpText()
{
	// The raw literal keeps line breaks and column spacing as typed. The text starts right behind
	// the opening parenthesis to avoid a blank first line, and it must not contain a closing
	// parenthesis directly followed by a double quote, which would end the literal.
	return R"(Usage: OstrelGrove [HOST:PORT[?OPTIONS] | MAP[?OPTIONS]] [SWITCHES]

Without -server, -ListChecks or -RunChecks= the program is a client: it shows the main menu, joins the server at
HOST:PORT (for instance 127.0.0.1:7777) when that is the first argument, or plays MAP as a standalone game (for
instance /Game/Variant_Shooter/Maps/Lvl_Shooter; ?game= picks its game mode).

Modes:
  -server                    the dedicated server on the play map, at 30 Hz until SIGINT, SIGTERM or SIGHUP
  -Port=P                    the server's UDP port (default 7777; 0 takes a free one)
  -ListChecks                one line per automation check: <name> 0x<flags> <source>:<line>
  -RunChecks=NAME            runs the checks named, or below a dotted prefix; exits 0 only when one ran and all passed
  -RunChecksInGame           with -RunChecks=, the checks run inside the game (a server listening, a client viewport)
  -game                      with -RunChecks=, the checks run in a client's context
  -ExitAfterSeconds=N        stops the server or client after N seconds

Folders and services:
  -SavedDir=DIR              the saved folder (logs, settings, the server's store); default Saved/ in the project
  -UserDir=DIR               the per-user folder (the remembered sign-in)
  -HttpCaFile=FILE           also trusts this certificate authority for HTTPS (the local account service's own)

Client:
  -ResX=W -ResY=H            the window's size (default the saved display, else 1920 x 1080)
  -Headless                  draws no window, only the screenshots asked of it
  -nosound                   makes no audio device
  -RecordAudio=FILE.wav      writes what the client mixed over its run

Network viewport audit (a server and two probe clients meeting in one coordination folder):
  -NetworkViewportServer     the audit's server (with -server -RunChecks=Ostrel.Diagnostics.NetworkViewportServer)
  -OstrelNetworkProbe        a probe client (with -RunChecks=Ostrel.Diagnostics.NetworkViewportClient)
  -NetworkViewportRole=1|2   which probe
  -NetworkViewportTrial=N    the trial number, 1 to 99
  -NetworkViewportCoord=DIR  the coordination folder of receipts and observations
  -NetworkViewportChat       adds the chat phase
  -NetworkViewportInventory  adds the inventory phase (with -NetworkViewportChat)
  -NetworkViewportQuality=Q  the probes' graphics quality
  -NetworkProbeAccountPort=P the account service port the probe signs in through (default 18897)
  -NetworkProbeServerPort=P  the server port the probe joins (default 17777)
  -OstrelAudioProbe          with -RunChecks=, the client's sound mix check

Help:
  --help, -help, -h          prints this and exits
)";
}

void PrintHelp(std::FILE* Out)
{
	// fputs takes the text as it is, so a percent sign needs no escaping. It adds no line break
	// either; the last one comes from the text.
	std::fputs(GetHelpText(), Out);
	// Pushes the text out of the stdio buffer at once, so it is not lost if the process then ends
	// without the normal stream cleanup.
	std::fflush(Out);
}
