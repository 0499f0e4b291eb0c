/*
 * Holds one process-wide command line string and its set flag behind one mutex, and rebuilds such
 * a string from argv.
 */
#include "Core/CommandLine.h"

#include <mutex>

namespace
{
std::mutex CommandLineLock;
FString& Storage()
{
	// Built on first use, so a call made during static initialisation still finds it constructed.
	static FString CommandLine;
	return CommandLine;
}
bool bCommandLineSet = false;

bool HasBlank(const FString& Text)
{
	return Text.Contains(TEXT(" ")) || Text.Contains(TEXT("\t"));
}
} // namespace

bool FCommandLine::Set(const TCHAR* NewCommandLine)
{
	std::lock_guard<std::mutex> Guard(CommandLineLock);
	Storage() = NewCommandLine ? FString(NewCommandLine) : FString();
	bCommandLineSet = true;
	return true;
}

const TCHAR* FCommandLine::Get()
{
	std::lock_guard<std::mutex> Guard(CommandLineLock);
	return *Storage();
}

void FCommandLine::Append(const TCHAR* AppendString)
{
	std::lock_guard<std::mutex> Guard(CommandLineLock);
	if (AppendString)
	{
		Storage() += AppendString;
	}
}

bool FCommandLine::IsInitialized()
{
	std::lock_guard<std::mutex> Guard(CommandLineLock);
	return bCommandLineSet;
}

FString FCommandLine::BuildFromArgV(int32 ArgC, const char* const* ArgV)
{
	FString Result;
	// Index 0, the program name, is left out; a null ArgV gives an empty result.
	for (int32 Index = 1; Index < ArgC && ArgV; ++Index)
	{
		if (!ArgV[Index])
		{
			continue;
		}
		FString Argument = FString::FromUtf8(ArgV[Index]);
		if (HasBlank(Argument) && !Argument.Contains(TEXT("\"")))
		{
			int32 EqualsIndex = INDEX_NONE;
			if (Argument.FindChar(u'=', EqualsIndex))
			{
				// The split is at the first '=', so -A=b=c d becomes -A="b=c d" and the key stays
				// outside the quotes.
				Argument = Argument.Left(EqualsIndex + 1) + TEXT("\"") + Argument.Mid(EqualsIndex + 1) + TEXT("\"");
			}
			else
			{
				Argument = TEXT("\"") + Argument + TEXT("\"");
			}
		}
		if (!Result.IsEmpty())
		{
			Result += u' ';
		}
		Result += Argument;
	}
	return Result;
}
