/*
 * Feeds hand-made window events to the input router and checks who receives them. The focused
 * Slate widget is offered keys and text first, and what it leaves goes to the players' sink. Focus
 * changes reach the players even past a focused widget and also switch the application's active
 * state, while the left stick's axis yields button events as well. Keyboard focus and activation
 * live in the one shared FSlateApplication, so the tests set and clear them themselves.
 */
#include "Render/WindowInputRouter.h"
#include "Slate/Application/SlateApplication.h"
#include "Slate/Widgets/SCompoundWidget.h"
#include "Slate/Widgets/DeclarativeSyntaxSupport.h"

#include <gtest/gtest.h>

namespace
{
// A focusable widget that takes W and typed text, and leaves every other key.
class SKeyProbe : public SCompoundWidget
{
public:
	SLATE_BEGIN_ARGS(SKeyProbe) {}
	SLATE_END_ARGS()

	void Construct(const FArguments& InArgs) {}
	bool SupportsKeyboardFocus() const override { return true; }
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override
	{
		// Unhandled lets the key travel on to the players, while Handled below stops it here.
		if (InKeyEvent.GetKey() != FKey(TEXT("W")))
		{
			return FReply::Unhandled();
		}
		bShiftWithW = InKeyEvent.IsShiftDown();
		++KeysTaken;
		return FReply::Handled();
	}
	FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) override
	{
		// Each call brings a single character, so a text event such as "Hé" is put together again
		// from two calls.
		Typed += InCharacterEvent.GetCharacter();
		return FReply::Handled();
	}

	int32 KeysTaken = 0;
	bool bShiftWithW = false;
	FString Typed;
};

// Plays the part of the players. Keys and Kinds grow together, so one index in both describes the
// same event.
struct FRecordingSink : IWindowInputSink
{
	TArray<FName> Keys;
	TArray<EWindowInputKind> Kinds;
	void OnWindowInput(const FWindowInputEvent& Event) override
	{
		Keys.Add(Event.Key);
		Kinds.Add(Event.Kind);
	}
};

FWindowInputEvent KeyEvent(EWindowInputKind Kind, const TCHAR* Key)
{
	FWindowInputEvent Event;
	Event.Kind = Kind;
	Event.Key = FName(Key);
	return Event;
}
} // namespace

TEST(WindowInputRouterTest, WidgetsTakeTheirKeysFirstAndThePlayersGetTheRest)
{
	FRecordingSink Players;
	FWindowInputRouter Router(&Players);
	const TSharedRef<SKeyProbe> Probe = SNew(SKeyProbe);
	FSlateApplication::Get().SetKeyboardFocus(Probe);

	// The probe leaves LeftShift, so it reaches the players, yet the router also remembers it as
	// held and passes it along with the W that follows.
	Router.OnWindowInput(KeyEvent(EWindowInputKind::Pressed, TEXT("LeftShift")));
	Router.OnWindowInput(KeyEvent(EWindowInputKind::Pressed, TEXT("W")));
	Router.OnWindowInput(KeyEvent(EWindowInputKind::Pressed, TEXT("Escape")));
	FWindowInputEvent Typed;
	Typed.Kind = EWindowInputKind::Character;
	Typed.Text = TEXT("Hé");
	Router.OnWindowInput(Typed);
	FWindowInputEvent Look = KeyEvent(EWindowInputKind::Axis, TEXT("MouseX"));
	Look.AxisValue = 4.0f;
	Router.OnWindowInput(Look);

	EXPECT_EQ(Probe->KeysTaken, 1);
	EXPECT_TRUE(Probe->bShiftWithW) << "modifiers held on the keyboard come with the key";
	EXPECT_EQ(Probe->Typed, FString(TEXT("Hé")));
	// W and the text are absent because the probe took them; the rest keeps the order of sending.
	EXPECT_EQ(Players.Keys, (TArray<FName>{FName(TEXT("LeftShift")), FName(TEXT("Escape")), FName(TEXT("MouseX"))}));

	// Without a focused widget every key is the players'.
	FSlateApplication::Get().ClearKeyboardFocus();
	Router.OnWindowInput(KeyEvent(EWindowInputKind::Pressed, TEXT("W")));
	EXPECT_EQ(Probe->KeysTaken, 1);
	EXPECT_EQ(Players.Keys.Last(), FName(TEXT("W")));
}

TEST(WindowInputRouterTest, LosingTheFocusReachesThePlayersPastAFocusedWidgetAndDropsHeldModifiers)
{
	FRecordingSink Players;
	FWindowInputRouter Router(&Players);
	const TSharedRef<SKeyProbe> Probe = SNew(SKeyProbe);
	FSlateApplication::Get().SetKeyboardFocus(Probe);

	Router.OnWindowInput(KeyEvent(EWindowInputKind::Pressed, TEXT("LeftShift")));
	FWindowInputEvent FocusLost;
	FocusLost.Kind = EWindowInputKind::FocusLost;
	Router.OnWindowInput(FocusLost);
	// One entry is the LeftShift the probe left, the other the focus loss, which went past the
	// probe.
	ASSERT_EQ(Players.Keys.Num(), 2);
	EXPECT_EQ(Players.Keys.Last(), NAME_None) << "the focus loss itself";

	// Shift went up while the window was away: W comes without it.
	Router.OnWindowInput(KeyEvent(EWindowInputKind::Pressed, TEXT("W")));
	EXPECT_EQ(Probe->KeysTaken, 1);
	EXPECT_FALSE(Probe->bShiftWithW);
	FSlateApplication::Get().ClearKeyboardFocus();
	// The focus loss made the shared application inactive, so it is set active again for the tests
	// that follow.
	FSlateApplication::Get().SetApplicationActive(true);
}

TEST(WindowInputRouterTest, TheWindowsFocusIsTheApplicationsActivation)
{
	FRecordingSink Players;
	FWindowInputRouter Router(&Players);
	// Done before the listener is added, so that this call is not among the changes heard.
	FSlateApplication::Get().SetApplicationActive(true);
	TArray<bool> Heard;
	const FDelegateHandle Listener = FSlateApplication::Get().OnApplicationActivationStateChanged().AddLambda([&Heard](bool bActive) { Heard.Add(bActive); });
	FWindowInputEvent Focus;
	Focus.Kind = EWindowInputKind::FocusLost;
	Router.OnWindowInput(Focus);
	EXPECT_FALSE(FSlateApplication::Get().IsActive());
	// A second loss in a row changes no state, so Heard must not gain another false.
	Router.OnWindowInput(Focus);
	Focus.Kind = EWindowInputKind::FocusGained;
	// Counted after the two losses, so that the check below sees only what the regained focus
	// adds.
	const int32 KeysBefore = Players.Keys.Num();
	Router.OnWindowInput(Focus);
	EXPECT_TRUE(FSlateApplication::Get().IsActive());
	ASSERT_EQ(Players.Keys.Num(), KeysBefore + 1) << "the players hear the focus come back";
	EXPECT_EQ(Players.Kinds.Last(), EWindowInputKind::FocusGained) << "regaining the focus is no key for the players";
	EXPECT_EQ(Heard, (TArray<bool>{false, true})) << "each change is told once";
	// The lambda refers to the local Heard. Left registered, it would write to a dead array at the
	// next change of activation.
	FSlateApplication::Get().OnApplicationActivationStateChanged().Remove(Listener);
}

TEST(WindowInputRouterTest, TheLeftStickPressesAndReleasesItsUpAndDownButtonsOnce)
{
	FRecordingSink Players;
	FWindowInputRouter Router(&Players);
	FSlateApplication::Get().ClearKeyboardFocus();
	const auto Lean = [&Router](float Value)
	{
		FWindowInputEvent Stick = KeyEvent(EWindowInputKind::Axis, TEXT("Gamepad_LeftY"));
		Stick.AxisValue = Value;
		Router.OnWindowInput(Stick);
	};
	// 0.3 is short of half way; 0.6 presses Up, 0.9 keeps it held and 0.2 releases it. -0.7
	// presses Down, -1.0 keeps it held and 0.0 releases it. Seven samples and four button events
	// make the eleven keys expected below, each button following the sample that caused it.
	for (const float Value : {0.3f, 0.6f, 0.9f, 0.2f, -0.7f, -1.0f, 0.0f})
	{
		Lean(Value);
	}
	const FName Stick(TEXT("Gamepad_LeftY"));
	const FName Up(TEXT("Gamepad_LeftStick_Up"));
	const FName Down(TEXT("Gamepad_LeftStick_Down"));
	// Every axis sample still reaches the players, with a button press on leaning past half way and its release on
	// coming back.
	EXPECT_EQ(Players.Keys, (TArray<FName>{Stick, Stick, Up, Stick, Stick, Up, Stick, Down, Stick, Stick, Down}));
}
