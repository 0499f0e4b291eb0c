// Particle system components: user parameters with the system's defaults, and the simulation state over time.

#include "Runtime/Engine/EngineTestFixture.h"
#include "Runtime/Engine/TestContentDir.h"

#include "CoreUObject/Package.h"
#include "Engine/Components/NiagaraComponent.h"

namespace
{
// Checks how a particle component resolves its user parameters and how its simulation age moves
// with ticked time. The fixture provides an owner in a running world and a system, Dust, with a
// single default spawn rate. Components made from it look for a value of their own first and then
// fall back to the system, which several of them can share. The age grows only while a component
// is active. A separate test loads parameter defaults from a content file and needs no world.
class NiagaraComponentTest : public FEngineWorldTest
{
protected:
	void SetUp() override
	{
		FEngineWorldTest::SetUp();
		Owner = World->SpawnActor<AActor>(AActor::StaticClass(), FVector::ZeroVector, FRotator::ZeroRotator);
		ASSERT_NE(Owner, nullptr);
		USceneComponent* Root = NewObject<USceneComponent>(Owner);
		Owner->SetRootComponent(Root);
		Root->RegisterComponent();
		StartPlay();

		Dust = NewObject<UNiagaraSystem>(GetTransientPackage());
		FNiagaraUserParameter SpawnRate;
		// All parameter types share one four-part value, and a float sits in X. The type is left
		// at its default, which has to be Float for GetVariableFloat to find the parameter.
		SpawnRate.Value = FVector4(10.0, 0.0, 0.0, 0.0);
		Dust->UserParameters.Add(TEXT("SpawnRate"), SpawnRate);
	}

	UNiagaraComponent* NewEmitter(bool bAutoActivate)
	{
		UNiagaraComponent* Emitter = NewObject<UNiagaraComponent>(Owner);
		Emitter->SetupAttachment(Owner->GetRootComponent());
		Emitter->SetAsset(Dust);
		Emitter->SetAutoActivate(bAutoActivate);
		// Registering comes last, so that the system and the activation choice are in place when
		// the component decides whether to start. Nothing else activates it here.
		Emitter->RegisterComponent();
		return Emitter;
	}

	AActor* Owner = nullptr;
	UNiagaraSystem* Dust = nullptr;
};

TEST_F(NiagaraComponentTest, UserParametersFallBackToTheSystem)
{
	UNiagaraComponent* Emitter = NewEmitter(true);
	float Rate = 0.0f;
	ASSERT_TRUE(Emitter->GetVariableFloat(TEXT("SpawnRate"), Rate));
	EXPECT_FLOAT_EQ(Rate, 10.0f) << "the system's default";

	// Stored on the component and not in Dust. The parameters set here mix names with and without
	// the User. prefix, and the reads below use the other form for two of them.
	Emitter->SetVariableFloat(TEXT("SpawnRate"), 3.5f);
	Emitter->SetVariableLinearColor(TEXT("User.DustColor"), FLinearColor(0.9f, 0.85f, 0.6f, 0.4f));
	Emitter->SetVariableVec2(TEXT("SpriteSize"), FVector2D(0.35, 0.35));
	Emitter->SetNiagaraVariableVec3(TEXT("Offset"), FVector(1.0, 2.0, 3.0));
	ASSERT_TRUE(Emitter->GetVariableFloat(TEXT("User.SpawnRate"), Rate)) << "with or without the namespace";
	EXPECT_FLOAT_EQ(Rate, 3.5f);
	FLinearColor Colour;
	ASSERT_TRUE(Emitter->GetVariableLinearColor(TEXT("DustColor"), Colour));
	EXPECT_EQ(Colour, FLinearColor(0.9f, 0.85f, 0.6f, 0.4f));
	FVector2D Size;
	ASSERT_TRUE(Emitter->GetVariableVec2(TEXT("SpriteSize"), Size));
	EXPECT_DOUBLE_EQ(Size.X, 0.35);
	FVector Offset;
	ASSERT_TRUE(Emitter->GetVariableVec3(TEXT("Offset"), Offset));
	EXPECT_TRUE(Offset.Equals(FVector(1.0, 2.0, 3.0), 0.0));

	// The name exists but holds a float, so reading it as a vector fails instead of converting. An
	// unknown name, as in the next call, fails the same way.
	EXPECT_FALSE(Emitter->GetVariableVec3(TEXT("SpawnRate"), Offset)) << "another type";
	EXPECT_FALSE(Emitter->GetVariableFloat(TEXT("Lifetime"), Rate));
	EXPECT_FLOAT_EQ(Dust->FindUserParameter(TEXT("SpawnRate"))->Value.X, 10.0) << "the system is never changed";

	// A new system drops the old values unless asked to keep them.
	UNiagaraSystem* Mist = NewObject<UNiagaraSystem>(GetTransientPackage());
	// The false asks to keep the component's values. Mist defines no parameters, so the spawn rate
	// found next can come only from the component.
	Emitter->SetAsset(Mist, false);
	EXPECT_TRUE(Emitter->GetVariableFloat(TEXT("SpawnRate"), Rate));
	// Without the second argument the component's values are dropped. The spawn rate returns to
	// the 10 of Dust, and DustColor is gone because Dust has no default for it.
	Emitter->SetAsset(Dust);
	ASSERT_TRUE(Emitter->GetVariableFloat(TEXT("SpawnRate"), Rate));
	EXPECT_FLOAT_EQ(Rate, 10.0f);
	EXPECT_FALSE(Emitter->GetVariableLinearColor(TEXT("DustColor"), Colour));
}

TEST_F(NiagaraComponentTest, SimulationRunsWhileActive)
{
	UNiagaraComponent* Auto = NewEmitter(true);
	UNiagaraComponent* Manual = NewEmitter(false);
	EXPECT_TRUE(Auto->IsActive());
	EXPECT_FALSE(Manual->IsActive());
	// Four frames of 0.25 s make an age of exactly 1 s for the active component. The inactive one
	// must not gather any age meanwhile.
	TickFrames(4, 0.25f);
	EXPECT_FLOAT_EQ(Auto->GetSystemAge(), 1.0f);
	EXPECT_FLOAT_EQ(Manual->GetSystemAge(), 0.0f);

	// Sets the age back to 0 but leaves the component running, so no new Activate is needed.
	Auto->ReinitializeSystem();
	EXPECT_FLOAT_EQ(Auto->GetSystemAge(), 0.0f);
	EXPECT_TRUE(Auto->IsActive());
	Manual->Activate(true);
	TickFrames(2, 0.25f);
	EXPECT_FLOAT_EQ(Auto->GetSystemAge(), 0.5f);
	EXPECT_FLOAT_EQ(Manual->GetSystemAge(), 0.5f);

	Auto->Deactivate();
	TickFrames(2, 0.25f);
	EXPECT_FALSE(Auto->IsActive());
	// Deactivating freezes the age at 0.5 instead of clearing it. It is the next activation that
	// sets it back to 0.
	EXPECT_FLOAT_EQ(Auto->GetSystemAge(), 0.5f);
	Auto->Activate();
	EXPECT_FLOAT_EQ(Auto->GetSystemAge(), 0.0f) << "activation starts the simulation over";
}

TEST(NiagaraSystemTest, UserParameterDefaultsLoadFromContent)
{
	FTestContentDir Content;
	// The raw string needs the json delimiter, because the values contain a closing bracket
	// followed by a quote, which would end a plain raw string early.
	const FString Path = Content.Write("FX/NS_Dust", R"json({"Class": "/Script/Engine.NiagaraSystem", "Properties": {
		"UserParameters": {"SpawnRate": {"Type": "Float", "Value": "(X=12,Y=0,Z=0,W=0)"},
		"DustColor": {"Type": "LinearColor", "Value": "(X=1,Y=0.9,Z=0.7,W=0.5)"}}}})json");
	const UNiagaraSystem* System = LoadObject<UNiagaraSystem>(nullptr, *Path);
	ASSERT_NE(System, nullptr);
	// The system's own lookup accepts the User. prefix as well, though the file gives the name
	// without it.
	const FNiagaraUserParameter* Rate = System->FindUserParameter(TEXT("User.SpawnRate"));
	ASSERT_NE(Rate, nullptr);
	EXPECT_EQ(Rate->Type, ENiagaraUserParameterType::Float);
	EXPECT_DOUBLE_EQ(Rate->Value.X, 12.0);
	const FNiagaraUserParameter* Colour = System->FindUserParameter(TEXT("DustColor"));
	ASSERT_NE(Colour, nullptr);
	EXPECT_EQ(Colour->Type, ENiagaraUserParameterType::LinearColor);
	// The four parts of a colour fill X to W in order, so W carries the alpha.
	EXPECT_DOUBLE_EQ(Colour->Value.W, 0.5);
}
} // namespace
