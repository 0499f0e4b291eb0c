/*
 * Builds and animates the hall seen behind the main menu. The constructor creates the lasting
 * components and takes over the assets; BuildHubScene then adds meshes, lights, workers and music
 * once, using an authored shell if there is one and otherwise a hall made of scaled cubes and a
 * procedural vault. From then on Tick drives AdvanceMenuAnimation, which moves the camera and the
 * workers and sets the music volume. Camera and patrol both derive from MenuAnimationSeconds, so
 * holding that one clock freezes both. bHubBuilt guards against a second build and keeps the
 * animation off until the first.
 */
#include "Ostrel_Grove/UI/OstrelMenuScene.h"

#include "CoreUObject/ConstructorHelpers.h"
#include "Engine/Assets/AnimSequence.h"
#include "Engine/Assets/MaterialInstanceDynamic.h"
#include "Engine/Assets/MaterialInterface.h"
#include "Engine/Assets/SoundBase.h"
#include "Engine/Assets/StaticMesh.h"
#include "Engine/Components/AudioComponent.h"
#include "Engine/Components/CameraComponent.h"
#include "Engine/Components/ProceduralMeshComponent.h"
#include "Engine/Components/RectLightComponent.h"
#include "Engine/Components/SkeletalMeshComponent.h"
#include "Engine/Components/StaticMeshComponent.h"
#include "Engine/World/World.h"
#include "Ostrel_Grove/Generation/OstrelLevelTheme.h"
#include "Ostrel_Grove/Player/OstrelPlayer.h"
#include "Ostrel_Grove/UI/OstrelGameUserSettings.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double CameraLoopSeconds = 90.0;
constexpr double CameraSegmentSeconds = CameraLoopSeconds / 4.0;
constexpr float MaxAnimationStep = 0.25f;
// Used in two places, as the target of the opening fade and as the factor on the player's music
// volume, so a change here acts on both.
constexpr float MusicFadeLevel = 0.22f;
// Sizes the action table in BuildWorkers, which also attaches props to workers 0 and 1 by index,
// and PlaceWorkers has a position for each of the three.
constexpr int32 WorkerCount = 3;
// The fade slot that the game's room materials read; 1 is fully shown.
constexpr int32 FadePrimitiveDataIndex = 31;

// Both tables are relative to the scene's root and are sampled with the same segment and U, so
// entry i of one belongs to entry i of the other: the camera passes point i while looking exactly
// at target i.
const FVector CameraPoints[4] = {FVector(-150, -390, 178), FVector(250, -370, 178), FVector(600, -380, 180), FVector(180, -405, 178)};
const FVector TargetPoints[4] = {FVector(1250, 510, 190), FVector(1650, 600, 190), FVector(2200, 650, 185), FVector(1500, 550, 190)};

// The closed uniform Catmull-Rom curve through four points, on segment Segment at U.
FVector CatmullRom(const FVector (&Points)[4], int32 Segment, double U)
{
	// The curve runs from P1 at U = 0 to P2 at U = 1, with P0 and P3 shaping the tangents. Adding
	// 3 instead of subtracting 1 keeps the index positive: segment 0 uses points 3, 0, 1, 2, and
	// segment 3 uses 2, 3, 0, 1, which closes the loop.
	const FVector& P0 = Points[(Segment + 3) % 4];
	const FVector& P1 = Points[Segment % 4];
	const FVector& P2 = Points[(Segment + 1) % 4];
	const FVector& P3 = Points[(Segment + 2) % 4];
	const double U2 = U * U;
	const double U3 = U2 * U;
	return (P1 * 2.0 + (P2 - P0) * U + (P0 * 2.0 - P1 * 5.0 + P2 * 4.0 - P3) * U2 + (P1 * 3.0 - P0 - P2 * 3.0 + P3) * U3) * 0.5;
}

template <typename T>
T* FindAsset(const TCHAR* Path)
{
	// The engine allows object finders just while a UObject constructor runs, so this must not be
	// reached from BeginPlay or later. A missing asset gives null.
	ConstructorHelpers::FObjectFinder<T> Finder(Path);
	return Finder.Object;
}

// Every asset the scene names, looked up once per process.
struct FHubAssets
{
	// Any of these can be null. BuildHubScene refuses to build without the cube and the four
	// materials; the shell, outpost, worker class, score and animations each have a fallback or
	// are left out.
	UStaticMesh* Cube = FindAsset<UStaticMesh>(TEXT("/Engine/BasicShapes/Cube.Cube"));
	UStaticMesh* HubShell = FindAsset<UStaticMesh>(TEXT("/Game/Ostrel/UI/Hub/Environment/SM_HubShell.SM_HubShell"));
	UStaticMesh* HubOutpost = FindAsset<UStaticMesh>(TEXT("/Game/Ostrel/UI/Hub/Environment/SM_HubOutpost.SM_HubOutpost"));
	UMaterialInterface* Concrete = FindAsset<UMaterialInterface>(TEXT("/Game/Ostrel/UI/Hub/M_HubConcrete.M_HubConcrete"));
	UMaterialInterface* Road = FindAsset<UMaterialInterface>(TEXT("/Game/Ostrel/UI/Hub/M_HubAsphalt.M_HubAsphalt"));
	UMaterialInterface* Metal = FindAsset<UMaterialInterface>(TEXT("/Game/Ostrel/UI/Hub/M_HubMetal.M_HubMetal"));
	UMaterialInterface* Amber = FindAsset<UMaterialInterface>(TEXT("/Game/Ostrel/UI/Hub/M_HubAmber.M_HubAmber"));
	// FClassFinder completes a path without a dot to the Blueprint's generated class, so this one
	// carries no object name.
	UClass* WorkerClass = ConstructorHelpers::FClassFinder<AOstrelPlayer>(TEXT("/Game/Blueprints/BP_OstrelPlayer")).Class.Get();
	USoundBase* MenuScore = FindAsset<USoundBase>(TEXT("/Game/Ostrel/UI/Hub/MenuCrossroads.MenuCrossroads"));
	UAnimSequence* WorkerInspection = FindAsset<UAnimSequence>(TEXT("/Game/Ostrel/UI/Hub/A_WorkerInspect.A_WorkerInspect"));
	UAnimSequence* WorkerKeyAction = FindAsset<UAnimSequence>(TEXT("/Game/Ostrel/UI/Hub/Actions/A_InspectKey.A_InspectKey"));
	UAnimSequence* WorkerSuppliesAction = FindAsset<UAnimSequence>(TEXT("/Game/Ostrel/UI/Hub/Actions/A_CheckSupplies.A_CheckSupplies"));
};

const FHubAssets& GetHubAssets()
{
	// Filled on the first call, which comes from the scene's constructor, where the finders are
	// permitted. Later scenes reuse the same pointers.
	static const FHubAssets Assets;
	return Assets;
}

UMaterialInterface* LoadThemeMaterial(const TSoftObjectPtr<UMaterialInterface>& Material)
{
	// Blocks until the material is loaded. Null comes back both for an unset reference and for one
	// that fails to load, so callers check a single case.
	return Material.IsNull() ? nullptr : Material.LoadSynchronous();
}
} // namespace

AOstrelMenuScene::AOstrelMenuScene(const FObjectInitializer& ObjectInitializer) : Super(ObjectInitializer)
{
	PrimaryActorTick.bCanEverTick = true;
	PrimaryActorTick.bStartWithTickEnabled = true;
	bReplicates = false;
	// Makes SetViewTarget on this actor show the picture of its camera component, post-processing
	// included, rather than the view from the actor's own origin.
	bFindCameraComponentWhenViewTarget = true;

	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("MenuSet"));
	SetRootComponent(Root);

	Camera = CreateDefaultSubobject<UCameraComponent>(TEXT("MenuCamera"));
	Camera->SetupAttachment(Root);
	// A starting pose that holds until the first AdvanceMenuAnimation puts the camera on its loop.
	Camera->SetRelativeLocation(FVector(100.0, -420.0, 180.0));
	Camera->SetRelativeRotation(FRotator(1.0, 20.0, 0.0));
	Camera->SetFieldOfView(80.0f);
	FPostProcessSettings& PostProcess = Camera->PostProcessSettings;
	// A fixed exposure: the hall's lighting is authored for it, and it never drifts as the camera glides.
	PostProcess.bOverride_AutoExposureMethod = true;
	PostProcess.AutoExposureMethod = AEM_Manual;
	PostProcess.bOverride_AutoExposureBias = true;
	PostProcess.AutoExposureBias = 0.0f;
	PostProcess.bOverride_AutoExposureApplyPhysicalCameraExposure = true;
	PostProcess.AutoExposureApplyPhysicalCameraExposure = false;
	PostProcess.bOverride_BloomIntensity = true;
	PostProcess.BloomIntensity = 0.2f;
	PostProcess.bOverride_VignetteIntensity = true;
	PostProcess.VignetteIntensity = 0.45f;
	PostProcess.bOverride_MotionBlurAmount = true;
	PostProcess.MotionBlurAmount = 0.0f;

	Vault = CreateDefaultSubobject<UProceduralMeshComponent>(TEXT("ConcreteVault"));
	Vault->SetupAttachment(Root);
	Vault->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Vault->SetCastShadow(false);

	Score = CreateDefaultSubobject<UAudioComponent>(TEXT("MenuScore"));
	Score->SetupAttachment(Root);
	// Played as interface sound without a position in space, so the gliding camera does not change
	// its loudness. Auto-activation is off because BuildHubScene starts it with a fade.
	Score->SetUISound(true);
	Score->bAllowSpatialization = false;
	Score->SetAutoActivate(false);

	const FHubAssets& Assets = GetHubAssets();
	Cube = Assets.Cube;
	HubShell = Assets.HubShell;
	HubOutpost = Assets.HubOutpost;
	Concrete = Assets.Concrete;
	Road = Assets.Road;
	Metal = Assets.Metal;
	Amber = Assets.Amber;
	WorkerSource = Assets.WorkerClass;
	MenuScore = Assets.MenuScore;
	WorkerInspection = Assets.WorkerInspection;
	WorkerKeyAction = Assets.WorkerKeyAction;
	WorkerSuppliesAction = Assets.WorkerSuppliesAction;
}

void AOstrelMenuScene::BeginPlay()
{
	Super::BeginPlay();
	BuildHubScene();
}

void AOstrelMenuScene::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	AdvanceMenuAnimation(DeltaSeconds);
}

void AOstrelMenuScene::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (Score)
	{
		Score->Stop();
	}
	Super::EndPlay(EndPlayReason);
}

void AOstrelMenuScene::BuildHubScene()
{
	const UWorld* World = GetWorld();
	// Leaving here keeps bHubBuilt false, which the menu mode reads as "no scene": it then leaves
	// the player's view alone and the widget shows its backdrop image. A dedicated server has
	// nobody to show the hall to.
	if (bHubBuilt || !World || World->GetNetMode() == NM_DedicatedServer || !Cube || !Concrete || !Road || !Metal || !Amber)
	{
		return;
	}
	// Set before the work starts: a repeated call returns early, and the AdvanceMenuAnimation call
	// at the end would do nothing without it.
	bHubBuilt = true;

	// Shell
	const bool bAuthoredShell = HubShell != nullptr;
	if (bAuthoredShell)
	{
		// The shell alone decides between the authored and the assembled hall. A missing outpost
		// is skipped by AddAuthoredHubMesh, and the empty vault component is hidden.
		AddAuthoredHubMesh(HubShell);
		AddAuthoredHubMesh(HubOutpost);
		Vault->SetVisibility(false, true);
	}
	else
	{
		BuildFallbackHall();
	}

	// Themes of the preview rooms
	const UOstrelLevelTheme* LobbyTheme = LoadObject<UOstrelLevelTheme>(nullptr, TEXT("/Game/Ostrel/Themes/DA_Lobby.DA_Lobby"));
	const UOstrelLevelTheme* PoolroomsTheme = LoadObject<UOstrelLevelTheme>(nullptr, TEXT("/Game/Ostrel/Themes/DA_Poolrooms.DA_Poolrooms"));

	// Bays
	double PreviousOpeningEnd = -500.0;
	// Bays are centred at X = 850, 1900 and 2950, each with an opening 290 wide.
	// PreviousOpeningEnd carries the right edge of one opening to the next bay, so BuildBay can
	// fill the wall between them: it starts at -500, the hall's near end, and becomes 995, 2045
	// and 3095.
	for (int32 Bay = 0; Bay < 3; ++Bay)
	{
		const double BayX = 850.0 + 1050.0 * Bay;
		if (!bAuthoredShell)
		{
			BuildBay(Bay, BayX, PreviousOpeningEnd);
		}
		PreviousOpeningEnd = BayX + 145.0;
		if (Bay < 2)
		{
			// Called for the first two bays in both kinds of hall, since the authored shell does
			// not replace the preview rooms. The third bay gets none.
			BuildPreviewRoom(Bay, BayX, Bay == 0 ? LobbyTheme : PoolroomsTheme);
		}
		// The light is needed with either shell, facing from the bay wall back into the hall and
		// 24 degrees down. The visible lamp housing below is built for the assembled hall alone.
		AddRectLight(FVector(BayX - 360.0, 465.0, 240.0), FRotator(-24.0, -90.0, 0.0), 200.0f, 1000.0f, 95.0f, 24.0f,
			FLinearColor(1.0f, 0.55f, 0.18f, 1.0f));
		if (!bAuthoredShell)
		{
			AddHubBox(FVector(BayX - 360.0, 500.0, 245.0), FVector(110.0, 25.0, 35.0), Metal);
			AddHubBox(FVector(BayX - 360.0, 484.0, 245.0), FVector(90.0, 8.0, 20.0), Amber);
		}
	}

	// The last wall segment and the props
	if (!bAuthoredShell)
	{
		// Closes the wall after the third opening: from 3095 to the far end at 3800 is 705,
		// centred at 3447.5.
		AddHubBox(FVector(3447.5, 550.0, 150.0), FVector(705.0, 40.0, 300.0), Concrete);
		BuildFallbackProps();
	}

	// Fill lights
	for (const double FillX : {650.0, 2400.0})
	{
		// Each pair stands at one X: the first light points straight up from Z = 200 at the vault,
		// the second straight down from 650 at the road.
		AddRectLight(FVector(FillX, 0.0, 200.0), FRotator(90.0, 0.0, 0.0), 65.0f, 1700.0f, 850.0f, 650.0f, FLinearColor(1.0f, 0.68f, 0.32f, 1.0f));
		AddRectLight(FVector(FillX, 0.0, 650.0), FRotator(-90.0, 0.0, 0.0), 80.0f, 1300.0f, 700.0f, 500.0f, FLinearColor(1.0f, 0.72f, 0.40f, 1.0f));
	}

	BuildWorkers();

	// Music
	if (MenuScore)
	{
		Score->SetSound(MenuScore);
		Score->FadeIn(3.0f, MusicFadeLevel, 0.0f);
	}

	// Places the camera and the workers.
	AdvanceMenuAnimation(0.0f);
}

UStaticMeshComponent* AOstrelMenuScene::AddHubBox(const FVector& Centre, const FVector& Size, UMaterialInterface* Material)
{
	// The engine's cube measures 100 units a side, so the size in units divided by 100 is the
	// scale: the road's 4300 x 1080 x 40 becomes 43 x 10.8 x 0.4. Centre is the middle of the box
	// relative to the root, not a corner. With a null Material the cube keeps its own.
	UStaticMeshComponent* Box = NewObject<UStaticMeshComponent>(this);
	Box->SetupAttachment(GetRootComponent());
	Box->SetStaticMesh(Cube);
	Box->SetRelativeLocation(Centre);
	Box->SetRelativeScale3D(Size / 100.0);
	if (Material)
	{
		Box->SetMaterial(0, Material);
	}
	// Room materials from the themes read their fade from this slot, so it is set to fully shown
	// on all boxes, whatever material they carry.
	Box->SetCustomPrimitiveDataFloat(FadePrimitiveDataIndex, 1.0f);
	Box->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Box->SetGenerateOverlapEvents(false);
	Box->SetCastShadow(false);
	// Registered last, once mesh, transform and collision are set, so the component enters the
	// world in its final state.
	Box->RegisterComponent();
	return Box;
}

void AOstrelMenuScene::AddAuthoredHubMesh(UStaticMesh* Mesh)
{
	if (!Mesh)
	{
		return;
	}
	UStaticMeshComponent* Component = NewObject<UStaticMeshComponent>(this);
	Component->SetupAttachment(GetRootComponent());
	Component->SetStaticMesh(Mesh);
	// Mirrored across the hall's axis.
	Component->SetRelativeScale3D(FVector(1.0, -1.0, 1.0));
	if (Mesh == HubShell)
	{
		Component->ComponentTags.Add(FName(TEXT("HubAuthoredShell")));
	}
	Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	Component->SetGenerateOverlapEvents(false);
	Component->SetCastShadow(false);
	Component->RegisterComponent();
}

UMaterialInterface* AOstrelMenuScene::MakeHubSurfaceMaterial(UMaterialInterface* Material)
{
	// Works on an instance so that the theme's shared material, which the game's levels use too,
	// stays unchanged. If no instance can be made, the source material is used as it is.
	UMaterialInstanceDynamic* Instance = UMaterialInstanceDynamic::Create(Material, this);
	if (!Instance)
	{
		return Material;
	}
	// The parameters take world coordinates, and the menu mode spawns this actor at Z = -50000.
	// The origin is read once, so the scene has to stay where it was when built.
	const FVector Origin = GetRootComponent()->GetComponentLocation();
	Instance->SetScalarParameterValue(FName(TEXT("ExposureCompensationAlpha")), 0.0f);
	Instance->SetScalarParameterValue(FName(TEXT("SurfaceLightEnabled")), 0.0f);
	Instance->SetScalarParameterValue(FName(TEXT("DistantLightEnabled")), 0.0f);
	Instance->SetScalarParameterValue(FName(TEXT("SurfaceBlendStart")), 1000000.0f);
	Instance->SetScalarParameterValue(FName(TEXT("SurfaceBlendEnd")), 2000000.0f);
	Instance->SetScalarParameterValue(FName(TEXT("FloorZ")), static_cast<float>(Origin.Z));
	Instance->SetScalarParameterValue(FName(TEXT("WallHeight")), 310.0f);
	Instance->SetVectorParameterValue(FName(TEXT("RoomOrigin")), FLinearColor(Origin.X, Origin.Y, Origin.Z, 0.0f));
	return Instance;
}

void AOstrelMenuScene::AddRectLight(const FVector& Location, const FRotator& Rotation, float Lumens, float AttenuationRadius,
	float SourceWidth, float SourceHeight, const FLinearColor& Color)
{
	// Location and Rotation are relative to the root, and the light shines along its local X axis:
	// yaw 90 faces +Y, pitch -90 straight down. Shadows are off for all of these lights.
	URectLightComponent* Light = NewObject<URectLightComponent>(this);
	Light->SetupAttachment(GetRootComponent());
	Light->SetRelativeLocation(Location);
	Light->SetRelativeRotation(Rotation);
	Light->SetIntensityUnits(ELightUnits::Lumens);
	Light->SetIntensity(Lumens);
	Light->SetLightColor(Color);
	Light->SetAttenuationRadius(AttenuationRadius);
	Light->SetSourceWidth(SourceWidth);
	Light->SetSourceHeight(SourceHeight);
	Light->SetCastShadows(false);
	Light->RegisterComponent();
}

void AOstrelMenuScene::BuildFallbackHall()
{
	// The centre at -20 with a height of 40 puts the road's surface at Z = 0, the level on which
	// the workers stand. It runs from X = -500 to 3800 and from Y = -540 to 540, and the vault is
	// built to the same extent.
	AddHubBox(FVector(1650.0, 0.0, -20.0), FVector(4300.0, 1080.0, 40.0), Road);
	AddHubBox(FVector(3800.0, 0.0, 400.0), FVector(60.0, 1080.0, 800.0), Concrete);
	AddHubBox(FVector(1650.0, -550.0, 150.0), FVector(4300.0, 40.0, 300.0), Concrete);
	// Shut doors on the wall opposite the bays: a metal panel standing just proud of the wall face
	// at Y = -530, with two jambs and a lintel in front of it.
	for (const double DoorX : {650.0, 1800.0, 2950.0})
	{
		AddHubBox(FVector(DoorX, -523.0, 148.0), FVector(210.0, 12.0, 296.0), Metal);
		AddHubBox(FVector(DoorX - 115.0, -511.0, 151.0), FVector(15.0, 20.0, 302.0), Concrete);
		AddHubBox(FVector(DoorX + 115.0, -511.0, 151.0), FVector(15.0, 20.0, 302.0), Concrete);
		AddHubBox(FVector(DoorX, -511.0, 306.0), FVector(245.0, 20.0, 12.0), Concrete);
	}
	BuildVault();
}

void AOstrelMenuScene::BuildVault()
{
	// 33 points make 32 equal steps of PI / 32, so a ring covers the half circle from 0 to PI with
	// both ends included.
	constexpr int32 RingVertices = 33;
	// One band: two rings of the half cylinder around Y = 0, Z = 300, appended to the section's lists.
	const auto AddBand = [](double StartX, double EndX, double Radius, double EndU, TArray<FVector>& Vertices, TArray<int32>& Triangles,
							 TArray<FVector>& Normals, TArray<FVector2D>& UVs, TArray<FLinearColor>& Colors, TArray<FProcMeshTangent>& Tangents)
	{
		// Triangle indices count from here, which lets several bands share one set of lists, as
		// the ribs do.
		const int32 First = Vertices.Num();
		for (int32 Ring = 0; Ring < 2; ++Ring)
		{
			for (int32 K = 0; K < RingVertices; ++K)
			{
				const double Angle = K * PI / 32.0;
				Vertices.Add(FVector(Ring == 0 ? StartX : EndX, Radius * std::cos(Angle), 300.0 + Radius * std::sin(Angle)));
				// Normals point towards the cylinder's axis, because the vault is seen from
				// inside.
				Normals.Add(FVector(0.0, -std::cos(Angle), -std::sin(Angle)));
				UVs.Add(FVector2D(Ring == 0 ? 0.0 : EndU, K / 8.0));
				Colors.Add(FLinearColor::White);
				Tangents.Add(FProcMeshTangent(1.0, 0.0, 0.0));
			}
		}
		for (int32 K = 0; K < RingVertices - 1; ++K)
		{
			// Two triangles fill each quad between the rings. Point K of the second ring lies 33
			// entries after point K of the first: in the first band, quad 0 uses 0, 1, 33 and 1,
			// 34, 33. The winding decides which side is visible, so it has to agree with the
			// inward normals.
			Triangles.Append({First + K, First + K + 1, First + K + RingVertices});
			Triangles.Append({First + K + 1, First + K + RingVertices + 1, First + K + RingVertices});
		}
	};

	TArray<FVector> Vertices;
	TArray<int32> Triangles;
	TArray<FVector> Normals;
	TArray<FVector2D> UVs;
	TArray<FLinearColor> Colors;
	TArray<FProcMeshTangent> Tangents;
	// Radius 540 around Z = 300 meets the hall's side edges at Y = 540 and -540 and peaks at Z =
	// 840. The texture repeats 10 times along the 4300 of length.
	AddBand(-500.0, 3800.0, 540.0, 10.0, Vertices, Triangles, Normals, UVs, Colors, Tangents);
	Vault->CreateMeshSection_LinearColor(0, Vertices, Triangles, Normals, UVs, Colors, Tangents, false);
	Vault->SetMaterial(0, Concrete);

	// Emptied because section 1 needs its own vertex numbering from 0; leftovers would draw the
	// concrete band again in metal.
	Vertices.Empty();
	Triangles.Empty();
	Normals.Empty();
	UVs.Empty();
	Colors.Empty();
	Tangents.Empty();
	for (int32 Rib = 0; Rib < 7; ++Rib)
	{
		// Seven ribs from X = 100 to 3580, each 6 wide. At radius 537 they sit 3 inside the
		// concrete, so the two surfaces do not coincide and flicker.
		const double RibX = 100.0 + 580.0 * Rib;
		AddBand(RibX - 3.0, RibX + 3.0, 537.0, 1.0, Vertices, Triangles, Normals, UVs, Colors, Tangents);
	}
	Vault->CreateMeshSection_LinearColor(1, Vertices, Triangles, Normals, UVs, Colors, Tangents, false);
	Vault->SetMaterial(1, Metal);
}

void AOstrelMenuScene::BuildBay(int32 Bay, double BayX, double PreviousOpeningEnd)
{
	// The wall piece reaches from the previous opening to 145 before this bay's centre. For bay 0
	// that is -500 to 705: length 1205, centred at 102.5. The boxes after it are the lintel over
	// the opening and the metal frame around it.
	const double WallEnd = BayX - 145.0;
	AddHubBox(FVector((PreviousOpeningEnd + WallEnd) / 2.0, 550.0, 150.0), FVector(WallEnd - PreviousOpeningEnd, 40.0, 300.0), Concrete);
	AddHubBox(FVector(BayX, 550.0, 350.0), FVector(290.0, 40.0, 100.0), Concrete);
	AddHubBox(FVector(BayX - 160.0, 545.0, 155.0), FVector(25.0, 65.0, 310.0), Metal);
	AddHubBox(FVector(BayX + 160.0, 545.0, 155.0), FVector(25.0, 65.0, 310.0), Metal);
	AddHubBox(FVector(BayX, 545.0, 315.0), FVector(345.0, 65.0, 25.0), Metal);
	const double LampZ[3] = {367.0, 379.0, 367.0};
	for (int32 Lamp = 0; Lamp < 3; ++Lamp)
	{
		AddHubBox(FVector(BayX - 23.0 + 23.0 * Lamp, 523.0, LampZ[Lamp]), FVector(9.0, 3.0, 30.0), Metal);
	}
	// The third opening is closed.
	if (Bay == 2)
	{
		AddHubBox(FVector(BayX, 550.0, 150.0), FVector(290.0, 36.0, 300.0), Concrete);
	}
}

void AOstrelMenuScene::BuildPreviewRoom(int32 Bay, double BayX, const UOstrelLevelTheme* Theme)
{
	// Concrete and Road stand in when the theme itself is missing. A theme that exists but has no
	// usable material gives null instead, and AddHubBox then leaves the cube's own material on the
	// box.
	UMaterialInterface* WallSource = Theme ? LoadThemeMaterial(Theme->WallMaterial) : Concrete.Get();
	UMaterialInterface* FloorSource = Theme ? LoadThemeMaterial(Theme->FloorMaterial) : Road.Get();
	UMaterialInterface* Wall = WallSource ? MakeHubSurfaceMaterial(WallSource) : nullptr;
	UMaterialInterface* Floor = FloorSource ? MakeHubSurfaceMaterial(FloorSource) : nullptr;

	// The floor box is 24 thick, so its top lies at 0 in bay 0 and at -90 in bay 1, which leaves a
	// basin for the water.
	AddHubBox(FVector(BayX + 200.0, 850.0, Bay == 1 ? -102.0 : -12.0), FVector(1000.0, 620.0, 24.0), Floor);
	AddHubBox(FVector(BayX + 200.0, 1160.0, 110.0), FVector(1000.0, 30.0, 400.0), Wall);
	AddHubBox(FVector(BayX - 310.0, 850.0, 110.0), FVector(20.0, 620.0, 400.0), Wall);
	AddHubBox(FVector(BayX + 710.0, 850.0, 110.0), FVector(20.0, 620.0, 400.0), Wall);
	// The ceiling covers Y = 568 to 1160 and the next box Y = 549.5 to 568, so they meet edge to
	// edge and close the gap above the doorway.
	AddHubBox(FVector(BayX + 200.0, 864.0, 314.5), FVector(1040.0, 592.0, 25.0), Concrete)->ComponentTags.Add(FName(TEXT("HubPreviewCeiling")));
	AddHubBox(FVector(BayX, 558.75, 314.5), FVector(290.0, 18.5, 25.0), Concrete)->ComponentTags.Add(FName(TEXT("HubPreviewThroat")));
	if (Bay == 0)
	{
		AddHubBox(FVector(BayX + 170.0, 1020.0, 130.0), FVector(25.0, 260.0, 260.0), Wall);
		AddHubBox(FVector(BayX + 380.0, 1120.0, 130.0), FVector(270.0, 25.0, 260.0), Wall);
		AddHubBox(FVector(BayX, 850.0, 293.0), FVector(150.0, 32.0, 6.0), Amber);
	}
	else
	{
		// A Poolrooms theme without a usable water material gives a dry room.
		UMaterialInterface* Water = Theme ? LoadThemeMaterial(Theme->WaterMaterial) : nullptr;
		if (Water)
		{
			// This slab has its top at 0 and carries the hall's floor level through the doorway to
			// Y = 630, where the steps begin.
			AddHubBox(FVector(BayX, 580.0, -12.0), FVector(290.0, 100.0, 24.0), Floor)->ComponentTags.Add(FName(TEXT("HubPoolThreshold")));
			for (int32 Tread = 0; Tread < 3; ++Tread)
			{
				// The steps all rest on the basin floor at -90 and lose 25 of height each. Tread 0
				// is 65 high around -57.5, so its top is at -25; the next two end at -50 and -75.
				AddHubBox(FVector(BayX, 646.0 + 32.0 * Tread, -45.0 - 12.5 * (Tread + 1)), FVector(290.0, 32.0, 90.0 - 25.0 * (Tread + 1)), Floor)
					->ComponentTags.Add(FName(TEXT("HubPoolTread")));
			}
			AddHubBox(FVector(BayX + 270.0, 960.0, 110.0), FVector(65.0, 65.0, 400.0), Wall);
			UStaticMeshComponent* Plane = NewObject<UStaticMeshComponent>(this);
			Plane->SetupAttachment(GetRootComponent());
			Plane->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Engine/BasicShapes/Plane.Plane")));
			// The surface lies 8 below the threshold and 82 above the basin floor. The engine's
			// plane is 100 units a side, so the scale gives 990 x 490, a little inside the room's
			// walls.
			Plane->SetRelativeLocation(FVector(BayX + 200.0, 900.0, -8.0));
			Plane->SetRelativeScale3D(FVector(9.9, 4.9, 1.0));
			Plane->SetMaterial(0, Water);
			Plane->SetCollisionEnabled(ECollisionEnabled::NoCollision);
			Plane->SetGenerateOverlapEvents(false);
			Plane->SetCastShadow(false);
			Plane->RegisterComponent();
		}
	}
	const FLinearColor PreviewColor = Bay == 0 ? FLinearColor(1.0f, 0.8f, 0.39f, 1.0f) : FLinearColor(0.55f, 0.85f, 1.0f, 1.0f);
	// Stands just inside the doorway and shines into the room, away from the camera: warm for the
	// first bay, bluish for the second.
	AddRectLight(FVector(BayX + 150.0, 605.0, 260.0), FRotator(-20.0, 90.0, 0.0), 90.0f, 600.0f, 160.0f, 140.0f, PreviewColor);
}

void AOstrelMenuScene::BuildFallbackProps()
{
	for (int32 Pipe = 0; Pipe < 10; ++Pipe)
	{
		// Ten upright pipes along the wall opposite the bays, from X = 0 to 3780 in steps of 420.
		AddHubBox(FVector(420.0 * Pipe, -527.0, 150.0), FVector(4.0, 4.0, 300.0), Metal);
	}
	AddHubBox(FVector(1400.0, 340.0, 76.0), FVector(160.0, 70.0, 8.0), Metal);
	AddHubBox(FVector(1330.0, 340.0, 38.0), FVector(8.0, 60.0, 76.0), Metal);
	AddHubBox(FVector(1470.0, 340.0, 38.0), FVector(8.0, 60.0, 76.0), Metal);
	AddHubBox(FVector(1420.0, 340.0, 90.0), FVector(55.0, 36.0, 20.0), Concrete);
}

void AOstrelMenuScene::BuildWorkers()
{
	// Reads mesh, scale and animations from the class defaults, so no player is spawned for the
	// menu. Without a class or a mesh there are no workers, and PlaceWorkers loops over an empty
	// list.
	const AOstrelPlayer* Source = WorkerSource ? GetDefault<AOstrelPlayer>(WorkerSource.Get()) : nullptr;
	const USkeletalMeshComponent* SourceMesh = Source ? Source->GetMesh() : nullptr;
	if (!SourceMesh || !SourceMesh->GetSkeletalMeshAsset())
	{
		return;
	}
	// Each worker's action, else the inspection, else the survivor's standing idle; the patrolling worker starts idle.
	UAnimSequence* const Idle = Source->SelectSurvivorAnimation(false, false);
	const auto ActionOr = [this, Idle](UAnimSequence* Action) { return Action ? Action : (WorkerInspection ? WorkerInspection.Get() : Idle); };
	UAnimSequence* const Actions[WorkerCount] = {ActionOr(WorkerKeyAction), ActionOr(WorkerSuppliesAction), Idle};
	for (int32 Index = 0; Index < WorkerCount; ++Index)
	{
		USkeletalMeshComponent* Worker = NewObject<USkeletalMeshComponent>(this);
		Worker->SetupAttachment(GetRootComponent());
		Worker->SetSkeletalMesh(SourceMesh->GetSkeletalMeshAsset());
		Worker->SetRelativeScale3D(SourceMesh->GetRelativeScale3D());
		Worker->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Worker->SetCastShadow(false);
		Worker->RegisterComponent();
		if (Actions[Index])
		{
			Worker->PlayAnimation(Actions[Index], true);
		}
		Workers.Add(Worker);
		// Workers and WorkerWalking are parallel lists and must grow together. The 0 matches the
		// idle animation that the patrolling worker starts with.
		WorkerWalking.Add(0);
	}

	// Hand props, scaled on their own rather than with the worker.
	const auto AddProp = [this](USkeletalMeshComponent* Worker, const TCHAR* Socket, const FVector& Location, const FVector& Scale,
							 UMaterialInterface* Material)
	{
		UStaticMeshComponent* Prop = NewObject<UStaticMeshComponent>(this);
		Prop->SetupAttachment(Worker, FName(Socket));
		Prop->SetStaticMesh(Cube);
		// The prop follows the hand's position and rotation but ignores the worker's scale, so the
		// scales below translate directly into units on the 100 unit cube: 0.2 x 0.015 x 0.27 is a
		// board of 20 x 1.5 x 27.
		Prop->SetUsingAbsoluteScale(true);
		Prop->SetRelativeLocation(Location);
		Prop->SetRelativeScale3D(Scale);
		Prop->SetMaterial(0, Material);
		Prop->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Prop->SetGenerateOverlapEvents(false);
		Prop->SetCastShadow(false);
		Prop->RegisterComponent();
	};
	AddProp(Workers[0], TEXT("righthand"), FVector(0.0, 3.0, 0.0), FVector(0.009, 0.055, 0.009), Metal);
	AddProp(Workers[0], TEXT("righthand"), FVector(0.0, 5.8, 0.0), FVector(0.024, 0.009, 0.024), Metal);
	AddProp(Workers[1], TEXT("lefthand"), FVector(0.0, 7.0, 0.0), FVector(0.2, 0.015, 0.27), Concrete);
}

void AOstrelMenuScene::EvaluateCameraLoop(double Seconds, FVector& OutPosition, FVector& OutTarget)
{
	// The second fmod brings negative times into range as well: -10 gives 80, and 100 gives 10.
	const double LoopTime = std::fmod(std::fmod(Seconds, CameraLoopSeconds) + CameraLoopSeconds, CameraLoopSeconds);
	const double S = LoopTime / CameraSegmentSeconds;
	// The clamp keeps the segment a valid index whatever rounding does. At 45 seconds S is 2, so
	// segment 2 starts with U = 0, exactly at the third point.
	const int32 Segment = std::clamp(static_cast<int32>(std::floor(S)), 0, 3);
	const double U = S - Segment;
	OutPosition = CatmullRom(CameraPoints, Segment, U);
	OutTarget = CatmullRom(TargetPoints, Segment, U);
}

void AOstrelMenuScene::AdvanceMenuAnimation(float DeltaSeconds)
{
	// A NaN or infinite step is dropped before it can reach MenuAnimationSeconds, where it would
	// stay for good.
	if (!bHubBuilt || !std::isfinite(DeltaSeconds))
	{
		return;
	}
	// Without user settings the scene animates with its camera moving and the music at half volume.
	const UOstrelGameUserSettings* Settings = UOstrelGameUserSettings::GetOstrelGameUserSettings();
	const bool bAnimated = !Settings || Settings->bAnimatedMenuBackground;
	const bool bCameraMotion = !Settings || Settings->bMenuCameraMotion;
	const float MusicVolume = !Settings ? 0.5f : (std::isfinite(Settings->MenuMusicVolume) ? Settings->MenuMusicVolume : 0.0f);

	// A still scene keeps ticking ten times a second instead of thirty, so it notices changed
	// settings and goes on applying the music volume. The settings are read afresh on each pass
	// for the same reason.
	SetActorTickInterval(bAnimated ? 1.0f / 30.0f : 0.1f);
	if (bAnimated)
	{
		MenuAnimationSeconds += std::clamp(DeltaSeconds, 0.0f, MaxAnimationStep);
	}

	// Camera
	if (!bMenuCameraPlaced || (bAnimated && bCameraMotion))
	{
		FVector Position;
		FVector Target;
		EvaluateCameraLoop(MenuAnimationSeconds, Position, Target);
		Camera->SetRelativeLocation(Position);
		FRotator Facing = (Target - Position).Rotation();
		Facing.Roll = 0.0;
		Camera->SetRelativeRotation(Facing);
		bMenuCameraPlaced = true;
	}

	PlaceWorkers(bAnimated);

	// Music
	if (Score)
	{
		// A setting of 0.5 gives 0.5 * 0.22 = 0.11. Values outside 0 to 1 are clamped, and one
		// that is not finite has already become silence.
		Score->SetVolumeMultiplier(std::clamp(MusicVolume, 0.0f, 1.0f) * MusicFadeLevel);
	}
}

void AOstrelMenuScene::PlaceWorkers(bool bAnimated)
{
	for (int32 Index = 0; Index < Workers.Num(); ++Index)
	{
		USkeletalMeshComponent* Worker = Workers[Index];
		// The position follows from the clock alone, so no state can drift. Worker 2 is the one
		// that uses the cycle, and its offset of 12 seconds starts it at the far end of its path,
		// standing.
		const double Cycle = std::fmod(6.0 * Index + MenuAnimationSeconds, 24.0);
		FVector Location(895.0, 475.0, 0.0);
		double Facing = 90.0;
		bool bWalking = false;
		if (Index == 1)
		{
			Location = FVector(1475.0, 270.0, 0.0);
			Facing = 135.0;
		}
		else if (Index == 2)
		{
			// A patrol along the hall and back.
			const double Offset = Cycle < 8.0 ? 35.0 * Cycle : (Cycle < 16.0 ? 280.0 : 280.0 - 35.0 * (Cycle - 16.0));
			// At 35 units a second the worker covers 280 in 8 seconds: from X = 2000 to 2280, a
			// pause until second 16, then back by second 24. At second 20 it is at 2140 on its way
			// back, turned by 180 degrees.
			Location = FVector(2000.0 + Offset, -100.0, 0.0);
			Facing = Cycle < 16.0 ? 0.0 : 180.0;
			bWalking = bAnimated && (Cycle < 8.0 || Cycle >= 16.0);
		}
		// The mesh's forward axis is +Y.
		Worker->SetRelativeLocationAndRotation(Location, FRotator(0.0, Facing - 90.0, 0.0));
		// Stopping holds the current pose. When animation is switched on again the branch below
		// resumes the clip already assigned, provided the worker has one.
		if (!bAnimated)
		{
			Worker->Stop();
		}
		else if (!Worker->IsPlaying() && Worker->GetSingleNodeAnimation())
		{
			Worker->Play(true);
		}
		// The patrol walks while it moves and stands idle at its ends.
		if ((WorkerWalking[Index] != 0) != bWalking)
		{
			const AOstrelPlayer* Source = WorkerSource ? GetDefault<AOstrelPlayer>(WorkerSource.Get()) : nullptr;
			if (UAnimSequence* Stride = Source ? Source->SelectSurvivorAnimation(false, bWalking) : nullptr)
			{
				Worker->PlayAnimation(Stride, true);
			}
			// Recorded even if no clip was found, so a missing animation is not looked up again on
			// each tick.
			WorkerWalking[Index] = bWalking ? 1 : 0;
		}
	}
}
