#include "Slate/Application/WidgetNavigation.h"

#include "Core/Array.h"
#include "Slate/Input/InputCoreTypes.h"
#include "Slate/Input/NavigationKeys.h"
#include "Slate/Widgets/SScrollBox.h"
#include "Slate/Widgets/SWidget.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
struct FCandidate
{
	TSharedRef<SWidget> Widget;
	FVector2D Min;
	FVector2D Max;
};

// The focusable controls below Widget in the order the tree arranges them, as they were last laid out. A focusable
// widget that holds focusable controls (a whole menu, a text box around its text) is no stop of its own.
void CollectFocusable(const TSharedRef<SWidget>& Widget, const FGeometry& Geometry, bool bParentEnabled, TArray<FCandidate>& Out)
{
	if (!Widget->GetVisibility().IsVisible())
	{
		return;
	}
	const bool bEnabled = bParentEnabled && Widget->IsEnabled();
	const int32 Before = Out.Num();
	FArrangedChildren Arranged;
	Widget->ArrangeChildren(Geometry, Arranged);
	for (int32 Index = 0; Index < Arranged.Num(); ++Index)
	{
		CollectFocusable(Arranged[Index].Widget, Arranged[Index].Geometry, bEnabled, Out);
	}
	const FVector2D Size = Geometry.GetAbsoluteSize();
	if (Out.Num() == Before && bEnabled && Widget->SupportsKeyboardFocus() && Size.X > 0.0 && Size.Y > 0.0)
	{
		const FVector2D Min = Geometry.GetAbsolutePosition();
		Out.Add(FCandidate{Widget, Min, Min + Size});
	}
}

// How far Candidate lies from From the way the move goes (negative: not that way), and how far off the move's line.
bool MeasureMove(const FCandidate& From, const FCandidate& Candidate, EUINavigation Navigation, double& OutAlong, double& OutAcross,
	bool& bOutInBeam)
{
	const bool bHorizontal = Navigation == EUINavigation::Left || Navigation == EUINavigation::Right;
	const int32 Axis = bHorizontal ? 0 : 1;
	const int32 Cross = bHorizontal ? 1 : 0;
	const double Sign = (Navigation == EUINavigation::Right || Navigation == EUINavigation::Down) ? 1.0 : -1.0;
	const auto At = [](const FVector2D& Point, int32 Index) { return Index == 0 ? Point.X : Point.Y; };
	// A small overlap of neighbouring controls still counts as lying beyond.
	constexpr double Tolerance = 1.0;
	const double FromEdge = Sign > 0.0 ? At(From.Max, Axis) : At(From.Min, Axis);
	const double NearEdge = Sign > 0.0 ? At(Candidate.Min, Axis) : At(Candidate.Max, Axis);
	OutAlong = (NearEdge - FromEdge) * Sign;
	if (OutAlong < -Tolerance)
	{
		return false;
	}
	OutAlong = std::max(OutAlong, 0.0);
	const double FromCentre = (At(From.Min, Cross) + At(From.Max, Cross)) * 0.5;
	const double CandidateCentre = (At(Candidate.Min, Cross) + At(Candidate.Max, Cross)) * 0.5;
	OutAcross = std::fabs(CandidateCentre - FromCentre);
	bOutInBeam = At(Candidate.Min, Cross) < At(From.Max, Cross) && At(Candidate.Max, Cross) > At(From.Min, Cross);
	return true;
}

TSharedPtr<SWidget> FindInDirection(const TArray<FCandidate>& Candidates, const FCandidate& From, EUINavigation Navigation)
{
	// Controls in line with the focused one come first, nearest first; otherwise the nearest anywhere that way.
	TSharedPtr<SWidget> Best;
	bool bBestInBeam = false;
	double BestScore = std::numeric_limits<double>::max();
	for (const FCandidate& Candidate : Candidates)
	{
		double Along = 0.0;
		double Across = 0.0;
		bool bInBeam = false;
		if (Candidate.Widget == From.Widget || !MeasureMove(From, Candidate, Navigation, Along, Across, bInBeam))
		{
			continue;
		}
		const double Score = bInBeam ? Along + Across * 0.01 : Along + Across;
		if ((bInBeam && !bBestInBeam) || (bInBeam == bBestInBeam && Score < BestScore))
		{
			Best = Candidate.Widget.ToSharedPtr();
			bBestInBeam = bInBeam;
			BestScore = Score;
		}
	}
	return Best;
}

bool Contains(const FCandidate& Outer, const FCandidate& Inner)
{
	return Inner.Min.X >= Outer.Min.X && Inner.Min.Y >= Outer.Min.Y && Inner.Max.X <= Outer.Max.X && Inner.Max.Y <= Outer.Max.Y;
}
} // namespace

namespace SlateWidgetNavigation
{
EUINavigation GetNavigation(const FKeyEvent& InKeyEvent)
{
	const FKey& Key = InKeyEvent.GetKey();
	if (Key == EKeys::Tab)
	{
		return InKeyEvent.IsShiftDown() ? EUINavigation::Previous : EUINavigation::Next;
	}
	if (const int32 Step = SlateNavigation::GetHorizontalStep(Key))
	{
		return Step < 0 ? EUINavigation::Left : EUINavigation::Right;
	}
	if (Key == EKeys::Gamepad_LeftStick_Up)
	{
		return EUINavigation::Up;
	}
	if (Key == EKeys::Gamepad_LeftStick_Down)
	{
		return EUINavigation::Down;
	}
	if (const int32 Step = SlateNavigation::GetVerticalStep(Key))
	{
		return Step < 0 ? EUINavigation::Up : EUINavigation::Down;
	}
	return EUINavigation::Invalid;
}

TSharedPtr<SWidget> FindDestination(const TSharedRef<SWidget>& Root, const TSharedRef<SWidget>& Focused, EUINavigation Navigation)
{
	if (Navigation == EUINavigation::Invalid)
	{
		return nullptr;
	}
	TArray<FCandidate> Candidates;
	CollectFocusable(Root, Root->GetCachedGeometry(), true, Candidates);
	if (Candidates.IsEmpty())
	{
		return nullptr;
	}
	int32 FromIndex = INDEX_NONE;
	for (int32 Index = 0; Index < Candidates.Num(); ++Index)
	{
		if (Candidates[Index].Widget == Focused)
		{
			FromIndex = Index;
			break;
		}
	}
	const FVector2D FocusedMin = Focused->GetCachedGeometry().GetAbsolutePosition();
	const FCandidate From{Focused, FocusedMin, FocusedMin + Focused->GetCachedGeometry().GetAbsoluteSize()};
	// The focus on a whole menu (its own widget) steps onto its first control, whichever way the key goes.
	if (FromIndex == INDEX_NONE && Contains(From, Candidates[0]))
	{
		return Candidates[0].Widget.ToSharedPtr();
	}
	if (Navigation == EUINavigation::Next || Navigation == EUINavigation::Previous)
	{
		const int32 Count = Candidates.Num();
		const int32 Step = Navigation == EUINavigation::Next ? 1 : -1;
		const int32 Start = FromIndex == INDEX_NONE ? (Step > 0 ? -1 : 0) : FromIndex;
		const TSharedRef<SWidget>& Next = Candidates[((Start + Step) % Count + Count) % Count].Widget;
		// The only control of a menu has nowhere to go.
		return Next == Focused ? nullptr : Next.ToSharedPtr();
	}
	return FindInDirection(Candidates, From, Navigation);
}

void BringIntoView(const TSharedRef<SWidget>& Widget)
{
	for (TSharedPtr<SWidget> Parent = Widget->GetParentWidget(); Parent; Parent = Parent->GetParentWidget())
	{
		if (Parent->GetType() == FName(TEXT("SScrollBox")))
		{
			StaticCastSharedPtr<SScrollBox>(Parent)->ScrollDescendantIntoView(Widget.ToSharedPtr());
		}
	}
}
} // namespace SlateWidgetNavigation
