// A capture attached to an actor sees as that actor: its owner-only parts show, its owner-no-see parts hide, and
// another actor's parts look as they do to anyone.

#include "Ostrel_Grove/UI/OstrelOwnedViewCapture.h"

#include "CoreUObject/UObjectGlobals.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"

#include <gtest/gtest.h>

namespace
{
// Supplies a game world, bare actors and mesh parts with chosen visibility flags. Nothing is
// rendered: the tests ask the capture directly whether it would show a part.
class OstrelOwnedViewCaptureTest : public ::testing::Test
{
protected:
	void SetUp() override { World = UWorld::CreateWorld(EWorldType::Game, false); }
	void TearDown() override { World->DestroyWorld(false); }

	AActor* SpawnWithRoot()
	{
		// A plain actor comes without a root component. It gets one here because the parts and the
		// capture are attached to it.
		AActor* Actor = World->SpawnActor<AActor>();
		USceneComponent* Root = NewObject<USceneComponent>(Actor);
		Actor->SetRootComponent(Root);
		Root->RegisterComponent();
		return Actor;
	}

	static UStaticMeshComponent* AddPart(AActor* Actor, bool bOwnerNoSee, bool bOnlyOwnerSee)
	{
		UStaticMeshComponent* Part = NewObject<UStaticMeshComponent>(Actor);
		Part->SetupAttachment(Actor->GetRootComponent());
		// The flags are set before the part is registered, so it enters the world with its final
		// visibility.
		Part->SetOwnerNoSee(bOwnerNoSee);
		Part->SetOnlyOwnerSee(bOnlyOwnerSee);
		Part->RegisterComponent();
		return Part;
	}

	UWorld* World = nullptr;
};

TEST_F(OstrelOwnedViewCaptureTest, TheCaptureSeesAsItsOwningActor)
{
	AActor* Viewer = SpawnWithRoot();
	AActor* Other = SpawnWithRoot();
	// The capture is created with the viewer as its outer, and that is what makes the viewer its
	// owner and so its view owner.
	UOstrelOwnedViewCapture* Capture = NewObject<UOstrelOwnedViewCapture>(Viewer);
	Capture->SetupAttachment(Viewer->GetRootComponent());
	Capture->RegisterComponent();
	ASSERT_EQ(Capture->GetViewOwner(), Viewer);

	struct FCase
	{
		AActor* Owner;
		bool bOwnerNoSee;
		bool bOnlyOwnerSee;
		bool bShown;
	};
	// Owner-no-see hides a part only from its own actor, and only-owner-see hides it from all
	// others. The same flags therefore give opposite results for Viewer and Other, and a part with
	// neither flag shows.
	const FCase Cases[] = {
		{Viewer, true, false, false},
		{Viewer, false, true, true},
		{Viewer, false, false, true},
		{Other, true, false, true},
		{Other, false, true, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Capture->ShowsPrimitive(*AddPart(Case.Owner, Case.bOwnerNoSee, Case.bOnlyOwnerSee)), Case.bShown)
			<< (Case.Owner == Viewer ? "viewer's part" : "other's part") << " owner-no-see " << Case.bOwnerNoSee << " only-owner "
			<< Case.bOnlyOwnerSee;
	}

	// A part of something the viewer owns counts as the viewer's.
	Other->SetOwner(Viewer);
	// These are the flags of the fourth case, where Other's part was shown. Only the ownership has
	// changed, so the check must follow the chain of owners beyond the part's own actor.
	EXPECT_FALSE(Capture->ShowsPrimitive(*AddPart(Other, true, false)));
}

TEST_F(OstrelOwnedViewCaptureTest, APlainCaptureHasNoViewOwner)
{
	AActor* Actor = SpawnWithRoot();
	USceneCaptureComponent2D* Plain = NewObject<USceneCaptureComponent2D>(Actor);
	EXPECT_EQ(Plain->GetViewOwner(), nullptr);
	// Without a view owner the capture counts as nobody's eyes, even though it sits on the same
	// actor as the parts: the owner-no-see part shows and the owner-only part stays hidden.
	EXPECT_TRUE(Plain->ShowsPrimitive(*AddPart(Actor, true, false)));
	EXPECT_FALSE(Plain->ShowsPrimitive(*AddPart(Actor, false, true)));
}
} // namespace
