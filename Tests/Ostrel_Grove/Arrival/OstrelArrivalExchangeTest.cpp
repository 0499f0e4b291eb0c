// A player's level arrival over the in-process network: the server's commit, the owner's acknowledgement and the
// server's confirmation, the deadlines, and every way an arrival fails, each told to the player once.

#include "Ostrel_Grove/Arrival/ArrivalRecorders.h"
#include "Engine/Components/CapsuleComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/PlayerCameraManager.h"
#include "Engine/Movement/CharacterMovementComponent.h"
#include "Ostrel_Grove/Checks/OstrelFoundationChecks.h"
#include "Ostrel_Grove/Framework/OstrelGameModeJoinFixture.h"
#include "Ostrel_Grove/Generation/OstrelLevelGenerator.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
// Keeps a server world and a client world in one process and steps both while one player's arrival
// travels between them. The recording pawn and controller log each message on the side that
// receives it, so the tests can count messages as well as compare what they carry. A test calls
// JoinAndArrive first: it fills the pointers below and leaves both sides with revision 1 complete.
// Later arrivals start from there, either through BeginPlayerArrival or through a commit made by
// hand, and RunUntil or RunFor lets the messages flow. The failing arrivals are rows of one table
// that a single parameterised test runs.
class OstrelArrivalExchangeTest : public FOstrelGameModeJoinTest
{
protected:
	// The recording classes must be in place before a player joins, because the join spawns the
	// pawn and controller from them. Set later, the casts in JoinAndArrive would give null.
	void SetUp() override
	{
		FOstrelGameModeJoinTest::SetUp();
		GameMode->DefaultPawnClass = AArrivalRecordingPlayer::StaticClass();
		GameMode->PlayerControllerClass = AArrivalRecordingController::StaticClass();
	}

	// The first player joins and its first arrival completes.
	void JoinAndArrive()
	{
		ClientPC = Cast<AArrivalRecordingController>(JoinAndRelease(0, true));
		ASSERT_NE(ClientPC, nullptr);
		ServerPC = Cast<AArrivalRecordingController>(ServerController(0));
		ASSERT_NE(ServerPC, nullptr);
		// ServerPawn and OwnPawn are two copies of the same player. Acknowledgements are recorded
		// on the first, commits and confirmations on the second, so a test must look at the right
		// copy.
		ServerPawn = Cast<AArrivalRecordingPlayer>(ServerPC->GetPawn());
		OwnPawn = Cast<AArrivalRecordingPlayer>(ClientPC->GetPawn());
		ClientGenerator = ClientCopy(Generator);
		ASSERT_NE(ServerPawn, nullptr);
		ASSERT_NE(OwnPawn, nullptr);
		ASSERT_NE(ClientGenerator, nullptr);
		ASSERT_TRUE(RunUntil([this] { return Completed(1); }, 5.0)) << "the first arrival completes";
	}

	// Both sides have finished the arrival of this revision.
	bool Completed(uint32 Revision) const
	{
		// The server keeps its record after an arrival completes and merely clears the awaiting
		// flag, so finding a record does not mean that one is pending. The owner's side is checked
		// too: once the server has taken the acknowledgement its flags already look finished,
		// while the confirmation may still be on its way.
		const FOstrelPendingArrival* Record = ServerRecord();
		return Record && Record->Commit.Identity.Revision == Revision && !Record->bAwaitingAcknowledgement && !Record->bRejected
			   && ClientGenerator->ClientCompletedArrival.Identity.Revision == Revision && OwnPawn->CanAcceptGameplayInput();
	}

	// Null when the server holds no record for the pawn. The result points into the map, so fetch
	// it again after anything that may add or replace a record.
	const FOstrelPendingArrival* ServerRecord() const { return Generator->PendingArrivals.Find(TWeakObjectPtr<APawn>(ServerPawn)); }

	// Returns a copy, so SendCommit and NextRevision can change it without touching the server's
	// level state. The pawn must already have a theme state, as it has after JoinAndArrive.
	FOstrelArrivalCommit ServerCommit() const { return Generator->GetPlayerThemeState(ServerPawn)->Arrival; }

	// The condition is never met, so the whole time passes. Tests use this to give an unwanted
	// extra message the chance to arrive before they count.
	void RunFor(double Seconds) { RunUntil([] { return false; }, Seconds); }
	void AcknowledgeBeforeTheDeadline(double BeforeDeadline, FOstrelArrivalIdentity& OutIdentity);

	// These five stay null until JoinAndArrive has run. ClientPC, OwnPawn and ClientGenerator
	// belong to the client's world, ServerPC and ServerPawn to the server's.
	AArrivalRecordingController* ClientPC = nullptr;
	AArrivalRecordingController* ServerPC = nullptr;
	AArrivalRecordingPlayer* ServerPawn = nullptr;
	AArrivalRecordingPlayer* OwnPawn = nullptr;
	AOstrelLevelGenerator* ClientGenerator = nullptr;
};

void ExpectSameIdentity(const FOstrelArrivalIdentity& Actual, const FOstrelArrivalIdentity& Expected, const char* What)
{
	// Fields are compared one at a time without stopping at the first mismatch, so a failure shows
	// exactly which parts of the identity differ.
	EXPECT_EQ(Actual.Instance, Expected.Instance) << What;
	EXPECT_EQ(Actual.Seed, Expected.Seed) << What;
	EXPECT_EQ(Actual.Generation, Expected.Generation) << What;
	EXPECT_EQ(Actual.Level, Expected.Level) << What;
	EXPECT_EQ(Actual.Layer, Expected.Layer) << What;
	EXPECT_EQ(Actual.Revision, Expected.Revision) << What;
	EXPECT_EQ(Actual.Life, Expected.Life) << What;
}

TEST_F(OstrelArrivalExchangeTest, EachArrivalIsOneCommitOneAcknowledgementAndOneConfirmation)
{
	JoinAndArrive();
	const FPlayerThemeState* State = Generator->GetPlayerThemeState(ServerPawn);
	ASSERT_NE(State, nullptr);
	const FOstrelArrivalCommit First = State->Arrival;

	// The commit names this world, the level, layer and life of the player and the pose the server chose.
	ASSERT_EQ(OwnPawn->ReceivedCommits.Num(), 1);
	const FOstrelArrivalCommit& Received = OwnPawn->ReceivedCommits[0];
	EXPECT_EQ(Received.Identity.Instance, Generator->ArrivalInstanceId);
	EXPECT_TRUE(Received.Identity.Instance.IsValid());
	EXPECT_EQ(Received.Identity.Seed, Generator->WorldSeed);
	// Of the generations 1, 2 and 3, the validity check accepts just 2.
	EXPECT_EQ(Received.Identity.Generation, 2);
	EXPECT_EQ(Received.Identity.Level, FString(TEXT("Level0")));
	EXPECT_EQ(Received.Identity.Layer, State->LayerIndex);
	// Revisions count from 1; an identity with revision 0 is not valid.
	EXPECT_EQ(Received.Identity.Revision, 1u);
	EXPECT_EQ(Received.Identity.Life, 1) << "the life the game mode gave the player";
	EXPECT_EQ(Received.GridX, State->GridX);
	EXPECT_EQ(Received.GridY, State->GridY);
	EXPECT_EQ(Received.Stance, 0);
	// Equivalence is used for the whole commit because the yaw is rounded on the wire. The centre
	// is not, so the next line can ask for exact equality.
	EXPECT_TRUE(Received.IsEquivalent(First));
	EXPECT_EQ(Received.Center, First.Center);
	EXPECT_GE(Received.Facing.Yaw, 0.0) << "the facing travels in the short form";
	ASSERT_EQ(ServerPawn->ReceivedAcknowledgements.Num(), 1);
	ExpectSameIdentity(ServerPawn->ReceivedAcknowledgements[0], First.Identity, "acknowledgement");
	ASSERT_EQ(OwnPawn->ReceivedConfirmations.Num(), 1);
	ExpectSameIdentity(OwnPawn->ReceivedConfirmations[0], First.Identity, "confirmation");

	// Released on both sides: walking under gravity, the camera fading in from black and the level's card shown.
	for (const AOstrelPlayer* Pawn : {static_cast<const AOstrelPlayer*>(ServerPawn), static_cast<const AOstrelPlayer*>(OwnPawn)})
	{
		EXPECT_EQ(Pawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
		EXPECT_EQ(Pawn->GetCharacterMovement()->GravityScale, 1.0f);
	}
	const APlayerCameraManager* Camera = ClientPC->PlayerCameraManager;
	ASSERT_NE(Camera, nullptr);
	EXPECT_TRUE(Camera->bEnableFading);
	// The fade runs from alpha 1, fully black, to alpha 0, fully clear.
	EXPECT_EQ(Camera->FadeAlpha, FVector2D(1.0, 0.0));
	EXPECT_FLOAT_EQ(Camera->FadeTime, 0.65f);
	EXPECT_EQ(Camera->FadeColor, FLinearColor::Black);
	EXPECT_FALSE(Camera->bFadeAudio);
	EXPECT_FALSE(Camera->bHoldFadeWhenFinished);
	EXPECT_EQ(ClientGenerator->GetLastShownTransitionTheme(), Generator->GetCurrentTheme());
	// 0.7 s is just past the 0.65 s fade, so the camera must have switched fading off by itself.
	RunFor(0.7);
	EXPECT_FALSE(Camera->bEnableFading) << "the fade ends after 0.65 s";
	EXPECT_TRUE(ClientPC->ReturnReasons.IsEmpty());

	// Another arrival at the very same place is the next revision and the same three messages.
	ASSERT_TRUE(Generator->BeginPlayerArrival(ServerPawn));
	// Read before the network has been stepped: the server's pawn is frozen by BeginPlayerArrival
	// itself, not by a later message.
	EXPECT_EQ(ServerPawn->GetCharacterMovement()->MovementMode, MOVE_None) << "frozen until the owner acknowledges";
	ASSERT_TRUE(RunUntil([this] { return Completed(2); }, 5.0));
	ASSERT_EQ(OwnPawn->ReceivedCommits.Num(), 2);
	EXPECT_EQ(OwnPawn->ReceivedCommits[1].Identity.Revision, 2u);
	EXPECT_EQ(ServerPawn->ReceivedAcknowledgements.Num(), 2);
	EXPECT_EQ(OwnPawn->ReceivedConfirmations.Num(), 2);
	// Half a second more with no arrival started. The counts must stay at two, which would expose
	// a message that is sent repeatedly.
	RunFor(0.5);
	EXPECT_EQ(OwnPawn->ReceivedCommits.Num(), 2);
	EXPECT_EQ(ServerPawn->ReceivedAcknowledgements.Num(), 2);
	EXPECT_EQ(OwnPawn->ReceivedConfirmations.Num(), 2);
	EXPECT_TRUE(ClientPC->ReturnReasons.IsEmpty());
}

TEST_F(OstrelArrivalExchangeTest, ARepeatedAcknowledgementOfACompletedArrivalIsConfirmedAgain)
{
	JoinAndArrive();
	const FOstrelArrivalIdentity Identity = ServerCommit().Identity;
	// Called on the owner's copy, so it travels to the server like a real acknowledgement. The
	// server no longer awaits one, yet it must answer, since an owner that repeats itself may have
	// missed the first confirmation.
	OwnPawn->ServerAcknowledgeLevelArrival(Identity);
	ASSERT_TRUE(RunUntil([this] { return OwnPawn->ReceivedConfirmations.Num() == 2; }, 3.0));
	ExpectSameIdentity(OwnPawn->ReceivedConfirmations[1], Identity, "second confirmation");
	EXPECT_TRUE(Completed(1)) << "nothing changed on either side";
	EXPECT_EQ(OwnPawn->GetCharacterMovement()->MovementMode, MOVE_Walking);
	EXPECT_TRUE(ClientPC->ReturnReasons.IsEmpty());
	// An acknowledgement of another revision or life is not this arrival's: no answer at all.
	FOstrelArrivalIdentity Other = Identity;
	// The life goes from 1 to 2 while the rest of the identity still matches, so the comparison of
	// lives alone has to turn this one away.
	Other.Life += 1;
	OwnPawn->ServerAcknowledgeLevelArrival(Other);
	RunFor(0.5);
	EXPECT_EQ(OwnPawn->ReceivedConfirmations.Num(), 2);
	EXPECT_TRUE(ClientPC->ReturnReasons.IsEmpty());
}

// The acknowledgement of a second arrival reaches the server before the owner's own, as if the 30 s had passed
// but for the given time (the clock itself stays: the account service's requests of the join would time out).
void OstrelArrivalExchangeTest::AcknowledgeBeforeTheDeadline(double BeforeDeadline, FOstrelArrivalIdentity& OutIdentity)
{
	ASSERT_TRUE(Generator->BeginPlayerArrival(ServerPawn));
	FOstrelPendingArrival& Pending = Generator->PendingArrivals.FindChecked(TWeakObjectPtr<APawn>(ServerPawn));
	// The exact 30 relies on the clock standing still between BeginPlayerArrival and this line;
	// with a running clock the difference would already be smaller.
	EXPECT_DOUBLE_EQ(Pending.Deadline - FPlatformTime::Seconds(), 30.0);
	Pending.Deadline = FPlatformTime::Seconds() + BeforeDeadline;
	OutIdentity = Pending.Commit.Identity;
	// Goes straight to the server's handler instead of over the network, so the outcome can be
	// read as soon as this returns. The commit is still on its way to the owner, whose own
	// acknowledgement then arrives as a repeat.
	Generator->HandleArrivalAcknowledgement(ServerPawn, OutIdentity);
}

TEST_F(OstrelArrivalExchangeTest, AnAcknowledgementJustBeforeTheDeadlineIsConfirmed)
{
	JoinAndArrive();
	FOstrelArrivalIdentity Identity;
	// One millisecond is left, so the server accepts. The two flags below are read without a
	// network step in between.
	AcknowledgeBeforeTheDeadline(0.001, Identity);
	EXPECT_FALSE(ServerRecord()->bRejected);
	EXPECT_FALSE(ServerRecord()->bAwaitingAcknowledgement);
	ASSERT_TRUE(RunUntil([this] { return Completed(2); }, 3.0));
	EXPECT_TRUE(ClientPC->ReturnReasons.IsEmpty());
}

TEST_F(OstrelArrivalExchangeTest, AnAcknowledgementAtTheDeadlineIsRejectedAndALateOneSendsNothing)
{
	JoinAndArrive();
	FOstrelArrivalIdentity Identity;
	// With 0.0 the deadline equals the current time. The deadline itself is already too late: an
	// acknowledgement has to come strictly before it.
	AcknowledgeBeforeTheDeadline(0.0, Identity);
	EXPECT_TRUE(ServerRecord()->bRejected);
	EXPECT_EQ(ServerPawn->GetCharacterMovement()->MovementMode, MOVE_None);
	// The owner's own acknowledgement, and another one, come too late: no confirmation and no second text.
	Generator->HandleArrivalAcknowledgement(ServerPawn, Identity);
	EXPECT_TRUE(ServerRecord()->bRejected);
	EXPECT_EQ(ServerPawn->GetCharacterMovement()->MovementMode, MOVE_None) << "a late acknowledgement cannot revive it";
	ASSERT_TRUE(RunUntil([this] { return !ClientPC->ReturnReasons.IsEmpty(); }, 3.0));
	// The first text has arrived; a further second shows that the repeated acknowledgements add no
	// other one.
	RunFor(1.0);
	EXPECT_EQ(ClientPC->ReturnReasons, TArray<FString>{FString(OstrelArrival::TimeoutText)});
	EXPECT_EQ(OwnPawn->ReceivedConfirmations.Num(), 1) << "only the first arrival was confirmed";
	EXPECT_FALSE(OwnPawn->CanAcceptGameplayInput());
}

// The owner's copy of another player may still stand where that player was before the server moved it: the
// arrival's check is of the level, so the owner still arrives.
TEST_F(OstrelArrivalExchangeTest, AnotherPlayersStaleCopyAtTheArrivalDoesNotRejectIt)
{
	JoinAndArrive();
	// The copy exists in the client's world alone, so the server picks the same place as before
	// and the owner has to cope with the obstacle.
	ACharacter* StaleCopy = ClientWorld->SpawnActor<ACharacter>(ACharacter::StaticClass(), ServerPawn->GetActorLocation(), FRotator::ZeroRotator);
	ASSERT_NE(StaleCopy, nullptr);
	// Proves the obstacle is real: an ordinary pawn overlap with a standing capsule, leaving out
	// the owner's own pawn, does hit something. Without this the test could pass because nothing
	// stood there.
	ASSERT_TRUE(ClientWorld->OverlapBlockingTestByChannel(ServerPawn->GetActorLocation(), FQuat::Identity, ECC_Pawn,
		FCollisionShape::MakeCapsule(34.0f, 96.0f), FCollisionQueryParams(NAME_None, false, OwnPawn)))
		<< "the copy stands in the way";
	ASSERT_TRUE(Generator->BeginPlayerArrival(ServerPawn));
	ASSERT_TRUE(RunUntil([this] { return Completed(2); }, 3.0));
	EXPECT_TRUE(ClientPC->ReturnReasons.IsEmpty());
}

// One way an arrival fails: what the test does to an arrived player, and the text the player is sent back with.
struct FRejectionCase
{
	// Becomes part of the test's name, so it must stay unique after spaces and apostrophes are
	// removed.
	const char* Name;
	// Runs once revision 1 is complete. It takes the base fixture because the rejection fixture is
	// declared further down; the rows cast to that one, which holds since the parameterised test
	// derives from it.
	std::function<void(OstrelArrivalExchangeTest&)> Cause;
	const TCHAR* Text;
};

// Makes the helpers and the inherited members public, because the table's lambdas are not members
// and could not reach them otherwise.
class OstrelArrivalRejectionTest : public OstrelArrivalExchangeTest
{
public:
	// The server sends a commit made from its current one.
	void SendCommit(const std::function<void(FOstrelArrivalCommit&)>& Change)
	{
		// Only the message is changed and sent. The server's record and level state keep the old
		// commit, so calling this twice starts from the same revision both times.
		FOstrelArrivalCommit Commit = ServerCommit();
		Change(Commit);
		ServerPawn->ClientCommitLevelArrival(Commit);
	}
	FOstrelArrivalCommit NextRevision() const
	{
		FOstrelArrivalCommit Commit = ServerCommit();
		Commit.Identity.Revision += 1;
		return Commit;
	}
	// Runs until the owner has acknowledged the revision, before its confirmation is handled.
	bool RunUntilAcknowledged(uint32 Revision)
	{
		return RunUntil([this, Revision] { return ClientGenerator->ClientAcknowledgedRevision == Revision; }, 5.0);
	}

	using OstrelArrivalExchangeTest::ClientGenerator;
	using OstrelArrivalExchangeTest::GameMode;
	using OstrelArrivalExchangeTest::Generator;
	using OstrelArrivalExchangeTest::OwnPawn;
	using OstrelArrivalExchangeTest::ServerPawn;
	using OstrelArrivalExchangeTest::ServerPC;
	using OstrelArrivalExchangeTest::ClientWorld;
	using OstrelArrivalExchangeTest::RunUntil;
};

// Rows down to the owner's wait are refused by the owner, the last three by the server. Where a
// row raises the revision it goes from 1 to 2, so the commit counts as a new arrival and not as a
// change to the completed one.
const FRejectionCase RejectionCases[] = {
	{"unsupported commit",
		[](OstrelArrivalExchangeTest& T) {
			static_cast<OstrelArrivalRejectionTest&>(T).SendCommit([](FOstrelArrivalCommit& C) {
				C.Identity.Revision += 1;
				C.Identity.Generation = 3;
			});
		},
		OstrelArrival::UnsupportedCommitText},
	{"another server instance",
		[](OstrelArrivalExchangeTest& T) {
			static_cast<OstrelArrivalRejectionTest&>(T).SendCommit([](FOstrelArrivalCommit& C) {
				C.Identity.Revision += 1;
				C.Identity.Instance = FGuid::NewGuid();
			});
		},
		OstrelArrival::OtherInstanceText},
	{"completed arrival changed",
		[](OstrelArrivalExchangeTest& T) {
			// The revision stays at 1, which the owner has already completed, while the centre
			// moves by 50, far beyond the 0.01 that equivalence allows.
			static_cast<OstrelArrivalRejectionTest&>(T).SendCommit([](FOstrelArrivalCommit& C) { C.Center.X += 50.0; });
		},
		OstrelArrival::ChangedCompletedText},
	{"conflicting pending commit",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			// This commit becomes the pending one at revision 2. The next is also revision 2,
			// because the server's own commit is still at 1, but its centre lies 50 away, so the
			// two contradict each other.
			R.SendCommit([](FOstrelArrivalCommit& C) { C.Identity.Revision += 1; });
			R.SendCommit([](FOstrelArrivalCommit& C) {
				C.Identity.Revision += 1;
				C.Center.X += 50.0;
			});
		},
		OstrelArrival::ConflictingCommitText},
	{"level state not describing the commit",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			FOstrelArrivalCommit Commit = R.NextRevision();
			Commit.GridX += 1;
			// The level state carries the very same commit, so the disagreement is between the
			// commit's cell and the state's own GridX, which still names the cell one lower.
			R.Generator->GetPlayerThemeState(R.ServerPawn)->Arrival = Commit;
			R.ServerPawn->ClientCommitLevelArrival(Commit);
		},
		OstrelArrival::WorldMismatchText},
	{"pose that cannot be installed",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			// A zero scale on the owner's copy leaves the server's pawn intact, so the server
			// commits as usual and the failure comes when the owner tries to take up the pose.
			R.OwnPawn->SetActorScale3D(FVector::ZeroVector);
			R.Generator->BeginPlayerArrival(R.ServerPawn);
		},
		OstrelArrival::PrepareFailedText},
	{"local collision in the way",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			TArray<UBoxComponent*> Boxes;
			// The box stands in the client's world alone, inside the place of arrival. Unlike
			// another player's stale copy it counts as part of the level, so the owner must
			// refuse.
			OstrelFoundationChecks::SpawnSupportBox(*R.ClientWorld, Boxes)(R.ServerPawn->GetActorLocation(), FVector(20.0, 20.0, 20.0));
			R.Generator->BeginPlayerArrival(R.ServerPawn);
		},
		OstrelArrival::CollisionMismatchText},
	{"pose that cannot be applied at the confirmation",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			R.Generator->BeginPlayerArrival(R.ServerPawn);
			// Waiting for the acknowledgement lets the owner's preparation succeed first. The zero
			// scale then breaks the last step, which gives a different text from the same change
			// made earlier.
			ASSERT_TRUE(R.RunUntilAcknowledged(2));
			R.OwnPawn->SetActorScale3D(FVector::ZeroVector);
		},
		OstrelArrival::FinishFailedText},
	{"owner's wait for the server",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			R.SendCommit([](FOstrelArrivalCommit& C) { C.Identity.Revision += 1; });
			// The deadline is moved once revision 2 is pending, so that taking the commit in
			// cannot set it anew afterwards. The server never started revision 2 and so will not
			// confirm it.
			R.RunUntil([&R] { return R.ClientGenerator->ClientPendingArrival.Identity.Revision == 2; }, 3.0);
			R.ClientGenerator->ClientArrivalDeadline = FPlatformTime::Seconds();
		},
		OstrelArrival::TimeoutText},
	{"server's wait for the owner",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			R.Generator->BeginPlayerArrival(R.ServerPawn);
			// No network step lies between the start and this change, so the acknowledgement
			// cannot have arrived and will find the deadline already reached.
			R.Generator->PendingArrivals.FindChecked(TWeakObjectPtr<APawn>(R.ServerPawn)).Deadline = FPlatformTime::Seconds();
		},
		OstrelArrival::TimeoutText},
	{"life changed before the acknowledgement",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			R.Generator->BeginPlayerArrival(R.ServerPawn);
			// 99 replaces the life 1 that the commit was made with; another value that differs
			// would do as well.
			R.GameMode->PlayerLifeIds.Add(TWeakObjectPtr<APlayerController>(R.ServerPC), 99);
		},
		OstrelArrival::AccountOrLevelChangedText},
	{"stance changed before the acknowledgement",
		[](OstrelArrivalExchangeTest& T) {
			OstrelArrivalRejectionTest& R = static_cast<OstrelArrivalRejectionTest&>(T);
			R.Generator->BeginPlayerArrival(R.ServerPawn);
			// Capsule and flag change together, so the server's pawn is crouched while the pending
			// commit still says stance 0.
			R.ServerPawn->GetCapsuleComponent()->SetCapsuleSize(34.0f, 65.0f);
			R.ServerPawn->bIsCrouched = true;
		},
		OstrelArrival::PlayerChangedText},
};

class OstrelArrivalRejectionCaseTest : public OstrelArrivalRejectionTest, public ::testing::WithParamInterface<FRejectionCase>
{
};

TEST_P(OstrelArrivalRejectionCaseTest, IsToldToThePlayerExactlyOnce)
{
	JoinAndArrive();
	const FRejectionCase& Case = GetParam();
	Case.Cause(*this);
	ASSERT_TRUE(RunUntil([this] { return !ClientPC->ReturnReasons.IsEmpty(); }, 5.0));
	// A second rejection of the same arrival, on either side, says nothing more.
	if (IsValid(ServerPawn))
	{
		// Rejecting may already have removed the player from the server, hence the check above. In
		// the timeout rows this text equals the first one, so the count below, not the text,
		// reveals a repeat.
		Generator->RejectPlayerArrival(ServerPawn, OstrelArrival::TimeoutText);
	}
	ClientGenerator->RejectPlayerArrival(OwnPawn, OstrelArrival::TimeoutText);
	RunFor(1.0);
	ASSERT_EQ(ClientPC->ReturnReasons.Num(), 1) << (ClientPC->ReturnReasons.IsEmpty() ? "" : ClientPC->ReturnReasons.Last().ToUtf8());
	EXPECT_EQ(ClientPC->ReturnReasons[0], FString(Case.Text)) << ClientPC->ReturnReasons[0].ToUtf8();
	// A rejected arrival goes on blocking the owner's pawn; rejection does not hand control back.
	EXPECT_TRUE(ClientGenerator->IsPlayerArrivalBlocking(OwnPawn));
	EXPECT_FALSE(OwnPawn->CanAcceptGameplayInput());
	EXPECT_EQ(OwnPawn->GetCharacterMovement()->MovementMode, MOVE_None) << "the owner's pawn stays frozen";
	EXPECT_EQ(OwnPawn->GetCharacterMovement()->GravityScale, 0.0f);
}

INSTANTIATE_TEST_SUITE_P(EveryReason, OstrelArrivalRejectionCaseTest, ::testing::ValuesIn(RejectionCases),
	[](const ::testing::TestParamInfo<FRejectionCase>& Info) {
		// Test names may hold letters, digits and underscores, so separators are dropped and the
		// next letter is raised: "owner's wait for the server" becomes OwnerSWaitForTheServer.
		std::string Name;
		bool bUpper = true;
		for (const char* Character = Info.param.Name; *Character; ++Character)
		{
			if (*Character == ' ' || *Character == '\'')
			{
				bUpper = true;
				continue;
			}
			Name += bUpper ? static_cast<char>(std::toupper(*Character)) : *Character;
			bUpper = false;
		}
		return Name;
	});
} // namespace
