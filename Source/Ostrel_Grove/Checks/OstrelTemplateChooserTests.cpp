// Foundation check of the development level chooser: the four shipped themes keep their identity and archetype,
// the chooser merges registry rows, the pawn's list and the canonical themes in order without inventing or
// changing anything, and the development warp requests do nothing while the tools are off or input is disabled.

#include "Automation/AutomationTest.h"
#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/WorldSettings.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelReflectionDump.h"
#include "Ostrel_Grove/Framework/OstrelGameMode.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelRegistry.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelCharacterMovement.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"

namespace OstrelTemplateChooserCheck
{
// Ties a shipped theme's asset path to the identity and archetype it has to keep.
struct FCanonicalTheme
{
	const TCHAR* Path;
	EOstrelLevelId LevelId;
	EOstrelLevelArchetype Archetype;
};

// The order is significant: the loaded themes and their snapshots are stored in this order, and
// the index constants below point into it. A row that is inserted or moved needs those constants
// changed too.
constexpr FCanonicalTheme CanonicalThemes[] = {
	{TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"), EOstrelLevelId::Level0, EOstrelLevelArchetype::Maze},
	{TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"), EOstrelLevelId::Poolrooms, EOstrelLevelArchetype::Poolrooms},
	{TEXT("/Game/Ostrel/Themes/DA_Run.DA_Run"), EOstrelLevelId::LevelBang, EOstrelLevelArchetype::LinearChase},
	{TEXT("/Game/Ostrel/Themes/DA_Fun.DA_Fun"), EOstrelLevelId::LevelFun, EOstrelLevelArchetype::PartyMaze},
};
constexpr int32 LobbyIndex = 0;
constexpr int32 PoolroomsIndex = 1;
constexpr int32 RunIndex = 2;
constexpr int32 FunIndex = 3;
// No asset may exist at this path. The missing registry row relies on it to trigger the warning
// and to stay out of the route.
constexpr const TCHAR* MissingThemePath = TEXT("/Game/Ostrel/Tests/TemplateChooserMissingFixture.TemplateChooserMissingFixture");

// Turns an object's reflected properties into text, so a before and after comparison covers them
// all without naming them. State kept elsewhere, such as the velocity on the movement component,
// needs its own check.
FString Snapshot(const UObject& Object)
{
	FString Text;
	OstrelReflectionDump::AppendPropertyText(Object, Text);
	return Text;
}

bool NearlyEqual(const FVector& A, const FVector& B)
{
	return A.Equals(B, OstrelChecks::Tolerance);
}

// True only when the hallway is abandoned and the horde, entity spawns and smilers are all off;
// one wrong flag is enough to fail.
bool HasCorridorPolicy(const UOstrelLevelTheme& Theme)
{
	return Theme.bAbandonedHallway && !Theme.bHordeChase && !Theme.bAllowEntitySpawns && !Theme.bAllowSmilers;
}

// Proves that the canonical themes still read exactly as they did when first loaded.
class ExpectCanonicalThemeUnchanged
{
public:
	ExpectCanonicalThemeUnchanged(FAutomationTestBase& InCheck, const TArray<UOstrelLevelTheme*>& InThemes, const TArray<FString>& InFirst)
		: Check(InCheck), Themes(InThemes), First(InFirst)
	{
	}

	void operator()() const
	{
		// The index is shared by the themes, the first snapshots and the canonical table, so all
		// three must have the same length and order.
		for (int32 Index = 0; Index < Themes.Num(); ++Index)
		{
			Check.TestTrue(FString::Printf(TEXT("All reflected canonical theme properties remain unchanged: %s"), CanonicalThemes[Index].Path),
				Snapshot(*Themes[Index]).Equals(First[Index], ESearchCase::IgnoreCase));
		}
	}

private:
	// The lists are borrowed, not copied, so they must outlive this object. The test keeps them as
	// locals and adds nothing once the checker has been built.
	FAutomationTestBase& Check;
	const TArray<UOstrelLevelTheme*>& Themes;
	const TArray<FString>& First;
};

// Only the theme and the sort order are set; the remaining fields keep their defaults, and callers
// adjust the returned row before adding it to the registry.
FOstrelLevelRegistryEntry MakeRow(UOstrelLevelTheme* Theme, int32 SortOrder)
{
	FOstrelLevelRegistryEntry Row;
	Row.Theme = Theme;
	Row.SortOrder = SortOrder;
	return Row;
}

// Makes a theme outside the canonical set, marked custom and static. The caller owns the root
// reference and must remove it when done.
UOstrelLevelTheme* NewFixtureTheme(const TCHAR* Name)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(Name);
	Theme->LevelId = EOstrelLevelId::Custom;
	Theme->LevelArchetype = EOstrelLevelArchetype::StaticLevel;
	Theme->CustomLevelId = FName(Name);
	// Registry rows refer to themes through soft pointers, which do not keep an object alive, so
	// rooting protects the fixture from garbage collection.
	Theme->AddToRoot();
	return Theme;
}
} // namespace OstrelTemplateChooserCheck

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelTemplateChooserTest, "Ostrel.Foundation.TemplateChooser", OstrelChecks::EditorCheckFlags)

bool FOstrelTemplateChooserTest::RunTest(const FString& Parameters)
{
	using namespace OstrelTemplateChooserCheck;

	// The shipped canonical themes
	TArray<UOstrelLevelTheme*> Themes;
	TArray<FString> FirstSnapshots;
	// A theme that fails to load ends the test at once, because later code picks entries out of
	// the list by fixed index.
	for (const FCanonicalTheme& Canonical : CanonicalThemes)
	{
		UOstrelLevelTheme* Theme = OstrelChecks::LoadTheme(Canonical.Path);
		if (!TestNotNull(TEXT("Shipped canonical theme loads"), Theme))
		{
			return false;
		}
		TestEqual(TEXT("Shipped canonical theme keeps its explicit stable identity"), static_cast<int32>(Theme->LevelId),
			static_cast<int32>(Canonical.LevelId));
		TestEqual(TEXT("Shipped canonical theme keeps its explicit geometry archetype"), static_cast<int32>(Theme->LevelArchetype),
			static_cast<int32>(Canonical.Archetype));
		// Theme and snapshot are added as a pair so their indices agree. The snapshot is taken
		// before any warp request or chooser read, which makes it the baseline for the whole test.
		Themes.Add(Theme);
		FirstSnapshots.Add(Snapshot(*Theme));
	}
	const ExpectCanonicalThemeUnchanged ExpectThemesUnchanged(*this, Themes, FirstSnapshots);
	UOstrelLevelTheme* Run = Themes[RunIndex];

	// The corridor level and its reusable template
	TestTrue(TEXT("Selected wiki level Level ! is the abandoned corridor"), Run->bAbandonedHallway);
	TestFalse(TEXT("Selected wiki level Level ! has no active legend horde"), Run->bHordeChase || Run->bAllowEntitySpawns || Run->bAllowSmilers);
	UOstrelLevelTheme* Template = OstrelChecks::LoadTheme(TEXT("/Game/Ostrel/Templates/DA_Template_LinearChase.DA_Template_LinearChase"));
	if (TestNotNull(TEXT("Reusable corridor template exists"), Template))
	{
		// The template is measured against the shipped corridor theme rather than fixed values, so
		// the two have to change together.
		TestEqual(TEXT("Corridor template retains the same abandoned mode"), Template->bAbandonedHallway, Run->bAbandonedHallway);
		TestEqual(TEXT("Corridor template retains the same inactive horde policy"), Template->bHordeChase, Run->bHordeChase);
	}

	// A world with a real authority game mode, development tools off
	OstrelChecks::FCheckWorld World(true);
	if (!TestNotNull(TEXT("Chooser fixture world exists"), World.Get()))
	{
		return false;
	}
	// UWorld::SetGameMode creates the mode through the game instance and, with an empty URL, falls
	// back on the default from the world settings. Both must therefore be in place before it is
	// called.
	World->SetGameInstance(NewObject<UGameInstance>());
	World->GetWorldSettings()->DefaultGameMode = AOstrelGameMode::StaticClass();
	if (!TestTrue(TEXT("Fixture creates a real authority GameMode through UWorld"), World->SetGameMode(FURL())))
	{
		return false;
	}
	AOstrelGameMode* GameMode = World->GetAuthGameMode<AOstrelGameMode>();
	if (!TestNotNull(TEXT("Fixture authority mode resolves through the actual RPC guard"), GameMode))
	{
		return false;
	}
	// The first round of warp requests needs this gate closed; it is opened only for the second
	// round.
	GameMode->bAllowDevelopmentTools = false;
	AOstrelLevelGenerator* Generator = World.Spawn<AOstrelLevelGenerator>();
	if (!TestNotNull(TEXT("Fixture generator"), Generator))
	{
		return false;
	}
	AOstrelPlayer* Pawn = World.Spawn<AOstrelPlayer>();
	if (!TestNotNull(TEXT("Fixture owned pawn"), Pawn))
	{
		return false;
	}
	APlayerController* Controller = World.Spawn<APlayerController>();
	if (!TestNotNull(TEXT("Fixture owning controller"), Controller))
	{
		return false;
	}
	// The bare survivor class has no input actions, so possessing it reports the missing jump binding.
	AddExpectedError(TEXT("JumpAction is NULL - cannot bind jump!"), EAutomationExpectedMessageFlags::Contains, -1);
	Controller->Possess(Pawn);
	Pawn->LevelGenerator = Generator;
	UOstrelCharacterMovement* Movement = Cast<UOstrelCharacterMovement>(Pawn->GetCharacterMovement());
	if (!TestNotNull(TEXT("Fixture movement"), Movement))
	{
		return false;
	}
	// With walking on, the pawn accepts gameplay input, so the first refusals can be put down to
	// the disabled development tools alone.
	Movement->SetMovementMode(MOVE_Walking, 0);
	TestTrue(TEXT("The denied owned pawn is otherwise allowed to accept gameplay input"), Pawn->CanAcceptGameplayInput());

	// The registry: four shipped rows, a hidden and a developer row, and one whose asset is missing
	UOstrelLevelTheme* HiddenTheme = NewFixtureTheme(TEXT("HiddenChooserFixture"));
	UOstrelLevelTheme* DevTheme = NewFixtureTheme(TEXT("DevChooserFixture"));
	UOstrelLevelRegistry* Registry = NewObject<UOstrelLevelRegistry>(GetTransientPackage());
	Pawn->LevelRegistry = Registry;
	// With the pawn's own list empty, the fixture rows can reach the route only through the
	// registry.
	Pawn->AvailableLevelThemes.Empty();
	// A value other than zero, so a reset of the cycling index would show.
	Pawn->CurrentLevelIndex = 2;
	// The shipped rows go in with sort orders 30, 20, 10 and 0, the reverse of the expected route,
	// so a chooser that kept insertion order would fail.
	Registry->Levels.Add(MakeRow(Themes[FunIndex], 30));
	Registry->Levels.Add(MakeRow(Run, 20));
	Registry->Levels.Add(MakeRow(Themes[PoolroomsIndex], 10));
	Registry->Levels.Add(MakeRow(Themes[LobbyIndex], 0));
	// At -10 this row would come first if it were shown. The flag is set before the row is added
	// because the array stores a copy.
	FOstrelLevelRegistryEntry HiddenRow = MakeRow(HiddenTheme, -10);
	HiddenRow.bShowInMenus = false;
	Registry->Levels.Add(HiddenRow);
	// Sort order 5 places the developer row between the lobby at 0 and the poolrooms at 10, which
	// proves that it is sorted in and not appended.
	FOstrelLevelRegistryEntry DevRow = MakeRow(DevTheme, 5);
	DevRow.bDevOnly = true;
	Registry->Levels.Add(DevRow);
	// Built by hand because MakeRow takes a loaded theme, while a soft path can name an asset that
	// does not exist.
	FOstrelLevelRegistryEntry MissingRow;
	MissingRow.Theme = TSoftObjectPtr<UOstrelLevelTheme>(FSoftObjectPath(MissingThemePath));
	MissingRow.SortOrder = 1000;
	Registry->Levels.Add(MissingRow);

	// Movement state a warp would disturb
	const FVector PlantedVelocity(11.0, 23.0, 0.0);
	// Velocity, both stance flags and the pending input get values other than their resting ones,
	// so a warp that stops or resets the pawn leaves a trace.
	Movement->Velocity = PlantedVelocity;
	Movement->bWantsToCrouch = true;
	Movement->bWantsToProne = true;
	// Half strength along X buffers an input of (0.5, 0, 0). The world is not ticked, so nothing
	// in the test consumes it before the comparisons.
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 0.5f, true);
	const FVector Location = Pawn->GetActorLocation();
	const FVector PendingInput = Pawn->GetPendingMovementInputVector();
	// Both snapshots follow the planting, so the planted values belong to the baseline.
	const FString PawnBefore = Snapshot(*Pawn);
	const FString GeneratorBefore = Snapshot(*Generator);
	// The missing theme's warning is not registered as expected until later, so an attempt to load
	// it during the refused requests would raise these totals.
	const int32 ErrorsBefore = GetExecutionInfo().GetErrorTotal();
	const int32 WarningsBefore = GetExecutionInfo().GetWarningTotal();

	// Denied while development tools are off: the chooser is not even read
	Pawn->ServerDebugWarpByName_Implementation(FName(TEXT("Level !")));
	Pawn->ServerDebugWarp_Implementation(Run);
	TestEqual(TEXT("Denied RPC does not even enumerate/load the missing configured theme"), GetExecutionInfo().GetErrorTotal(), ErrorsBefore);
	TestEqual(TEXT("Denied RPC does not attempt a missing theme load"), GetExecutionInfo().GetWarningTotal(), WarningsBefore);
	ExpectThemesUnchanged();
	TestTrue(TEXT("Denied RPC changes no reflected player state"), Snapshot(*Pawn).Equals(PawnBefore, ESearchCase::IgnoreCase));
	TestTrue(TEXT("Denied RPC changes no reflected generator/room/layer state"), Snapshot(*Generator).Equals(GeneratorBefore, ESearchCase::IgnoreCase));
	TestTrue(TEXT("Denied RPC retains pawn position"), NearlyEqual(Pawn->GetActorLocation(), Location));
	// These values are compared separately because the velocity belongs to the movement component
	// and the pending input is read through a getter.
	TestTrue(TEXT("Denied RPC retains movement velocity and buffered input"),
		NearlyEqual(Movement->Velocity, PlantedVelocity) && NearlyEqual(Pawn->GetPendingMovementInputVector(), PendingInput));
	TestTrue(TEXT("Denied RPC retains both predicted stance inputs"), Movement->bWantsToCrouch && Movement->bWantsToProne);
	TestEqual(TEXT("Denied RPC retains chooser cycling index"), Pawn->CurrentLevelIndex, 2);
	TestTrue(TEXT("Denied RPC fabricates no runtime themes"), Pawn->RuntimeLevelThemes.IsEmpty());

	// Denied while the player cannot accept gameplay input
	GameMode->bAllowDevelopmentTools = true;
	// The tools are now allowed, so disabled movement is the only gate left to refuse the warp.
	// Testing one closed gate at a time shows that each works alone.
	Movement->DisableMovement();
	// A new baseline, since disabling movement may itself alter the pawn. The generator is still
	// compared with its first snapshot, because nothing so far may have touched it.
	const FString PawnDisabled = Snapshot(*Pawn);
	Pawn->ServerDebugWarpByName_Implementation(FName(TEXT("Level !")));
	Pawn->ServerDebugWarp_Implementation(Run);
	TestTrue(TEXT("Development tools still cannot warp a player whose gameplay input is disabled"),
		Snapshot(*Pawn).Equals(PawnDisabled, ESearchCase::IgnoreCase));
	TestTrue(TEXT("Readiness denial generates no rooms or layers"), Snapshot(*Generator).Equals(GeneratorBefore, ESearchCase::IgnoreCase));
	ExpectThemesUnchanged();
	// Walking is restored so that the chooser read below runs with both gates open.
	Movement->SetMovementMode(MOVE_Walking, 0);

	// An allowed read of the chooser
	AddExpectedMessage(FString::Printf(TEXT("Ostrel development chooser: missing configured theme '%s'."), MissingThemePath),
		ELogVerbosity::Warning, EAutomationExpectedMessageFlags::Contains, 1);
	// The message above must appear exactly once, while this looser pattern covers other warnings
	// that mention the same asset, without a fixed count. Both are registered before the read that
	// triggers them.
	AddExpectedMessage(TEXT("TemplateChooserMissingFixture"), ELogVerbosity::Warning, EAutomationExpectedMessageFlags::Contains, -1);
	// Taken again after the movement mode changes, so that a difference can only come from the
	// chooser read.
	const FString PawnBeforeRead = Snapshot(*Pawn);
	const FVector VelocityBeforeRead = Movement->Velocity;
	const FVector InputBeforeRead = Pawn->GetPendingMovementInputVector();
	TArray<UOstrelLevelTheme*> Route;
	Pawn->GetExplorationRouteThemes(Route);
	TestTrue(TEXT("Allowed chooser read changes no reflected player state"), Snapshot(*Pawn).Equals(PawnBeforeRead, ESearchCase::IgnoreCase));
	TestTrue(TEXT("Allowed chooser read retains velocity and buffered input"),
		NearlyEqual(Movement->Velocity, VelocityBeforeRead) && NearlyEqual(Pawn->GetPendingMovementInputVector(), InputBeforeRead));
	ExpectThemesUnchanged();
	// Seven rows less the hidden one and the missing one leave five. The canonical themes are
	// already among them and must not be added a second time.
	TestEqual(TEXT("Missing entry creates no extra replacement or invented level"), Route.Num(), 5);
	// The order follows the sort values 0, 5, 10, 20 and 30.
	const TArray<UOstrelLevelTheme*> ExpectedRoute = {Themes[LobbyIndex], DevTheme, Themes[PoolroomsIndex], Run, Themes[FunIndex]};
	TestTrue(TEXT("Visibility, sort order and inclusion of developer entries are preserved"), Route == ExpectedRoute);
	TestFalse(TEXT("Hidden registry entry remains hidden"), Route.Contains(HiddenTheme));
	TestTrue(TEXT("Reading the chooser never fabricates runtime theme objects"), Pawn->RuntimeLevelThemes.IsEmpty());
	TestEqual(TEXT("Reading the chooser retains cycling position"), Pawn->CurrentLevelIndex, 2);
	TestTrue(TEXT("Reading the chooser does not touch active layers or loaded rooms"), Snapshot(*Generator).Equals(GeneratorBefore, ESearchCase::IgnoreCase));

	// A row whose overrides contradict its theme is skipped; the theme still enters once through its own row. The
	// chooser names a skipped theme by its short name.
	Registry->Levels.RemoveAt(6);
	FOstrelLevelRegistryEntry ContradictoryRow;
	// The overrides claim the poolrooms identity and archetype for the corridor theme, which
	// contradicts what the theme itself says.
	ContradictoryRow.Theme = Run;
	ContradictoryRow.LevelIdOverride = EOstrelLevelId::Poolrooms;
	ContradictoryRow.ArchetypeOverride = EOstrelLevelArchetype::Poolrooms;
	Registry->Levels.Add(ContradictoryRow);
	AddExpectedMessage(FString::Printf(TEXT("Ostrel development chooser: theme '%s' does not match its identity/archetype descriptor; skipped."), *Run->GetName()),
		ELogVerbosity::Warning, EAutomationExpectedMessageFlags::Contains, 1);
	// The array still holds the first route, so the call has to replace its contents; appending
	// would make the corridor theme appear twice.
	Pawn->GetExplorationRouteThemes(Route);
	ExpectThemesUnchanged();
	// A count of 2 would mean the contradictory row was accepted, and 0 that it also shut out the
	// valid row for the same theme.
	TestEqual(TEXT("Contradictory descriptor does not duplicate or reinterpret Level !"),
		static_cast<int32>(Route.FilterByPredicate([Run](const UOstrelLevelTheme* Theme) { return Theme == Run; }).Num()), 1);
	TestTrue(TEXT("Reading an allowed chooser preserves adopted abandoned/no-horde policy"), HasCorridorPolicy(*Run));

	// No early return follows the creation of the fixtures, so this release is reached and they do
	// not stay rooted for the rest of the session.
	HiddenTheme->RemoveFromRoot();
	DevTheme->RemoveFromRoot();
	World.Destroy();
	return true;
}
