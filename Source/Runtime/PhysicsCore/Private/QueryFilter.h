#pragma once

#include "PhysicsCore/CollisionQueryParams.h"
#include "PhysicsCore/Private/CollisionPrimitive.h"

namespace PhysicsCore
{
enum class EQueryHit : uint8
{
	None,
	Touch,
	Block,
};

// Decides how a query meets a primitive, as the engine's query filter does. By channel: the weaker of the body's
// response to the channel and the query's response to the body's object type, for bodies whose collision includes
// queries. By object type: listed object types are found, as blocks for single queries and touches for multi ones.
// Single queries see blocks only. Ignored actors and components are never found.
class FQueryFilter
{
public:
	static FQueryFilter ForChannel(ECollisionChannel Channel, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParams,
								   bool bMulti, bool bComplexAllowed);
	static FQueryFilter ForObjects(const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params, bool bMulti,
								   bool bComplexAllowed);
	// A query of one chosen body: any shape of it that takes part in queries blocks.
	static FQueryFilter ForComponent(const FCollisionQueryParams& Params, bool bComplexAllowed);

	EQueryHit Classify(const FCollisionPrimitive& Primitive) const
	{
		if (!Primitive.bQueryEnabled || (Primitive.bComplexOnly && !bTraceComplex))
		{
			return EQueryHit::None;
		}
		ECollisionResponse Response = ECR_Ignore;
		switch (Mode)
		{
		case EMode::Channel:
		{
			const uint32 ChannelBit = 1u << Channel;
			const ECollisionResponse BodyResponse =
				(Primitive.BlockMask & ChannelBit) ? ECR_Block : ((Primitive.OverlapMask & ChannelBit) ? ECR_Overlap : ECR_Ignore);
			const uint32 TypeBit = 1u << Primitive.ObjectType;
			const ECollisionResponse QueryResponse =
				(QueryBlockMask & TypeBit) ? ECR_Block : ((QueryOverlapMask & TypeBit) ? ECR_Overlap : ECR_Ignore);
			Response = BodyResponse < QueryResponse ? BodyResponse : QueryResponse;
			break;
		}
		case EMode::Objects:
			Response = (ObjectMask & (1u << Primitive.ObjectType)) ? (bMulti ? ECR_Overlap : ECR_Block) : ECR_Ignore;
			break;
		case EMode::Component:
		default:
			Response = ECR_Block;
			break;
		}
		EQueryHit Hit = EQueryHit::None;
		if (Response == ECR_Block && !bIgnoreBlocks)
		{
			Hit = EQueryHit::Block;
		}
		else if (Response == ECR_Overlap && bMulti && !bIgnoreTouches)
		{
			Hit = EQueryHit::Touch;
		}
		if (Hit != EQueryHit::None && bHasIgnores && Params->IsIgnored(Primitive.OwnerKey, Primitive.ComponentKey))
		{
			return EQueryHit::None;
		}
		return Hit;
	}

	const FCollisionQueryParams& GetParams() const { return *Params; }
	bool IsMulti() const { return bMulti; }

private:
	enum class EMode : uint8
	{
		Channel,
		Objects,
		Component,
	};

	explicit FQueryFilter(const FCollisionQueryParams& InParams, bool bInMulti, bool bComplexAllowed);

	const FCollisionQueryParams* Params;
	EMode Mode = EMode::Channel;
	uint8 Channel = 0;
	bool bMulti = false;
	bool bTraceComplex = false;
	bool bIgnoreBlocks = false;
	bool bIgnoreTouches = false;
	bool bHasIgnores = false;
	uint32 QueryBlockMask = 0;
	uint32 QueryOverlapMask = 0;
	uint32 ObjectMask = 0;
};
} // namespace PhysicsCore
