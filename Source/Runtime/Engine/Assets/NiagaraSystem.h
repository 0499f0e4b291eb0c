#pragma once

#include "Core/Math/Vector4.h"
#include "CoreUObject/Object.h"

#include "NiagaraSystem.generated.h"

// The kind of a particle system's user parameter.
UENUM()
enum class ENiagaraUserParameterType : uint8
{
	Float,
	Int,
	Bool,
	Vec2,
	Vec3,
	LinearColor,
};

// One user parameter value; a float, int or bool uses X, a vector its first components.
USTRUCT(BlueprintType)
struct FNiagaraUserParameter
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	ENiagaraUserParameterType Type = ENiagaraUserParameterType::Float;
	UPROPERTY(EditAnywhere)
	FVector4 Value = FVector4(0.0, 0.0, 0.0, 0.0);
};

// A particle system asset. Its emitters stay with the renderer; what the game sees are its user parameters with
// their defaults, by name without the "User." namespace:
//   {"Class": "/Script/Engine.NiagaraSystem", "Properties": {"UserParameters": {"SpawnRate": {"Type": "Float",
//    "Value": "(X=10,Y=0,Z=0,W=0)"}}}}
UCLASS(BlueprintType)
class UNiagaraSystem : public UObject
{
	GENERATED_BODY()

public:
	UNiagaraSystem() = default;

	UPROPERTY(EditAnywhere)
	TMap<FName, FNiagaraUserParameter> UserParameters;

	// "User.SpawnRate" and "SpawnRate" name the same user parameter.
	static FName GetUserParameterName(FName VariableName);
	const FNiagaraUserParameter* FindUserParameter(FName VariableName) const;
};
