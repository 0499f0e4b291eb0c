// The project's game configuration reaches the game's classes: [/Script/Ostrel_Grove.OstrelGameMode] in
// Config/DefaultGame.ini sets the game mode's config properties on its class default object and on every game mode
// spawned. The game's classes are reached through reflection only, as the engine reaches them.

#include "Runtime/Engine/EngineTestFixture.h"

#include "Core/ConfigCacheIni.h"
#include "CoreUObject/GarbageCollection.h"
#include "CoreUObject/Property.h"
#include "CoreUObject/UObjectGlobals.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/GameInstance.h"
#include "Engine/World/World.h"

namespace
{
constexpr const TCHAR* GameModeClassPath = TEXT("/Script/Ostrel_Grove.OstrelGameMode");
constexpr const TCHAR* GameModeSection = TEXT("/Script/Ostrel_Grove.OstrelGameMode");

FString ReadStringProperty(const UObject* Object, const TCHAR* Name)
{
	const FProperty* Property = Object->GetClass()->FindPropertyByName(FName(Name));
	return Property ? *Property->ContainerPtrToValuePtr<FString>(Object) : FString(TEXT("<no such property>"));
}

bool ReadBoolProperty(const UObject* Object, const TCHAR* Name)
{
	const FProperty* Property = Object->GetClass()->FindPropertyByName(FName(Name));
	return Property && *Property->ContainerPtrToValuePtr<bool>(Object);
}

// A private game world to spawn the game mode in.
class GameModeConfigTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		World = UWorld::CreateWorld(EWorldType::Game, false);
		ASSERT_NE(World, nullptr);
	}

	void TearDown() override
	{
		if (World)
		{
			World->DestroyWorld(false);
		}
		CollectGarbage();
	}

	UWorld* World = nullptr;
};

TEST_F(GameModeConfigTest, DefaultGameIniConfiguresTheDefaultObjectAndSpawnedGameModes)
{
	FString ConfiguredURL;
	ASSERT_TRUE(GConfig->GetString(GameModeSection, TEXT("LoginDatabaseURL"), ConfiguredURL, GGameIni))
		<< "Config/DefaultGame.ini sets LoginDatabaseURL for the game mode";
	ASSERT_FALSE(ConfiguredURL.IsEmpty());

	UClass* GameModeClass = StaticLoadClass(AGameModeBase::StaticClass(), nullptr, GameModeClassPath);
	ASSERT_NE(GameModeClass, nullptr);
	EXPECT_TRUE(GameModeClass->HasAnyClassFlags(CLASS_Config));
	const FProperty* URLProperty = GameModeClass->FindPropertyByName(FName(TEXT("LoginDatabaseURL")));
	ASSERT_NE(URLProperty, nullptr);
	EXPECT_TRUE(URLProperty->HasAnyPropertyFlags(CPF_Config));

	const UObject* Defaults = GameModeClass->GetDefaultObject();
	EXPECT_EQ(ReadStringProperty(Defaults, TEXT("LoginDatabaseURL")), ConfiguredURL);
	EXPECT_EQ(ReadStringProperty(Defaults, TEXT("LoginDatabaseValidatePath")), TEXT("validate"));
	// A key the file leaves out keeps the constructor's value.
	EXPECT_TRUE(ReadStringProperty(Defaults, TEXT("LoginDatabaseServerKey")).IsEmpty());

	AGameModeBase* Spawned = UGameInstance::SpawnGameMode(GameModeClass, World);
	ASSERT_NE(Spawned, nullptr);
	EXPECT_EQ(Spawned->GetClass(), GameModeClass);
	EXPECT_EQ(ReadStringProperty(Spawned, TEXT("LoginDatabaseURL")), ConfiguredURL);
	EXPECT_FALSE(ReadBoolProperty(Spawned, TEXT("bAllowDevelopmentTools")));
}

TEST_F(GameModeConfigTest, TheProjectNeverShipsSecretsInItsGameConfiguration)
{
	for (const TCHAR* Key : {TEXT("LoginDatabaseServerKey"), TEXT("ServerPassword")})
	{
		FString Value;
		EXPECT_FALSE(GConfig->GetString(GameModeSection, Key, Value, GGameIni) && !Value.IsEmpty()) << FString(Key).ToUtf8();
	}
}
} // namespace
