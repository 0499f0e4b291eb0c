// The check frame: how the game's checks are registered and listed, the private worlds and storage of a check, and
// the fixtures foundation checks share.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"

#include "Runtime/Core/PlatformTestSupport.h"
#include "Core/Set.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/WeakObjectPtr.h"
#include "Engine/Components/BoxComponent.h"
#include "Engine/Input/InputComponent.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Engine/Assets/StaticMesh.h"
#include "PhysicsCore/HitResult.h"

#include <gtest/gtest.h>

#include <bit>
#include <filesystem>
#include <fstream>

namespace
{
// Narrows the framework's list to names that start with "Ostrel.", so the engine's own tests are
// not held to the rules below.
TArray<FAutomationTestInfo> GameChecks()
{
	TArray<FAutomationTestInfo> All;
	FAutomationTestFramework::Get().GetValidTestNames(All);
	return All.FilterByPredicate([](const FAutomationTestInfo& Info) { return Info.DisplayName.StartsWith(TEXT("Ostrel.")); });
}

TEST(OstrelCheckRegistrationTest, EveryGameCheckHasOneContextTheEngineFilterAndOneEntry)
{
	// Collects the display names seen so far, so that a second check listed under the same name is
	// caught.
	TSet<FString> Names;
	for (const FAutomationTestInfo& Info : GameChecks())
	{
		SCOPED_TRACE(Info.DisplayName.ToUtf8());
		const uint32 Flags = static_cast<uint32>(Info.TestFlags);
		EXPECT_EQ(Flags & static_cast<uint32>(EAutomationTestFlags::EngineFilter), 0x2000000u);
		// Exactly one context bit may be set. A check flagged for both editor and client would
		// count 2 and fail.
		EXPECT_EQ(std::popcount(Flags & static_cast<uint32>(EAutomationTestFlags::ApplicationContextMask)), 1);
		EXPECT_FALSE(Info.DisplayName.Contains(TEXT(" ")));
		EXPECT_TRUE(Info.TestParameter.IsEmpty());
		EXPECT_EQ(Info.NumParticipantsRequired, 1u);
		EXPECT_TRUE(Info.SourceFile.StartsWith(TEXT("Source/Ostrel_Grove/Checks/"))) << Info.SourceFile.ToUtf8();
		EXPECT_GT(Info.SourceFileLine, 0);
		EXPECT_FALSE(Names.Contains(Info.DisplayName));
		Names.Add(Info.DisplayName);

		// The lookup goes by TestName, the registered class name; DisplayName is only what the
		// lists show.
		const FAutomationTestBase* Check = FAutomationTestFramework::Get().FindTest(Info.TestName);
		ASSERT_NE(Check, nullptr);
		TArray<FString> Entries;
		TArray<FString> Commands;
		Check->GetTests(Entries, Commands);
		// Both counts are asserted, not just expected, because the lines below index element 0.
		ASSERT_EQ(Entries.Num(), 1);
		ASSERT_EQ(Commands.Num(), 1);
		EXPECT_EQ(Entries[0], Info.DisplayName);
		EXPECT_TRUE(Commands[0].IsEmpty());
		EXPECT_FALSE(Check->IsStressTest());
		EXPECT_FALSE(Check->IsComplexTask());
	}
}

// Each check is registered under its class name and listed under its check name.
TEST(OstrelCheckRegistrationTest, ChecksKeepTheirClassAndCheckNames)
{
	// Each row holds the class name, then the listed name. One cannot be worked out from the
	// other: FOstrelServerConsoleTest is listed as ServerConsoleDenied, and one row belongs to
	// Diagnostics instead of Foundation. Renaming either side means changing its row.
	const TCHAR* const Table[][2] = {
		{TEXT("FOstrelAuthoredRouteDiscoveryTest"), TEXT("Ostrel.Foundation.AuthoredRouteDiscovery")},
		{TEXT("FOstrelTemplateFootprintTest"), TEXT("Ostrel.Foundation.TemplateFootprints")},
		{TEXT("FOstrelPlayableRouteAssetsTest"), TEXT("Ostrel.Foundation.PlayableRouteAssets")},
		{TEXT("FOstrelStaggeredMazeTest"), TEXT("Ostrel.Foundation.StaggeredMaze")},
		{TEXT("FOstrelServerConsoleTest"), TEXT("Ostrel.Foundation.ServerConsoleDenied")},
		{TEXT("FOstrelSeedHashCacheTest"), TEXT("Ostrel.Foundation.SeedIdentityHash")},
		{TEXT("FOstrelWorldAnchorTest"), TEXT("Ostrel.Foundation.WorldAnchor")},
		{TEXT("FOstrelSharedWallsTest"), TEXT("Ostrel.Foundation.SharedMazeWalls")},
		{TEXT("FOstrelDeadEndMazeTest"), TEXT("Ostrel.Foundation.DeadEndMaze")},
		{TEXT("FOstrelExitWeightsTest"), TEXT("Ostrel.Foundation.ExitWeights")},
		{TEXT("FOstrelSeededExitRoomsTest"), TEXT("Ostrel.Foundation.SeededExitRooms")},
		{TEXT("FOstrelCeilingHandoffEligibilityTest"), TEXT("Ostrel.Foundation.CeilingHandoffEligibility")},
		{TEXT("FOstrelRunSoftReferenceRepairTest"), TEXT("Ostrel.Foundation.RunSoftReferenceRepair")},
		{TEXT("FOstrelMainMenuStateTest"), TEXT("Ostrel.Foundation.MainMenuStates")},
		{TEXT("FOstrelHubSceneTest"), TEXT("Ostrel.Foundation.HubMenuScene")},
		{TEXT("FOstrelSessionLeaseTest"), TEXT("Ostrel.Foundation.SessionLease")},
		{TEXT("FOstrelTemplateChooserTest"), TEXT("Ostrel.Foundation.TemplateChooser")},
		{TEXT("FOstrelArrivalProtocolTest"), TEXT("Ostrel.Foundation.ArrivalProtocol")},
		{TEXT("FOstrelArrivalWireTest"), TEXT("Ostrel.Foundation.ArrivalWire")},
		{TEXT("FOstrelStanceCheckpointTest"), TEXT("Ostrel.Foundation.StanceCheckpoint")},
		{TEXT("FOstrelRandomArrivalsTest"), TEXT("Ostrel.Foundation.RandomArrivals")},
		{TEXT("FOstrelCheckpointLayoutTransitionTest"), TEXT("Ostrel.Foundation.CheckpointLayoutTransition")},
		{TEXT("FOstrelVoidRecoveryTest"), TEXT("Ostrel.Foundation.VoidRecovery")},
		{TEXT("FOstrelCheckpointTest"), TEXT("Ostrel.Foundation.Checkpoint")},
		{TEXT("FOstrelSmilerUnlitTest"), TEXT("Ostrel.Foundation.SmilerUnlit")},
		{TEXT("FOstrelRuntimeNavigationTest"), TEXT("Ostrel.Foundation.RuntimeNavigation")},
		{TEXT("FOstrelGraphicsSwitchRuntimeTest"), TEXT("Ostrel.Diagnostics.GraphicsPresetSwitch")},
		{TEXT("FOstrelWaterAudioLaneTest"), TEXT("Ostrel.Foundation.WaterAudioLaneReadiness")},
	};
	for (const auto& Row : Table)
	{
		const FAutomationTestBase* Check = FAutomationTestFramework::Get().FindTest(Row[0]);
		// Stops at the first name that is not found, since the next line dereferences the result;
		// the message tells which row it was.
		ASSERT_NE(Check, nullptr) << FString(Row[0]).ToUtf8();
		EXPECT_EQ(Check->GetBeautifiedTestName(), FString(Row[1]));
	}
}

TEST(OstrelCheckRegistrationTest, FoundationChecksRunInTheCheckTool)
{
	for (const FAutomationTestInfo& Info : GameChecks())
	{
		if (Info.DisplayName.StartsWith(TEXT("Ostrel.Foundation.")))
		{
			// The whole flag value is compared, so an extra flag fails as well as a missing one.
			// Checks outside Foundation, such as those under Diagnostics, are passed over.
			EXPECT_EQ(Info.TestFlags, OstrelChecks::EditorCheckFlags) << Info.DisplayName.ToUtf8();
		}
	}
}

TEST(OstrelCheckWorldTest, EndsItsWorldAtTheEndOfTheScopeUnlessReleased)
{
	// Weak pointers, because they do not keep the objects alive and can be asked afterwards
	// whether the objects are gone.
	TWeakObjectPtr<UWorld> Ended;
	TWeakObjectPtr<AOstrelLevelGenerator> Generator;
	{
		const OstrelChecks::FCheckWorld World(true);
		ASSERT_TRUE(World);
		EXPECT_EQ(World->WorldType, EWorldType::Game);
		Ended = World.Get();
		Generator = OstrelChecks::SpawnGenerator(World, nullptr);
		ASSERT_TRUE(Generator.IsValid());
	}
	// The generator must be invalid as soon as the scope has ended the world, before any
	// collection. The world object itself is only asked about after CollectGarbage.
	EXPECT_FALSE(Generator.IsValid());
	CollectGarbage();
	EXPECT_FALSE(Ended.IsValid());

	UWorld* Kept = nullptr;
	{
		OstrelChecks::FCheckWorld World(false);
		Kept = World.Get();
		// After Release the holder tests false and its destructor leaves the world alone, so
		// whoever took the pointer has to destroy it, as happens below.
		World.Release();
		EXPECT_FALSE(World);
	}
	ASSERT_NE(Kept, nullptr);
	EXPECT_FALSE(Kept->IsTearingDown());
	Kept->DestroyWorld(false);
	CollectGarbage();
}

TEST(OstrelCheckStorageTest, MakesAGuidFolderAndRemovesItWithItsFiles)
{
	// Sends the saved directory to a temporary folder for this test. Temp is declared first and
	// therefore outlives both the command line and the storage inside it. The quotes keep a path
	// with spaces in one argument.
	const PlatformTest::FScopedTempDir Temp;
	const PlatformTest::FScopedCommandLine CommandLine(FString(TEXT("-SavedDir=\"")) + Temp.Path() + TEXT("\""));
	std::filesystem::path Folder;
	{
		const OstrelChecks::FCheckStorage Storage(TEXT("Automation/LootClaims"));
		ASSERT_TRUE(Storage.IsReady());
		Folder = std::filesystem::path(Storage.GetDirectory().ToUtf8());
		EXPECT_EQ(Folder.parent_path(), Temp.Native() / "Automation" / "LootClaims");
		// A GUID is 128 bits, which makes 32 hex digits when written without hyphens or braces.
		EXPECT_EQ(Folder.filename().string().size(), 32u);
		// The unnamed streams close at the end of their statements, so no file is still open when
		// the storage is removed. With files inside, deleting the folder takes more than removing
		// an empty directory.
		std::ofstream(Folder / "claim.json") << "{}";
		std::ofstream(Folder / "claim.json.tmp") << "{";
	}
	EXPECT_FALSE(std::filesystem::exists(Folder));
	// Only the GUID folder goes; the parent, which other checks' storage may share, has to stay.
	EXPECT_TRUE(std::filesystem::exists(Temp.Native() / "Automation" / "LootClaims"));
}

TEST(OstrelCheckContentTest, TransientThemesAreNewObjectsAndCopiesLeaveTheAssetAlone)
{
	UOstrelLevelTheme* Lobby = OstrelChecks::LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"));
	ASSERT_NE(Lobby, nullptr);
	// Read before the copy is edited, to have the authored value to compare with.
	const float AuthoredRoomSize = Lobby->RoomSize;
	UOstrelLevelTheme* Copy = OstrelChecks::DuplicateTheme(*Lobby);
	ASSERT_NE(Copy, nullptr);
	ASSERT_NE(Copy, Lobby);
	// Adding to the authored size makes the copy differ whatever the asset holds. Had the copy
	// shared its data with the asset, the next line would see the change.
	Copy->RoomSize = AuthoredRoomSize + 100.0f;
	EXPECT_EQ(Lobby->RoomSize, AuthoredRoomSize);
	EXPECT_EQ(OstrelChecks::LoadTheme(TEXT("/Game/Ostrel/Themes/DA_Nowhere.DA_Nowhere")), nullptr);

	// Both calls ask for the same name and must still get separate objects. In Unreal, creating a
	// second object with the same name, class and outer would replace the first.
	UOstrelLevelTheme* First = OstrelChecks::NewTransientTheme(TEXT("CheckTheme"));
	UOstrelLevelTheme* Second = OstrelChecks::NewTransientTheme(TEXT("CheckTheme"));
	ASSERT_TRUE(First && Second);
	EXPECT_NE(First->GetName(), Second->GetName());
	OstrelChecks::UseCubeMeshes(*First);
	EXPECT_EQ(First->FloorMesh.Get(), OstrelChecks::LoadCubeMesh());
	EXPECT_EQ(First->WallMesh.Get(), First->CeilingMesh.Get());
	// Needed because the comparison above would also hold if both meshes were null.
	EXPECT_NE(First->WallMesh.Get(), nullptr);
}

// Gives each test its own world and a generator spawned without a theme, for the helpers that put
// players and boxes into it.
class OstrelFoundationFixtureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// The world is a member and was made with the fixture, before SetUp; here it is only
		// checked.
		ASSERT_TRUE(World);
		Generator = OstrelChecks::SpawnGenerator(World, nullptr);
		ASSERT_NE(Generator, nullptr);
	}

	void TearDown() override
	{
		// Ended by hand because the member's destructor would run only after TearDown, too late
		// for the collection below to reclaim the world.
		World.Destroy();
		CollectGarbage();
	}

	OstrelChecks::FCheckWorld World{false};
	AOstrelLevelGenerator* Generator = nullptr;
};

TEST_F(OstrelFoundationFixtureTest, UpperChaseRunnerStandsAMillionCentimetresAboveTheLowerOne)
{
	UOstrelLevelTheme* Lower = OstrelChecks::NewTransientTheme(TEXT("LowerChase"));
	UOstrelLevelTheme* Upper = OstrelChecks::NewTransientTheme(TEXT("UpperChase"));
	// The arguments of a call are theme, layer index and Y position. Both runners get Y 1200; the
	// lower one stands at Z 91, the upper one at 91 + 1000000 = 1000091.
	const OstrelFoundationChecks::SpawnChaseRunner SpawnRunner(*World.Get(), Upper, *Generator);
	AOstrelPlayer* Low = SpawnRunner(Lower, 0, 1200.0);
	AOstrelPlayer* High = SpawnRunner(Upper, 1, 1200.0);
	ASSERT_TRUE(Low && High);
	EXPECT_EQ(Low->GetActorLocation(), FVector(0.0, 1200.0, 91.0));
	EXPECT_EQ(High->GetActorLocation(), FVector(0.0, 1200.0, 1000091.0));
	EXPECT_EQ(Low->LevelGenerator.Get(), Generator);
	ASSERT_EQ(Generator->PlayerThemeStates.Num(), 2);
	// States are added in the order of spawning, so index 1 is the upper runner.
	EXPECT_EQ(Generator->PlayerThemeStates[1].PlayerPawn.Get(), High);
	EXPECT_EQ(Generator->PlayerThemeStates[1].CurrentTheme.Get(), Upper);
	EXPECT_EQ(Generator->PlayerThemeStates[1].LayerIndex, 1);
	// Registered only through the theme state: the viewer lists stay the check's.
	EXPECT_TRUE(Generator->AllPlayerPawns.IsEmpty());
	EXPECT_FALSE(Generator->CachedPlayerPawn.IsValid());
}

TEST_F(OstrelFoundationFixtureTest, PolicyPlayerWalksAtTheOriginOnItsThemesOffset)
{
	UOstrelLevelTheme* Theme = OstrelChecks::NewTransientTheme(TEXT("PolicyTheme"));
	// The offset has to end up in the player's theme state and not in its position: the pawn
	// stands at zero while the state carries 20000.
	Theme->LevelZOffset = 20000.0f;
	const OstrelFoundationChecks::SpawnPolicyPlayer SpawnPlayer(*World.Get(), *Generator);
	AOstrelPlayer* Pawn = SpawnPlayer(Theme, 2);
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Pawn->GetActorLocation(), FVector::ZeroVector);
	EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
	ASSERT_EQ(Generator->PlayerThemeStates.Num(), 1);
	EXPECT_EQ(Generator->PlayerThemeStates[0].LevelZOffset, 20000.0f);
	EXPECT_EQ(Generator->PlayerThemeStates[0].LayerIndex, 2);
	EXPECT_TRUE(Generator->AllPlayerPawns.IsEmpty());
}

TEST_F(OstrelFoundationFixtureTest, SupportBoxBlocksAndJoinsTheList)
{
	// The helper keeps hold of this array and appends to it on each call, so the array must
	// outlive the helper.
	TArray<UBoxComponent*> Boxes;
	const OstrelFoundationChecks::SpawnSupportBox SpawnBox(*World.Get(), Boxes);
	// Centre and half extents: the box spans X 250 to 350 and Z 0 to 100.
	SpawnBox(FVector(300.0, 0.0, 50.0), FVector(50.0, 50.0, 50.0));
	ASSERT_EQ(Boxes.Num(), 1);
	EXPECT_TRUE(Boxes[0]->IsRegistered());
	FHitResult Hit;
	// Traced straight down on the pawn channel, the ray meets the top face at 50 + 50 = 100, which
	// also proves that the box blocks pawns.
	ASSERT_TRUE(World->LineTraceSingleByChannel(Hit, FVector(300.0, 0.0, 500.0), FVector(300.0, 0.0, -500.0), ECC_Pawn));
	EXPECT_NEAR(Hit.ImpactPoint.Z, 100.0, 0.01);
	// X 500 lies beyond the box's edge at 350, so a miss shows that the hit above came from the
	// box and not from some floor.
	EXPECT_FALSE(World->LineTraceSingleByChannel(Hit, FVector(500.0, 0.0, 500.0), FVector(500.0, 0.0, -500.0), ECC_Pawn));
}

// An input component with two bindings of the right stick's vertical axis (the first must win) and a bound Escape.
class OstrelInputFixtureTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		Input = NewObject<UInputComponent>(GetTransientPackage());
		Input->AddToRoot();
		// Two bindings of one key, each writing to a member of its own, show which of them was
		// called.
		for (float* Target : {&FirstValue, &SecondValue})
		{
			FInputAxisKeyBinding Binding;
			Binding.AxisKey = EKeys::Gamepad_RightY;
			// Target is captured by value, since the loop variable is gone by the time the
			// delegate runs; the float it points to lives as long as the fixture.
			Binding.AxisDelegate.BindLambda([Target](float Value) { *Target = Value; });
			Input->AxisKeyBindings.Add(std::move(Binding));
		}
	}

	void TearDown() override { Input->RemoveFromRoot(); }

	UInputComponent* Input = nullptr;
	float FirstValue = 0.0f;
	float SecondValue = 0.0f;
};

TEST_F(OstrelInputFixtureTest, DriveAxisKeyFeedsTheFirstBindingOfTheKey)
{
	const OstrelFoundationChecks::DriveAxisKey Drive(*Input);
	EXPECT_TRUE(Drive(EKeys::Gamepad_RightY, -0.75f));
	// Exact comparison works because the value is passed through unchanged, sign included.
	EXPECT_EQ(FirstValue, -0.75f);
	EXPECT_EQ(SecondValue, 0.0f);
}

TEST_F(OstrelInputFixtureTest, DriveAxisKeyWithoutABindingDoesNothing)
{
	const OstrelFoundationChecks::DriveAxisKey Drive(*Input);
	// The fixture binds only the vertical axis, so the horizontal one finds nothing: the call
	// returns false and both values stay 0.
	EXPECT_FALSE(Drive(EKeys::Gamepad_RightX, 1.0f));
	EXPECT_EQ(FirstValue, 0.0f);
	EXPECT_EQ(SecondValue, 0.0f);
}

TEST(OstrelEscapeBindingTest, OnlyABoundEscapeKeyIsThePauseBinding)
{
	// The right key with no delegate at all: the key alone does not make it the pause binding.
	FInputKeyBinding Unbound(EKeys::Escape, IE_Pressed);
	EXPECT_FALSE(OstrelFoundationChecks::IsBoundEscapeKey(Unbound));
	// Each variant starts from a fresh copy of the unbound one, so just one kind of delegate is
	// bound at a time, and either kind has to be enough.
	FInputKeyBinding Plain = Unbound;
	Plain.KeyDelegate.Delegate.BindLambda([] {});
	EXPECT_TRUE(OstrelFoundationChecks::IsBoundEscapeKey(Plain));
	FInputKeyBinding WithKey = Unbound;
	WithKey.KeyDelegate.DelegateWithKey.BindLambda([](FKey) {});
	EXPECT_TRUE(OstrelFoundationChecks::IsBoundEscapeKey(WithKey));
	FInputKeyBinding OtherKey(EKeys::Tab, IE_Pressed);
	// The reverse case: a delegate is bound, but to the wrong key.
	OtherKey.KeyDelegate.Delegate.BindLambda([] {});
	EXPECT_FALSE(OstrelFoundationChecks::IsBoundEscapeKey(OtherKey));
}

TEST(OstrelNameOrderTest, OrdersByNameIgnoringAsciiCase)
{
	// The spellings are chosen so that case matters: by character code 'B' (66) comes before 'a'
	// (97), and a case-sensitive order would put Beta first.
	UOstrelLevelTheme* Alpha = OstrelChecks::NewTransientTheme(TEXT("alpha_wall"));
	UOstrelLevelTheme* Beta = OstrelChecks::NewTransientTheme(TEXT("Beta_Wall"));
	// Two outers, so that each may hold its own spelling of one name.
	UOstrelLevelTheme* Shouting = NewObject<UOstrelLevelTheme>(Alpha, FName(TEXT("ALPHA_WALL_X")));
	UOstrelLevelTheme* Quiet = NewObject<UOstrelLevelTheme>(Beta, FName(TEXT("alpha_wall_x")));
	const OstrelFoundationChecks::NameOrder Before;
	EXPECT_TRUE(Before(Alpha, Beta));
	EXPECT_FALSE(Before(Beta, Alpha));
	// Called with references here and with pointers above; the order accepts both. An object must
	// not sort before itself, or sorting would have no consistent order to work with.
	EXPECT_FALSE(Before(*Alpha, *Alpha));
	// Names that differ only in case are equal: neither sorts first.
	ASSERT_TRUE(Shouting && Quiet);
	EXPECT_FALSE(Before(Shouting, Quiet));
	EXPECT_FALSE(Before(Quiet, Shouting));
	// Starts in the wrong order, so the sort has to swap the two. TArray::Sort passes the elements
	// of a pointer array to the predicate as references, which is why that form is needed.
	TArray<UObject*> Objects = {Beta, Alpha};
	Objects.Sort(Before);
	EXPECT_EQ(Objects[0], Alpha);
}
} // namespace
