// Foundation check of the main menu's states: its sign-in, availability, guide, settings, sign-out and automatic
// entry, read from the code-built widget tree as a player sees it.

#include "Automation/AutomationTest.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Assets/Texture2D.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Framework/OstrelGameInstance.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Framework/OstrelPlayerController.h"
#include "Ostrel_Grove/UI/OstrelMainMenu.h"
#include "Slate/Widgets/SButton.h"
#include "Slate/Widgets/STextBlock.h"

namespace
{
// Compared as a whole string, so a change of the menu's wording has to be made here too.
const TCHAR* const SignInLabel = TEXT("Sign in / create account");

// The text of the text block that is the button's label.
FString LabelOf(const TSharedPtr<SButton>& Button)
{
	// A missing button gives an empty text, so the label comparison fails instead of crashing.
	if (!Button)
	{
		return FString();
	}
	// Starts at the button and follows only the first child of each widget. A label placed behind
	// a later child is not found and the result is empty.
	for (TSharedPtr<SWidget> Widget = Button; Widget;)
	{
		// Slate widgets are told apart by type name here, and the static cast below is valid only
		// because the name matched exactly. A class derived from the text block would be passed
		// over.
		if (Widget->GetType() == FName(TEXT("STextBlock")))
		{
			return StaticCastSharedPtr<STextBlock>(Widget)->GetText().ToString();
		}
		FChildren* Children = Widget->GetChildren();
		Widget = Children && Children->Num() > 0 ? TSharedPtr<SWidget>(Children->GetChildAt(0)) : nullptr;
	}
	return FString();
}

bool IsEnabled(const TSharedPtr<SButton>& Button)
{
	return Button && Button->IsEnabled();
}

bool IsVisible(const TSharedPtr<SButton>& Button)
{
	// Looks at the button's own visibility only; a collapsed parent does not make the result
	// false.
	return Button && Button->GetVisibility() != EVisibility::Collapsed && Button->GetVisibility() != EVisibility::Hidden;
}

// Every text block of the tree, parents before children, whose text is the sign-in label.
int32 CountSignInLabels(const TSharedRef<SWidget>& Widget)
{
	// Unlike LabelOf this visits all children, and it ignores visibility, so a second sign-in
	// button on a collapsed panel is counted as well.
	int32 Count = 0;
	if (Widget->GetType() == FName(TEXT("STextBlock")) && StaticCastSharedRef<STextBlock>(Widget)->GetText().ToString() == SignInLabel)
	{
		++Count;
	}
	if (FChildren* Children = Widget->GetChildren())
	{
		for (int32 Index = 0; Index < Children->Num(); ++Index)
		{
			Count += CountSignInLabels(Children->GetChildAt(Index));
		}
	}
	return Count;
}

FReply PressKey(UOstrelMainMenu& Menu, const FKey& Key, bool bRepeat = false)
{
	// Calls the handler directly, without Slate routing the key, so the result does not depend on
	// which widget has focus.
	return Menu.NativeOnKeyDown(FGeometry(), FKeyEvent(Key, FModifierKeysState(), 0, bRepeat));
}

FReply RequestFocus(UOstrelMainMenu& Menu)
{
	return Menu.NativeOnFocusReceived(FGeometry(), FFocusEvent(EFocusCause::SetDirectly));
}

bool Focuses(const FReply& Reply, const TSharedPtr<SButton>& Button)
{
	// Examines the focus request carried by the reply; nothing is actually focused. The null test
	// keeps a missing button from matching a reply that has no recipient.
	return Button && Reply.GetUserFocusRecipient() == StaticCastSharedPtr<SWidget>(Button);
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelMainMenuStateTest, "Ostrel.Foundation.MainMenuStates", OstrelChecks::EditorCheckFlags)

bool FOstrelMainMenuStateTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(false);
	// Created bare, so the test sets its session and request fields by hand and the menu reads
	// them from there.
	UOstrelGameInstance* GameInstance = NewObject<UOstrelGameInstance>(GetTransientPackage());
	// Has to come before the menu is made, because the menu is created inside this world and works
	// on its game instance.
	World->SetGameInstance(GameInstance);
	// Reads the class defaults, so no game mode has to be spawned.
	TestTrue(TEXT("Gameplay mode uses controller that preserves return reasons"),
		GetDefault<AOstrelGameMode>()->PlayerControllerClass.Get() == AOstrelPlayerController::StaticClass());

	// The tree and its backdrop
	UOstrelMainMenu* Menu = NewObject<UOstrelMainMenu>(World.Get());
	// Builds the widgets behind the button members used below. Root keeps the tree alive for the
	// rest of the test.
	const TSharedRef<SWidget> Root = Menu->RebuildWidget();
	TestNotNull(TEXT("Native menu holds its backdrop asset for GC"), Menu->NativeBackdropTexture.Get());
	TestTrue(TEXT("Backdrop brush uses the held asset"), Menu->BackdropBrush.GetResourceObject() == Menu->NativeBackdropTexture.Get());

	// Signed out and idle
	GameInstance->AuthSessionToken.Empty();
	GameInstance->bLoginRequestInFlight = false;
	TestEqual(TEXT("Signed-out primary action offers sign-in"), LabelOf(Menu->PrimaryActionButton), SignInLabel);
	TestTrue(TEXT("Idle sign-in action is available"), IsEnabled(Menu->PrimaryActionButton));
	TestEqual(TEXT("Only one sign-in/create-account action exists"), CountSignInLabels(Root), 1);

	// The guide and the settings page close on the back keys
	Menu->bGuideOpen = true;
	// The guide was opened by setting its flag, so focus has to follow the menu's state and not a
	// click on the launcher.
	TestTrue(TEXT("Help receives focus on its visible return action"), Focuses(RequestFocus(*Menu), Menu->GuideBackButton));
	// Gives the back key two possible meanings, closing the guide or cancelling the sign-in. The
	// open guide has to win, and one press must not do both.
	GameInstance->bLoginRequestInFlight = true;
	FReply Reply = PressKey(*Menu, EKeys::Gamepad_FaceButton_Right);
	TestFalse(TEXT("Controller back closes the first-steps guide"), Menu->bGuideOpen);
	TestTrue(TEXT("Help close preserves an ongoing browser sign-in"), GameInstance->bLoginRequestInFlight);
	TestTrue(TEXT("Help close restores focus to its launcher"), Focuses(Reply, Menu->GuideButton));
	// Cleared so that Escape has only the guide left to act on.
	GameInstance->bLoginRequestInFlight = false;
	Menu->bGuideOpen = true;
	PressKey(*Menu, EKeys::Escape);
	TestFalse(TEXT("Escape also closes the guide"), Menu->bGuideOpen);
	Menu->bSettingsOpen = true;
	PressKey(*Menu, EKeys::Gamepad_FaceButton_Right);
	TestFalse(TEXT("Controller back closes settings"), Menu->bSettingsOpen);
	Menu->bSettingsOpen = true;
	PressKey(*Menu, EKeys::Escape);
	TestFalse(TEXT("Escape closes settings"), Menu->bSettingsOpen);

	// A pending browser sign-in
	GameInstance->bLoginRequestInFlight = true;
	// The label is expected to follow the field set just above, with no refresh call or frame in
	// between.
	TestEqual(TEXT("Pending browser sign-in has a distinct visible label"), LabelOf(Menu->PrimaryActionButton), TEXT("Waiting for sign-in..."));
	TestFalse(TEXT("Pending browser sign-in cannot start a duplicate request"), IsEnabled(Menu->PrimaryActionButton));
	TestTrue(TEXT("Pending sign-in displays cancellation"), IsVisible(Menu->CancelSignInButton));
	TestTrue(TEXT("Pending sign-in focuses cancellation"), Focuses(RequestFocus(*Menu), Menu->CancelSignInButton));
	// Guide and settings are both closed by now, so the same key that closed them reaches the
	// pending sign-in.
	PressKey(*Menu, EKeys::Escape);
	TestFalse(TEXT("Escape cancels pending sign-in"), GameInstance->bLoginRequestInFlight);
	// Checked without a Slate frame in between, so the enabled state must come from the current
	// fields.
	TestTrue(TEXT("Cancellation restores enabled sign-in immediately"), IsEnabled(Menu->PrimaryActionButton));
	GameInstance->bLoginRequestInFlight = true;
	Reply = PressKey(*Menu, EKeys::Gamepad_FaceButton_Right);
	TestFalse(TEXT("Controller Back cancels pending sign-in"), GameInstance->bLoginRequestInFlight);
	TestTrue(TEXT("Cancellation focuses sign-in"), Focuses(Reply, Menu->PrimaryActionButton));
	TestFalse(TEXT("Idle state hides cancellation"), IsVisible(Menu->CancelSignInButton));

	// Signed in, joining not yet reported
	GameInstance->bLoginRequestInFlight = false;
	// A non-empty token is enough to count as signed in here; the text is not a real session.
	GameInstance->AuthSessionToken = TEXT("menu-fixture-placeholder");
	GameInstance->AuthPlayerDisplayName = TEXT("Menu fixture");
	// No answer about joining has been set yet, and the menu has to treat that like a refusal.
	TestEqual(TEXT("Signed-in account alone does not offer joining"), LabelOf(Menu->PrimaryActionButton), TEXT("Online joining unavailable"));
	TestFalse(TEXT("Unknown joining availability disables the action"), IsEnabled(Menu->PrimaryActionButton));
	// Focus on a disabled button would leave a controller user with nothing to press, so it falls
	// to the settings button.
	TestTrue(TEXT("Disabled joining focuses an available controller action"), Focuses(RequestFocus(*Menu), Menu->SettingsButton));

	// The service is online but joining is disabled
	GameInstance->bLastLoginServiceOnline = true;
	// Reports the account service as online while joining stays disabled. The two are separate
	// answers, and the first must not stand in for the second.
	Menu->HandleLoginServiceStatusChanged(true, TEXT("Online"));
	TestTrue(TEXT("Healthy account service does not imply game joining"),
		Menu->StatusMessage.Contains(TEXT("joining is currently unavailable"), ESearchCase::IgnoreCase));
	// Goes past the disabled button, so the method has to check availability itself.
	Menu->ConnectToOfficialServer(FString());
	TestTrue(TEXT("Direct menu connection respects disabled joining without submitting credentials"),
		Menu->StatusMessage.Contains(TEXT("currently unavailable")));
	TestTrue(TEXT("Disabled joining retains the signed-in account"), GameInstance->HasAuthSession());

	// The availability check
	GameInstance->bLastJoinServiceEnabled = true;
	// Joining is already enabled at this point, so the check shows that a running request outranks
	// the last known answer.
	GameInstance->bLoginServiceStatusRequestInFlight = true;
	TestEqual(TEXT("Refresh has a distinct checking label"), LabelOf(Menu->PrimaryActionButton), TEXT("Checking online availability…"));
	TestFalse(TEXT("Availability check cannot race a join action"), IsEnabled(Menu->PrimaryActionButton));
	// Only the request flag changes, so the same stored answer now lets the action through.
	GameInstance->bLoginServiceStatusRequestInFlight = false;
	TestEqual(TEXT("Signed-in primary action offers the official server"), LabelOf(Menu->PrimaryActionButton), TEXT("Join the official server"));
	TestTrue(TEXT("Explicit enabled joining makes the action available"), IsEnabled(Menu->PrimaryActionButton));

	// An unconfigured official server
	GameInstance->MasterServerAddress.Empty();
	// Joining is enabled by now, so the call gets past the availability check and stops at the
	// missing address.
	Menu->ConnectToOfficialServer(FString());
	TestTrue(TEXT("Unconfigured official service is explained visibly"), Menu->StatusMessage.Contains(TEXT("not configured")));

	// The session is cleared
	GameInstance->AuthSessionToken.Empty();
	// Called by hand after the token is emptied, so the handler sees the account already signed
	// out.
	Menu->HandleAuthSessionCleared();
	TestTrue(TEXT("Session clearing removes stale signed-in status"), Menu->StatusMessage.Contains(TEXT("session ended")));
	TestEqual(TEXT("Session clearing restores sign-in action"), LabelOf(Menu->PrimaryActionButton), SignInLabel);

	// Sign-out, with nothing sent to the account service
	GameInstance->LoginApiBaseURL.Empty();
	GameInstance->AuthSessionToken = TEXT("menu-fixture-signout");
	// Makes the primary action start out disabled, so that finding it enabled after the sign-out
	// proves a real change.
	GameInstance->bLastJoinServiceEnabled = false;
	TestFalse(TEXT("Signed-in disabled joining begins with a disabled primary action"), IsEnabled(Menu->PrimaryActionButton));
	Reply = Menu->SignOut();
	TestFalse(TEXT("Native sign-out clears the local account session"), GameInstance->HasAuthSession());
	TestEqual(TEXT("Native sign-out displays its result"), Menu->StatusMessage, TEXT("Signed out."));
	TestTrue(TEXT("Sign-out enables sign-in before the next Slate frame"), IsEnabled(Menu->PrimaryActionButton));
	// The reply names the sign-in button, which must already be enabled when the focus request is
	// carried out.
	TestTrue(TEXT("Sign-out transfers controller focus from its collapsing control to sign-in"), Focuses(Reply, Menu->PrimaryActionButton));

	// The server's refusal survives background refreshes
	GameInstance->LastConnectionFailure = TEXT("Your saved world is unavailable. Please reconnect after server maintenance.");
	// The same healthy report wrote a message of its own earlier. While a connection failure is
	// stored, that failure has to keep the status line.
	Menu->HandleLoginServiceStatusChanged(true, TEXT("Online"));
	TestEqual(TEXT("Background health refresh retains server rejection reason"), Menu->StatusMessage, GameInstance->LastConnectionFailure);
	// The stored failure outranks other messages, so it is removed before the next scenario.
	GameInstance->LastConnectionFailure.Empty();

	// A remembered sign-in at start
	GameInstance->AuthSessionToken = TEXT("menu-fixture-remembered");
	// Set beforehand so that construction has to clear it; starting from false would prove
	// nothing.
	Menu->bPendingOfficialEntry = true;
	Menu->NativeConstruct();
	TestTrue(TEXT("Startup retains remembered sign-in"), GameInstance->HasAuthSession());
	TestFalse(TEXT("Remembered sign-in shows the menu instead of automatically joining"), Menu->bPendingOfficialEntry);
	GameInstance->LastConnectionFailure = TEXT("Rejected checkpoint");
	// Constructing the same widget again stands for the menu being shown after a refused
	// connection.
	Menu->NativeConstruct();
	TestFalse(TEXT("Returning after server rejection cannot automatically join again"), Menu->bPendingOfficialEntry);
	TestEqual(TEXT("Rebuilt menu preserves server rejection"), Menu->StatusMessage, TEXT("Rejected checkpoint"));
	GameInstance->LastConnectionFailure.Empty();

	// Automatic entry after a fresh sign-in
	GameInstance->bLoginServiceStatusRequestInFlight = true;
	// The availability request is still running, so the entry can only be noted and not carried
	// out yet.
	Menu->HandleLoginSucceeded(TEXT("menu-fixture-remembered"), TEXT("Fixture"));
	TestTrue(TEXT("Fresh successful sign-in still requests entry"), Menu->bPendingOfficialEntry);
	// Called too early on purpose: it must neither start the entry nor drop the intent.
	Menu->TryStartPendingOfficialJoin();
	TestTrue(TEXT("Successful sign-in retains entry intent while health is pending"), Menu->bPendingOfficialEntry);
	GameInstance->bLoginServiceStatusRequestInFlight = false;
	// Without an address the attempt ends in a status message, so no real connection is opened.
	GameInstance->MasterServerAddress.Empty();
	Menu->TryStartPendingOfficialJoin();
	// The intent is cleared although the attempt failed, so one sign-in leads to one attempt and
	// not to a retry at each later status report.
	TestFalse(TEXT("Health completion consumes exactly one entry attempt"), Menu->bPendingOfficialEntry);
	TestTrue(TEXT("Automatic entry still respects configured online server"), Menu->StatusMessage.Contains(TEXT("not configured")));
	// A marker text: another attempt would replace it with the message about the missing
	// configuration.
	Menu->StatusMessage = TEXT("No second attempt");
	Menu->TryStartPendingOfficialJoin();
	TestEqual(TEXT("Later callbacks cannot start duplicate entry"), Menu->StatusMessage, TEXT("No second attempt"));

	// The earlier attempt used up the intent, so it is set again to give the failure something to
	// clear.
	Menu->bPendingOfficialEntry = true;
	Menu->HandleLoginFailed(TEXT("Expired sign-in"));
	TestFalse(TEXT("Failed sign-in clears automatic entry intent"), Menu->bPendingOfficialEntry);

	// The menu lives inside the world, so it is torn down before the world is destroyed.
	Menu->NativeDestruct();
	World.Destroy();
	return true;
}
