/*
 * Builds the filter for each way of querying: by channel, by object type or against a single
 * component. The factories share one constructor for the common flags, then set the mode and the
 * masks that mode needs.
 */
#include "PhysicsCore/Private/QueryFilter.h"

namespace PhysicsCore
{
FQueryFilter::FQueryFilter(const FCollisionQueryParams& InParams, bool bInMulti, bool bComplexAllowed)
	: Params(&InParams), bMulti(bInMulti), bTraceComplex(bComplexAllowed && InParams.bTraceComplex),
	  bIgnoreBlocks(InParams.bIgnoreBlocks), bIgnoreTouches(InParams.bIgnoreTouches),
	  bHasIgnores(!InParams.GetIgnoredActors().IsEmpty() || !InParams.GetIgnoredComponents().IsEmpty())
{
}

FQueryFilter FQueryFilter::ForChannel(ECollisionChannel Channel, const FCollisionQueryParams& Params,
									  const FCollisionResponseParams& ResponseParams, bool bMulti, bool bComplexAllowed)
{
	FQueryFilter Filter(Params, bMulti, bComplexAllowed);
	Filter.Mode = EMode::Channel;
	Filter.Channel = static_cast<uint8>(Channel);
	Filter.QueryBlockMask = ResponseParams.CollisionResponse.GetChannelMask(ECR_Block);
	Filter.QueryOverlapMask = ResponseParams.CollisionResponse.GetChannelMask(ECR_Overlap);
	return Filter;
}

FQueryFilter FQueryFilter::ForObjects(const FCollisionObjectQueryParams& ObjectParams, const FCollisionQueryParams& Params, bool bMulti,
									  bool bComplexAllowed)
{
	FQueryFilter Filter(Params, bMulti, bComplexAllowed);
	Filter.Mode = EMode::Objects;
	Filter.ObjectMask = static_cast<uint32>(ObjectParams.GetQueryBitfield());
	return Filter;
}

FQueryFilter FQueryFilter::ForComponent(const FCollisionQueryParams& Params, bool bComplexAllowed)
{
	FQueryFilter Filter(Params, false, bComplexAllowed);
	Filter.Mode = EMode::Component;
	// Overrides what the constructor copied: ignored blocks and ignore lists have no effect in
	// this mode.
	Filter.bIgnoreBlocks = false;
	Filter.bHasIgnores = false;
	return Filter;
}
} // namespace PhysicsCore
