/*
 * Lists the fields of core maths, colour and identifier structs as reflected properties. The names
 * given here are the ones by which reflection finds a field, for instance when a JSON object fills
 * a struct. As the compiler never sees the mirrors, it cannot check them against the real types: a
 * field renamed or retyped in Core must be changed here by hand.
 */
#pragma once

// Reflection of the core structs, which Core declares without knowing about reflection. HeaderTool reads the
// mirrors below; the compiler skips them (CPP is defined) and uses the real types.

#include "Core/Guid.h"
#include "Core/Math/Math.h"
#include "CoreUObject/CoreStructTextFormats.h"
#include "CoreUObject/ObjectMacros.h"
#include "CoreUObject/PrimaryAssetId.h"
#include "CoreUObject/SoftObjectPath.h"

#include "NoExportTypes.generated.h"

#if !CPP
USTRUCT(NoExport)
struct FVector
{
	UPROPERTY() double X;
	UPROPERTY() double Y;
	UPROPERTY() double Z;
};

USTRUCT(NoExport)
struct FVector3f
{
	UPROPERTY() float X;
	UPROPERTY() float Y;
	UPROPERTY() float Z;
};

USTRUCT(NoExport)
struct FVector2D
{
	UPROPERTY() double X;
	UPROPERTY() double Y;
};

USTRUCT(NoExport)
struct FVector4
{
	UPROPERTY() double X;
	UPROPERTY() double Y;
	UPROPERTY() double Z;
	UPROPERTY() double W;
};

USTRUCT(NoExport)
struct FRotator
{
	UPROPERTY() double Pitch;
	UPROPERTY() double Yaw;
	UPROPERTY() double Roll;
};

USTRUCT(NoExport)
struct FQuat
{
	UPROPERTY() double X;
	UPROPERTY() double Y;
	UPROPERTY() double Z;
	UPROPERTY() double W;
};

// Has no reflected fields, so a JSON object cannot fill it by name; a value has to come as text.
USTRUCT(NoExport)
struct FTransform
{
};

USTRUCT(NoExport)
struct FColor
{
	// Blue comes first here, while FLinearColor starts with R, so the two cannot share code that
	// relies on field order.
	UPROPERTY() uint8 B;
	UPROPERTY() uint8 G;
	UPROPERTY() uint8 R;
	UPROPERTY() uint8 A;
};

USTRUCT(NoExport)
struct FLinearColor
{
	UPROPERTY() float R;
	UPROPERTY() float G;
	UPROPERTY() float B;
	UPROPERTY() float A;
};

USTRUCT(NoExport)
struct FIntPoint
{
	UPROPERTY() int32 X;
	UPROPERTY() int32 Y;
};

USTRUCT(NoExport)
struct FIntVector
{
	UPROPERTY() int32 X;
	UPROPERTY() int32 Y;
	UPROPERTY() int32 Z;
};

USTRUCT(NoExport)
struct FBox
{
	UPROPERTY() FVector Min;
	UPROPERTY() FVector Max;
	// A byte rather than a bool, so its text form is a number.
	UPROPERTY() uint8 IsValid;
};

USTRUCT(NoExport)
struct FBoxSphereBounds
{
	UPROPERTY() FVector Origin;
	UPROPERTY() FVector BoxExtent;
	UPROPERTY() double SphereRadius;
};

USTRUCT(NoExport)
struct FGuid
{
	UPROPERTY() uint32 A;
	UPROPERTY() uint32 B;
	UPROPERTY() uint32 C;
	UPROPERTY() uint32 D;
};

USTRUCT(NoExport)
struct FSoftObjectPath
{
};

USTRUCT(NoExport)
struct FPrimaryAssetType
{
};

USTRUCT(NoExport)
struct FPrimaryAssetId
{
};
#endif
