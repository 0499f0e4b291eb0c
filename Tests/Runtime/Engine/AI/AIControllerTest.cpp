// An AI controller's focus: the highest priority set wins, an actor or a point, and clearing one priority falls back
// to the next.

#include "Engine/AI/AIController.h"
#include "Engine/Components/SceneComponent.h"
#include "Runtime/Engine/EngineTestFixture.h"

namespace
{
using AIControllerTest = FEngineWorldTest;

TEST_F(AIControllerTest, TheHighestFocusPriorityWins)
{
	StartPlay();
	AAIController* Controller = Spawn<AAIController>();
	AActor* Target = Spawn<AActor>();
	USceneComponent* Root = NewObject<USceneComponent>(Target);
	Target->SetRootComponent(Root);
	Root->RegisterComponent();
	// Differs from both points set below and from the origin, so each expected location can come
	// from one source only.
	Root->SetWorldLocation(FVector(100.0, 200.0, 0.0));

	EXPECT_EQ(Controller->GetFocusActor(), nullptr);
	EXPECT_TRUE(Controller->GetFocalPoint().IsZero());
	// Set first and at the lower priority: it stays stored under the Gameplay focus until the
	// clearing below uncovers it.
	Controller->SetFocalPoint(FVector(5.0, 0.0, 0.0), EAIFocusPriority::Move);
	Controller->SetFocus(Target, EAIFocusPriority::Gameplay);
	EXPECT_EQ(Controller->GetFocusActor(), Target);
	EXPECT_TRUE(Controller->GetFocalPoint().Equals(FVector(100.0, 200.0, 0.0)));

	Controller->SetFocalPoint(FVector(0.0, 0.0, 50.0), EAIFocusPriority::Gameplay);
	EXPECT_EQ(Controller->GetFocusActor(), nullptr) << "a point at the top priority replaces the actor there";
	EXPECT_TRUE(Controller->GetFocalPoint().Equals(FVector(0.0, 0.0, 50.0)));

	Controller->ClearFocus(EAIFocusPriority::Gameplay);
	EXPECT_TRUE(Controller->GetFocalPoint().Equals(FVector(5.0, 0.0, 0.0))) << "back to the movement's point";
	Controller->ClearFocus(EAIFocusPriority::Move);
	EXPECT_TRUE(Controller->GetFocalPoint().IsZero());
	// Target is the same actor that was accepted above, so a null focus here is down to the
	// priority, not the actor. Both other priorities are already cleared and cannot hide the
	// result.
	Controller->SetFocus(Target, 200);
	EXPECT_EQ(Controller->GetFocusActor(), nullptr) << "an unknown priority is refused";
}
} // namespace
