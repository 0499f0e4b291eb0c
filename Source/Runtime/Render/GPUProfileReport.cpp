/*
 * Formats timed GPU events as indented log lines. BuildTree turns the flat list into a tree by
 * event depth, and FReportWriter walks it, picking events by the root wildcard and the threshold.
 * Format ties the two together under a heading, with settings that ReadSettings takes from the
 * console variables.
 */
#include "Render/GPUProfileReport.h"

#include "Core/ConsoleManager.h"
#include "Core/Math/MathUtility.h"

#include <memory>
#include <vector>

namespace
{
struct FNode
{
	FString Name;
	double Milliseconds = 0.0;
	int32 Count = 0;
	std::vector<std::unique_ptr<FNode>> Children;

	// Finds the child of this exact name or appends one. Children are held by pointer, so a
	// returned reference stays valid when the vector grows; BuildTree's stack relies on that.
	FNode& ChildNamed(const FString& ChildName)
	{
		for (const std::unique_ptr<FNode>& Child : Children)
		{
			if (Child->Name.Equals(ChildName, ESearchCase::CaseSensitive))
			{
				return *Child;
			}
		}
		Children.push_back(std::make_unique<FNode>());
		Children.back()->Name = ChildName;
		return *Children.back();
	}
};

// The events as a tree under an unnamed root, siblings of one name merged.
FNode BuildTree(const TArray<FGPUProfileEvent>& Events)
{
	FNode Root;
	// The stack of open nodes: Open[D] is the parent for an event of depth D, with the root at 0.
	std::vector<FNode*> Open{&Root};
	for (const FGPUProfileEvent& Event : Events)
	{
		// An event deeper than one below the last open one is taken as its child: the list is never trusted to nest.
		const size_t Depth = static_cast<size_t>(FMath::Clamp(Event.Depth, 0, static_cast<int32>(Open.size()) - 1));
		// Closes everything at this depth or deeper. With the root and one event open, a depth of
		// 5 is clamped to 1 and a negative one to 0.
		Open.resize(Depth + 1);
		FNode& Node = Open.back()->ChildNamed(Event.Name);
		Node.Milliseconds += Event.Milliseconds;
		++Node.Count;
		Open.push_back(&Node);
	}
	return Root;
}

class FReportWriter
{
public:
	FReportWriter(const FGPUProfileReport::FSettings& InSettings, double InFrameMilliseconds, TArray<FString>& InLines)
		: Settings(InSettings), FrameMilliseconds(InFrameMilliseconds), Lines(InLines)
	{
	}

	// Outside a shown event, looks for events the root names; inside one, shows everything above the threshold.
	void Visit(const FNode& Node, bool bInsideRoot, int32 Depth)
	{
		for (const std::unique_ptr<FNode>& Child : Node.Children)
		{
			const bool bShown = bInsideRoot || Child->Name.MatchesWildcard(Settings.Root);
			if (!bShown)
			{
				// Hidden levels add no indentation, so a match found deep in the tree still starts
				// at the left margin.
				Visit(*Child, false, 0);
				continue;
			}
			const double Percent = FrameMilliseconds > 0.0 ? Child->Milliseconds * 100.0 / FrameMilliseconds : 0.0;
			// The merged sum is compared: ten draws of 0.1 ms in a 20 ms frame count as 5%. A
			// frame time of 0 gives 0%, which any positive threshold leaves out.
			if (Percent < Settings.ThresholdPercent)
			{
				continue;
			}
			FString Line = FString::Printf(TEXT("%5.1f%% %8.3f ms  %s%s"), Percent, Child->Milliseconds, *FString::ChrN(Depth * 2, u' '), *Child->Name);
			if (Child->Count > 1)
			{
				Line += FString::Printf(TEXT(" (%d times)"), Child->Count);
			}
			Lines.Add(Line);
			++Shown;
			Visit(*Child, true, Depth + 1);
		}
	}
	int32 GetShown() const { return Shown; }

private:
	const FGPUProfileReport::FSettings& Settings;
	double FrameMilliseconds;
	TArray<FString>& Lines;
	int32 Shown = 0;
};
} // namespace

FGPUProfileReport::FSettings FGPUProfileReport::ReadSettings()
{
	FSettings Settings;
	const IConsoleManager& Manager = IConsoleManager::Get();
	// A variable that is not registered leaves the default from FSettings in place.
	if (const IConsoleVariable* Root = Manager.FindConsoleVariable(TEXT("r.ProfileGPU.Root")))
	{
		Settings.Root = Root->GetString();
	}
	if (const IConsoleVariable* Threshold = Manager.FindConsoleVariable(TEXT("r.ProfileGPU.ThresholdPercent")))
	{
		Settings.ThresholdPercent = Threshold->GetFloat();
	}
	return Settings;
}

TArray<FString> FGPUProfileReport::Format(const TArray<FGPUProfileEvent>& Events, double FrameMilliseconds, const FSettings& Settings)
{
	TArray<FString> Lines;
	Lines.Add(FString::Printf(TEXT("GPU profile of one frame: %.3f ms on the GPU; events under '%s' taking at least %.1f%% of it:"),
		FrameMilliseconds, *Settings.Root, Settings.ThresholdPercent));
	FReportWriter Writer(Settings, FrameMilliseconds, Lines);
	// The temporary tree lives until this statement ends, which covers the whole walk.
	Writer.Visit(BuildTree(Events), false, 0);
	if (Writer.GetShown() == 0)
	{
		Lines.Add(FString::Printf(TEXT("No GPU event of the frame matches '%s' above the threshold."), *Settings.Root));
	}
	return Lines;
}
