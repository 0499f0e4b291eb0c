// The game's framework classes exist with the defaults their constructors give. Reached by reflection only, by the
// paths the engine and the configuration know them by.

#include "Runtime/Engine/EngineTestFixture.h"

#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameMode.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/Components/SkeletalMeshComponent.h"

namespace
{
// Checks the game's classes through reflection, reading their class default objects without
// spawning anything. GameClass turns a script path into a UClass, the tests check its parent, and
// ReadProperty fetches fields that the engine's own types do not declare. ReadProperty does not
// compare T with the property's real type, so the caller must name the exact C++ type. A name that
// is not found records a failure and yields T(), letting the remaining checks run.
template <typename T>
T ReadProperty(const UObject* Object, const TCHAR* Name)
{
	const FProperty* Property = Object->GetClass()->FindPropertyByName(FName(Name));
	EXPECT_NE(Property, nullptr) << FString(Name).ToUtf8();
	return Property ? *Property->ContainerPtrToValuePtr<T>(Object) : T();
}

// UObject as the base class accepts a class of any parent, which is why the tests check the parent
// themselves with IsChildOf.
UClass* GameClass(const TCHAR* Path)
{
	return StaticLoadClass(UObject::StaticClass(), nullptr, Path);
}

TEST(GameClassDefaults, TheGameModeNamesTheGamesPlayerClasses)
{
	UClass* GameModeClass = GameClass(TEXT("/Script/Ostrel_Grove.OstrelGameMode"));
	ASSERT_NE(GameModeClass, nullptr);
	EXPECT_TRUE(GameModeClass->IsChildOf(AGameMode::StaticClass()));
	const AGameModeBase* Defaults = static_cast<const AGameModeBase*>(GameModeClass->GetDefaultObject());
	EXPECT_EQ(Defaults->PlayerControllerClass.Get(), GameClass(TEXT("/Script/Ostrel_Grove.OstrelPlayerController")));
	EXPECT_EQ(Defaults->PlayerStateClass.Get(), GameClass(TEXT("/Script/Ostrel_Grove.OstrelPlayerState")));
	// The player blueprint when the content has it, else the native player class.
	ASSERT_TRUE(Defaults->DefaultPawnClass);
	// IsChildOf also holds for the class itself, so the native player passes as well as a
	// blueprint derived from it.
	EXPECT_TRUE(Defaults->DefaultPawnClass->IsChildOf(GameClass(TEXT("/Script/Ostrel_Grove.OstrelPlayer"))));
	EXPECT_TRUE(Defaults->bUseSeamlessTravel);
	// Only the scheme is pinned, so the rest of the address can change without touching this test.
	EXPECT_TRUE(ReadProperty<FString>(Defaults, TEXT("ServerPublicIPResolveURL")).StartsWith(TEXT("https://")));
	EXPECT_EQ(ReadProperty<FString>(Defaults, TEXT("LoginDatabaseProfilePath")), TEXT("profile"));
	EXPECT_EQ(ReadProperty<FString>(Defaults, TEXT("LoginDatabaseSavePath")), TEXT("save"));
}

TEST(GameClassDefaults, ThePlayerStateAndControllerAreTheEnginesWithTheGamesFields)
{
	UClass* PlayerStateClass = GameClass(TEXT("/Script/Ostrel_Grove.OstrelPlayerState"));
	ASSERT_NE(PlayerStateClass, nullptr);
	EXPECT_TRUE(PlayerStateClass->IsChildOf(APlayerState::StaticClass()));
	const UObject* PlayerState = PlayerStateClass->GetDefaultObject();
	EXPECT_TRUE(ReadProperty<FString>(PlayerState, TEXT("LastKnownLevelId")).IsEmpty());
	// The read takes the whole byte at the property's offset, which suits a plain bool but not a
	// bit-field flag sharing its byte with others.
	EXPECT_FALSE(ReadProperty<bool>(PlayerState, TEXT("bServerProfileLoaded")));
	// Replication settings belong to the property rather than to its value, so this looks up the
	// FProperty instead of calling ReadProperty.
	const FProperty* AccountId = PlayerStateClass->FindPropertyByName(FName(TEXT("AccountId")));
	ASSERT_NE(AccountId, nullptr);
	EXPECT_TRUE(AccountId->HasAnyPropertyFlags(CPF_Net));
	EXPECT_EQ(AccountId->RepNotifyFunc, FName(TEXT("OnRep_AuthenticatedProfile")));

	UClass* ControllerClass = GameClass(TEXT("/Script/Ostrel_Grove.OstrelPlayerController"));
	ASSERT_NE(ControllerClass, nullptr);
	EXPECT_TRUE(ControllerClass->IsChildOf(APlayerController::StaticClass()));
	EXPECT_EQ(ControllerClass->GetConfigName(), FName(TEXT("Game")));
}

TEST(GameClassDefaults, ThePlayerIsACharacterWithTheSurvivorsSettings)
{
	UClass* PlayerClass = GameClass(TEXT("/Script/Ostrel_Grove.OstrelPlayer"));
	ASSERT_NE(PlayerClass, nullptr);
	// Must stop the test on failure, because the static_cast below is unchecked and the capsule
	// and movement reads depend on a real ACharacter.
	ASSERT_TRUE(PlayerClass->IsChildOf(ACharacter::StaticClass()));
	const ACharacter* Player = static_cast<const ACharacter*>(PlayerClass->GetDefaultObject());
	// The water lane test uses the same radius of 34 and half height of 96 as its own constants,
	// so a new capsule size has to be changed there too.
	EXPECT_FLOAT_EQ(Player->GetCapsuleComponent()->GetUnscaledCapsuleRadius(), 34.0f);
	EXPECT_FLOAT_EQ(Player->GetCapsuleComponent()->GetUnscaledCapsuleHalfHeight(), 96.0f);
	EXPECT_EQ(Player->JumpMaxCount, 1);
	EXPECT_FLOAT_EQ(Player->JumpMaxHoldTime, 0.1f);
	const UCharacterMovementComponent* Movement = Player->GetCharacterMovement();
	ASSERT_NE(Movement, nullptr);
	EXPECT_FLOAT_EQ(Movement->MaxWalkSpeed, 300.0f);
	EXPECT_FLOAT_EQ(Movement->JumpZVelocity, 350.0f);
	EXPECT_FLOAT_EQ(Movement->AirControl, 0.1f);
	EXPECT_FLOAT_EQ(Movement->FallingLateralFriction, 0.5f);
	EXPECT_FLOAT_EQ(Movement->GravityScale, 1.2f);
	EXPECT_FLOAT_EQ(Movement->GetCrouchedHalfHeight(), 65.0f);
	EXPECT_TRUE(Movement->CanEverCrouch());
	// Hides the body mesh from the player who owns it, while other players still see it.
	EXPECT_TRUE(Player->GetMesh()->bOwnerNoSee);

	struct FFloatDefault
	{
		const TCHAR* Name;
		float Value;
	};
	// Each entry must name a float property, since the loop reads them all as float.
	// DefaultWalkSpeed repeats the 300 checked on MaxWalkSpeed above, so the two change together.
	const FFloatDefault Floats[] = {{TEXT("DefaultWalkSpeed"), 300.0f}, {TEXT("CrouchSpeed"), 135.0f}, {TEXT("ProneSpeed"), 65.0f},
		{TEXT("SprintSpeed"), 500.0f}, {TEXT("SwimSpeed"), 180.0f}, {TEXT("SwimDepthThreshold"), 80.0f},
		{TEXT("MaxStamina"), 100.0f}, {TEXT("StaminaDrainRate"), 8.0f}, {TEXT("StaminaRegenRate"), 24.0f},
		{TEXT("ExhaustionRecoveryThreshold"), 20.0f}, {TEXT("MaxSanity"), 100.0f}, {TEXT("SanityEffectThreshold"), 0.7f},
		{TEXT("BaseFlashlightIntensity"), 420.0f}, {TEXT("GamepadLookSensitivity"), 1.6f}, {TEXT("FootstepInterval"), 150.0f}};
	for (const FFloatDefault& Default : Floats)
	{
		// All rows fail on this same line, so the streamed name tells which one it was.
		EXPECT_FLOAT_EQ(ReadProperty<float>(Player, Default.Name), Default.Value) << FString(Default.Name).ToUtf8();
	}
	EXPECT_TRUE(ReadProperty<bool>(Player, TEXT("bFlickerEnabled")));
	EXPECT_FALSE(ReadProperty<bool>(Player, TEXT("bIsProne")));
}
} // namespace
