// Foundation check that a Smiler lights nothing: lights authored on it are gone after its first tick, and its mesh
// feeds neither distance-field nor indirect lighting nor counts as an emissive light source; a later tick brings no
// lamp back.

#include "Ostrel_Grove/Checks/OstrelCheckFrame.h"

#include "Engine/Components/LightComponentBase.h"
#include "Engine/Components/PointLightComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/SpotLightComponent.h"
#include "Ostrel_Grove/Stalkers/OstrelStalker.h"

namespace
{
template <typename LightType>
void AttachLight(AOstrelStalker& Smiler)
{
	// The Smiler is the outer, which makes it the owner of the light, so GetComponents and
	// FindComponentByClass can find it.
	LightType* Light = NewObject<LightType>(&Smiler);
	Light->SetupAttachment(Smiler.GetRootComponent());
	Light->RegisterComponent();
}
} // namespace

IMPLEMENT_SIMPLE_AUTOMATION_TEST(FOstrelSmilerUnlitTest, "Ostrel.Foundation.SmilerUnlit", OstrelChecks::EditorCheckFlags)

bool FOstrelSmilerUnlitTest::RunTest(const FString& Parameters)
{
	OstrelChecks::FCheckWorld World(true);
	AOstrelStalker* Smiler = World ? World.Spawn<AOstrelStalker>() : nullptr;
	if (!TestNotNull(TEXT("Smiler spawns"), Smiler))
	{
		return false;
	}
	// The type and the glow are set before the first tick, because that tick is what has to remove
	// the lights. The glow is well above zero, so a dark result cannot be put down to a Smiler
	// with nothing to show.
	Smiler->EntityType = EStalkerEntityType::Smiler;
	Smiler->GlowIntensity = 500.0f;
	AttachLight<UPointLightComponent>(*Smiler);
	AttachLight<USpotLightComponent>(*Smiler);
	AttachLight<URectLightComponent>(*Smiler);

	// Called directly, so the check does not depend on the world ticking its actors.
	Smiler->Tick(0.016f);
	// Collected through the common base class of lights, so a light of another kind left on the
	// actor would fail the check as well.
	TArray<ULightComponentBase*> Lights;
	Smiler->GetComponents(Lights);
	TestTrue(TEXT("Smiler removes point, spot and rect room-lighting components"), Lights.IsEmpty());
	const USkeletalMeshComponent* Mesh = Smiler->GetMesh();
	if (TestNotNull(TEXT("Smiler has a mesh"), Mesh))
	{
		TestFalse(TEXT("Smiler mesh is excluded from distance-field lighting"), Mesh->bAffectDistanceFieldLighting);
	}
	TestNull(TEXT("Even legacy authored Smilers have no room-lighting point component"), Smiler->FindComponentByClass<UPointLightComponent>());
	if (Mesh)
	{
		TestFalse(TEXT("Glowing face is not an indirect lighting source"), Mesh->bAffectDynamicIndirectLighting);
		TestFalse(TEXT("Smiler is not registered as a Lumen emissive light source"), Mesh->bEmissiveLightSource);
	}

	// The first tick already removed the lights. A tick that built a lamp again from the glow
	// intensity, which is still set, would be caught here.
	Smiler->Tick(0.016f);
	TestNull(TEXT("Later ticks cannot recreate a glow lamp"), Smiler->FindComponentByClass<UPointLightComponent>());
	return true;
}
